#include "quiz/rule_of_play.h"

#include "quiz/overloaded.h"

#include <cstdio>

namespace quiz {
namespace {

std::string Number(float value) {
    char text[32];
    std::snprintf(text, sizeof text, "%g", static_cast<double>(value));
    return text;
}

std::string Flag(bool value) { return value ? "True" : "False"; }

std::string Hex(Colour colour) {
    char text[16];
    std::snprintf(text, sizeof text, "&H%X", static_cast<unsigned>(colour));
    return text;
}

std::string Panel(std::int16_t index) { return "lblAns(" + std::to_string(index) + ")"; }

}  // namespace

std::string Describe(const Effect& effect) {
    return VisitEach(
        Overloaded{
            [](const SetWindowTop& e) { return "frmCapitals.Top = " + Number(e.twips); },
            [](const SetWindowLeft& e) { return "frmCapitals.Left = " + Number(e.twips); },
            [](const SetNextVisible& e) { return "cmdNext.Visible = " + Flag(e.visible); },
            [](const SetNextEnabled& e) { return "cmdNext.Enabled = " + Flag(e.enabled); },
            [](const SetPanelEnabled& e) { return Panel(e.index) + ".Enabled = " + Flag(e.enabled); },
            [](const SetPanelColour& e) { return Panel(e.index) + ".BackColor = " + Hex(e.colour); },
            [](const SetAnsState& e) { return "AnsState = " + std::to_string(e.value); },
            [](const SetSleighLeft& e) { return "imgBus.Left = " + Number(e.twips); },
            [](const SetSleighTop& e) { return "imgBus.Top = " + Number(e.twips); },
            [](const RequestNewQuestion&) { return std::string("NewQuestion"); },
            [](const RequestBells&) { return std::string("bells"); },
            [](const ShowVictoryCard&) { return std::string("show frmSRight"); },
            [](const UnloadQuizScreen&) { return std::string("unload frmCapitals"); },
        },
        effect);
}

std::string Describe(const Effects& effects) {
    std::string text = "[";
    for (const Effect& effect : effects) {
        if (text.size() > 1) text += ", ";
        text += Describe(effect);
    }
    return text + "]";
}

std::string Describe(GameState state) {
    static constexpr const char* kNames[] = {"NoGame", "Asking", "Answered", "Finished"};
    return kNames[static_cast<int>(state)];
}

std::string Describe(const Standing& standing) {
    return Describe(standing.state) + ", imgBus at (" +
           Number(standing.sleighLeft) + ", " + Number(standing.sleighTop) +
           "), AnsState = " + std::to_string(standing.ansState);
}

Effects RuleOfPlay::Handle(const Input& input) {
    return VisitEach(Overloaded{
                         [this](const GameStart&) { return OnStart(); },
                         [this](const Answer& answer) { return OnAnswer(answer); },
                         [this](const Next&) { return OnNext(); },
                     },
                     input);
}

Effects RuleOfPlay::OnStart() {
    if (now_.state != GameState::NoGame) return {};
    now_.state = GameState::Asking;
    return {SetWindowTop{0}, SetWindowLeft{0}, RequestNewQuestion{}};
}

Effects RuleOfPlay::OnAnswer(const Answer& answer) {
    if (now_.state != GameState::Asking || answer.index < 0 ||
        answer.index >= QuestionBank::AnswerCount)
        return {};
    const int correct = QuestionBank::RightColumn(answer.asked);

    Effects effects{SetNextVisible{true}};
    for (std::int16_t k = 0; k < QuestionBank::AnswerCount; ++k)
        effects.push_back(SetPanelEnabled{k, false});
    now_.ansState = answer.index == correct ? kRight : kWrong;
    effects.push_back(SetAnsState{now_.ansState});
    effects.push_back(SetPanelColour{static_cast<std::int16_t>(correct), Colour::Purple});

    // CheckProgress: bells first, then the sleigh, then Next, then the finish test.
    if (now_.ansState == kRight && answer.soundsOn) effects.push_back(RequestBells{});
    if (now_.ansState == kRight) {
        now_.sleighLeft += kStepRight;
        effects.push_back(SetSleighLeft{now_.sleighLeft});
        now_.sleighTop += kStepDown;
        effects.push_back(SetSleighTop{now_.sleighTop});
    }
    effects.push_back(SetNextEnabled{true});
    if (now_.sleighLeft > kFinishLine) {
        now_.state = GameState::Finished;
        effects.push_back(ShowVictoryCard{});
        effects.push_back(UnloadQuizScreen{});
    } else {
        now_.state = GameState::Answered;
    }
    return effects;
}

Effects RuleOfPlay::OnNext() {
    if (now_.state != GameState::Answered) return {};
    now_.state = GameState::Asking;
    now_.ansState = kAfterNext;
    Effects effects{SetNextEnabled{false}, SetAnsState{kAfterNext}};
    for (std::int16_t k = 0; k < QuestionBank::AnswerCount; ++k) {
        effects.push_back(SetPanelEnabled{k, true});
        effects.push_back(SetPanelColour{k, Colour::Blue});
    }
    effects.push_back(RequestNewQuestion{});
    return effects;
}

}  // namespace quiz
