// The rule of play: state x input -> the whole ordered list of effects, the band rule as the
// answer check sees it, and the inputs that must change nothing.
#include "quiz/question_bank.h"
#include "quiz/rule_of_play.h"
#include "support/play_notation.h"

#include <QTest>

#include <string>
#include <string_view>
#include <vector>

using namespace quiz;

using History = std::vector<Input>;
Q_DECLARE_METATYPE(quiz::Input)
Q_DECLARE_METATYPE(History)
Q_DECLARE_METATYPE(quiz::Effects)
Q_DECLARE_METATYPE(quiz::GameState)

namespace QTest {
template <>
char* toString(const quiz::Effects& effects) {
    return qstrdup(quiz::Describe(effects).c_str());
}
template <>
char* toString(const quiz::Standing& standing) {
    return qstrdup(quiz::Describe(standing).c_str());
}
template <>
char* toString(const quiz::GameState& state) {
    return qstrdup(quiz::Describe(state).c_str());
}
}  // namespace QTest

namespace {

// Row 0 is Columbia: panel 0 (Bogota) is right, panel 2 (Medellin) wrong.
const Answer kRightAnswer{0, 0, true};
const Answer kRightSoundsOff{0, 0, false};
const Answer kWrongAnswer{2, 0, true};

// A started game played in the play notation, every question row 0.
History Game(std::string_view played) {
    using test_support::Step;
    History inputs{GameStart{}};
    bool soundsOn = true;
    for (Step step : test_support::Steps(played)) {
        switch (step) {
        case Step::Right: inputs.push_back(Answer{kRightAnswer.index, 0, soundsOn}); break;
        case Step::Wrong: inputs.push_back(Answer{kWrongAnswer.index, 0, soundsOn}); break;
        case Step::Next: inputs.push_back(Next{}); break;
        case Step::SoundsOff: soundsOn = false; break;
        case Step::SoundsOn: soundsOn = true; break;
        case Step::Home: qFatal("one game has no Home: \"%.*s\"", int(played.size()), played.data());
        }
    }
    return inputs;
}

std::string Repeat(std::string_view moves, int times) {
    std::string text;
    for (int i = 0; i < times; ++i) text += moves;
    return text;
}

RuleOfPlay Played(const History& history) {
    RuleOfPlay game;
    for (const Input& input : history) game.Handle(input);
    return game;
}

constexpr Colour P = Colour::Purple;
constexpr Colour B = Colour::Blue;

// How every answer opens: Next shown, every panel disarmed, AnsState set, the correct panel
// marked; then what follows.
Effects Answered(std::int16_t ansState, std::initializer_list<Effect> then, std::int16_t correct = 0) {
    Effects effects{SetNextVisible{true}};
    for (std::int16_t k = 0; k < QuestionBank::AnswerCount; ++k)
        effects.push_back(SetPanelEnabled{k, false});
    effects.insert(effects.end(), {SetAnsState{ansState}, SetPanelColour{correct, P}});
    effects.insert(effects.end(), then);
    return effects;
}

}  // namespace

class RuleOfPlayTest : public QObject {
    Q_OBJECT

private slots:
    void effectsInOrder_data();
    void effectsInOrder();
    void correctPanelFollowsTheBand_data();
    void correctPanelFollowsTheBand();
    void inputThatCannotHappenChangesNothing_data();
    void inputThatCannotHappenChangesNothing();
    void rightAnswersCountTheSleighsSteps_data();
    void rightAnswersCountTheSleighsSteps();
};

void RuleOfPlayTest::effectsInOrder_data() {
    QTest::addColumn<History>("history");
    QTest::addColumn<Input>("input");
    QTest::addColumn<Effects>("expected");
    QTest::addColumn<GameState>("after");

    QTest::newRow("game start places the window top then left, then draws")
        << History{} << Input{GameStart{}}
        << Effects{SetWindowTop{0}, SetWindowLeft{0}, RequestNewQuestion{}} << GameState::Asking;

    QTest::newRow("wrong answer marks the correct panel, not the clicked one; sleigh stays")
        << Game("") << Input{kWrongAnswer}
        << Answered(kWrong, {SetNextEnabled{true}})
        << GameState::Answered;

    QTest::newRow("right answer, sounds on: bells before the sleigh's first step")
        << Game("") << Input{kRightAnswer}
        << Answered(kRight, {RequestBells{}, SetSleighLeft{365}, SetSleighTop{1315},
                            SetNextEnabled{true}})
        << GameState::Answered;

    QTest::newRow("right answer, sounds off: the sleigh moves without bells")
        << Game("") << Input{kRightSoundsOff}
        << Answered(kRight, {SetSleighLeft{365}, SetSleighTop{1315}, SetNextEnabled{true}})
        << GameState::Answered;

    QTest::newRow("Next re-arms each panel then recolours it, in index order, then draws")
        << Game("R") << Input{Next{}}
        << Effects{SetNextEnabled{false}, SetAnsState{3},
                   SetPanelEnabled{0, true}, SetPanelColour{0, B},
                   SetPanelEnabled{1, true}, SetPanelColour{1, B},
                   SetPanelEnabled{2, true}, SetPanelColour{2, B},
                   SetPanelEnabled{3, true}, SetPanelColour{3, B},
                   RequestNewQuestion{}}
        << GameState::Asking;

    QTest::newRow("the 23rd right answer, wrong ones between, stops short at 5755")
        << Game(Repeat("RNWN", 22)) << Input{kRightAnswer}
        << Answered(kRight, {RequestBells{}, SetSleighLeft{5755}, SetSleighTop{3845},
                            SetNextEnabled{true}})
        << GameState::Answered;

    QTest::newRow("a wrong answer after 23 right ones does not win")
        << Game(Repeat("WNRN", 23)) << Input{kWrongAnswer}
        << Answered(kWrong, {SetNextEnabled{true}})
        << GameState::Answered;

    QTest::newRow("200 wrong answers never end the game")
        << Game(Repeat("WN", 200)) << Input{kWrongAnswer}
        << Answered(kWrong, {SetNextEnabled{true}})
        << GameState::Answered;

    QTest::newRow("the 24th right answer wins: bells, sleigh to 6000, Next, card, unload last")
        << Game(Repeat("WNRN", 23)) << Input{kRightAnswer}
        << Answered(kRight, {RequestBells{}, SetSleighLeft{6000}, SetSleighTop{3960},
                            SetNextEnabled{true}, ShowVictoryCard{}, UnloadQuizScreen{}})
        << GameState::Finished;

    QTest::newRow("the 24th right answer wins with sounds off too")
        << Game(Repeat("RN", 23)) << Input{kRightSoundsOff}
        << Answered(kRight, {SetSleighLeft{6000}, SetSleighTop{3960}, SetNextEnabled{true},
                            ShowVictoryCard{}, UnloadQuizScreen{}})
        << GameState::Finished;
}

void RuleOfPlayTest::effectsInOrder() {
    QFETCH(History, history);
    QFETCH(Input, input);
    QFETCH(Effects, expected);
    QFETCH(GameState, after);
    RuleOfPlay game = Played(history);
    QCOMPARE(game.Handle(input), expected);
    QCOMPARE(game.Now().state, after);
    // What the model reports afterwards agrees with what it told the screen to show.
    for (const Effect& effect : expected) {
        if (const auto* e = std::get_if<SetAnsState>(&effect)) QCOMPARE(game.Now().ansState, e->value);
        if (const auto* e = std::get_if<SetSleighLeft>(&effect)) QCOMPARE(game.Now().sleighLeft, e->twips);
        if (const auto* e = std::get_if<SetSleighTop>(&effect)) QCOMPARE(game.Now().sleighTop, e->twips);
    }
}

// Each edge row answered on all four panels: only the band's panel is right, and that panel
// is the one marked whichever was clicked.
void RuleOfPlayTest::correctPanelFollowsTheBand_data() {
    QTest::addColumn<int>("row");
    QTest::addColumn<int>("correct");
    QTest::newRow("row 0") << 0 << 0;
    QTest::newRow("row 40 is still panel 0") << 40 << 0;
    QTest::newRow("row 41 is already panel 1") << 41 << 1;
    QTest::newRow("row 80 is still panel 1") << 80 << 1;
    QTest::newRow("row 81 is already panel 2") << 81 << 2;
    QTest::newRow("row 120 is still panel 2") << 120 << 2;
    QTest::newRow("row 121 is already panel 3") << 121 << 3;
    QTest::newRow("row 160") << 160 << 3;
}

void RuleOfPlayTest::correctPanelFollowsTheBand() {
    QFETCH(int, row);
    QFETCH(int, correct);
    const auto c = static_cast<std::int16_t>(correct);
    for (std::int16_t clicked = 0; clicked < QuestionBank::AnswerCount; ++clicked) {
        RuleOfPlay game = Played(Game(""));
        const bool right = clicked == correct;
        const Effects expected =
            right ? Answered(kRight, {SetSleighLeft{365}, SetSleighTop{1315}, SetNextEnabled{true}}, c)
                  : Answered(kWrong, {SetNextEnabled{true}}, c);
        QCOMPARE(game.Handle(Answer{clicked, static_cast<Row>(row), false}), expected);
    }
}

// Inputs the screen cannot raise (disabled panels and Next raise nothing) or that come too
// late: the model must ignore them without a trace.
void RuleOfPlayTest::inputThatCannotHappenChangesNothing_data() {
    QTest::addColumn<History>("history");
    QTest::addColumn<Input>("input");
    const std::string won = Repeat("RN", 23) + "R";
    QTest::newRow("a second answer to one question") << Game("W") << Input{kRightAnswer};
    QTest::newRow("a second right answer cannot move the sleigh twice") << Game("RNR") << Input{kRightAnswer};
    QTest::newRow("Next before the first answer") << Game("") << Input{Next{}};
    QTest::newRow("Next twice: the second press") << Game("RN") << Input{Next{}};
    QTest::newRow("an answer after the win") << Game(won) << Input{kRightAnswer};
    QTest::newRow("Next after the win") << Game(won) << Input{Next{}};
    QTest::newRow("a game start after the win") << Game(won) << Input{GameStart{}};
    QTest::newRow("a second game start while asking") << Game("RN") << Input{GameStart{}};
    QTest::newRow("a second game start while answered") << Game("RNW") << Input{GameStart{}};
    QTest::newRow("an answer before the game started") << History{} << Input{kRightAnswer};
    QTest::newRow("Next before the game started") << History{} << Input{Next{}};
    QTest::newRow("panel index -1") << Game("RN") << Input{Answer{-1, 0, true}};
    QTest::newRow("panel index 4") << Game("RN") << Input{Answer{4, 0, true}};
    QTest::newRow("panel index 32767") << Game("WN") << Input{Answer{32767, 160, true}};
    QTest::newRow("panel index -32768") << Game("WN") << Input{Answer{-32768, 160, true}};
}

void RuleOfPlayTest::inputThatCannotHappenChangesNothing() {
    QFETCH(History, history);
    QFETCH(Input, input);
    RuleOfPlay game = Played(history);
    const Standing before = game.Now();

    QCOMPARE(game.Handle(input), Effects{});
    QCOMPARE(game.Now(), before);
}

// What a screen reader hears as the sleigh's progress: wrong answers add nothing, and the
// count that wins is the one the finish line sets.
void RuleOfPlayTest::rightAnswersCountTheSleighsSteps_data() {
    QTest::addColumn<History>("history");
    QTest::addColumn<int>("right");
    QTest::addColumn<GameState>("after");
    QTest::newRow("fresh game") << Game("") << 0 << GameState::Asking;
    QTest::newRow("wrong answers only") << Game(Repeat("WN", 30)) << 0 << GameState::Asking;
    QTest::newRow("one right, answer standing") << Game("WNR") << 1 << GameState::Answered;
    QTest::newRow("23 right between wrong ones") << Game(Repeat("WNRN", 23)) << 23 << GameState::Asking;
    QTest::newRow("the winning answer") << Game(Repeat("RN", 23) + "R") << 24 << GameState::Finished;
}

void RuleOfPlayTest::rightAnswersCountTheSleighsSteps() {
    QFETCH(History, history);
    QFETCH(int, right);
    QFETCH(GameState, after);
    const RuleOfPlay game = Played(history);
    QCOMPARE(game.RightAnswers(), right);
    QCOMPARE(game.Now().state, after);
    // The count the sleigh's progress is read against is the one that wins.
    if (after == GameState::Finished) QCOMPARE(kRightAnswersToWin, right);
}

QTEST_APPLESS_MAIN(RuleOfPlayTest)
#include "rule_of_play_test.moc"
