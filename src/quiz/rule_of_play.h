#pragma once

#include "quiz/question_bank.h"

#include <cstdint>
#include <string>
#include <variant>
#include <vector>

namespace quiz {

// Colours as the quiz stores them: 0x00BBGGRR.
enum class Colour : std::uint32_t {
    Blue = 0xFF0000,    // a panel waiting for an answer
    Purple = 0xC000C0,  // marks the correct panel after an answer
};

// ---- Inputs: the three things that can happen to a game --------------------------------------
struct GameStart {};
struct Answer {
    std::int16_t index;  // the clicked panel, 0 to 3
    Row asked;           // the row on display (QuesNum)
    bool soundsOn;       // read from the Sounds menu at the moment of the answer
};
struct Next {};
using Input = std::variant<GameStart, Answer, Next>;

// ---- Effects: what the quiz screen must do, in order ------------------------------------------
// Positions are in twips. Each effect names the control it changes.
struct SetWindowTop { float twips; bool operator==(const SetWindowTop&) const = default; };
struct SetWindowLeft { float twips; bool operator==(const SetWindowLeft&) const = default; };
struct SetNextVisible { bool visible; bool operator==(const SetNextVisible&) const = default; };
struct SetNextEnabled { bool enabled; bool operator==(const SetNextEnabled&) const = default; };
struct SetPanelEnabled {
    std::int16_t index;
    bool enabled;
    bool operator==(const SetPanelEnabled&) const = default;
};
struct SetPanelColour {
    std::int16_t index;
    Colour colour;
    bool operator==(const SetPanelColour&) const = default;
};
struct SetAnsState { std::int16_t value; bool operator==(const SetAnsState&) const = default; };
struct SetSleighLeft { float twips; bool operator==(const SetSleighLeft&) const = default; };
struct SetSleighTop { float twips; bool operator==(const SetSleighTop&) const = default; };
struct RequestNewQuestion { bool operator==(const RequestNewQuestion&) const = default; };
struct RequestBells { bool operator==(const RequestBells&) const = default; };
// The victory transition is two effects: show frmSRight, then unload frmCapitals (always last).
struct ShowVictoryCard { bool operator==(const ShowVictoryCard&) const = default; };
struct UnloadQuizScreen { bool operator==(const UnloadQuizScreen&) const = default; };

using Effect = std::variant<SetWindowTop, SetWindowLeft, SetNextVisible, SetNextEnabled, SetPanelEnabled,
                            SetPanelColour, SetAnsState, SetSleighLeft, SetSleighTop,
                            RequestNewQuestion, RequestBells, ShowVictoryCard, UnloadQuizScreen>;
using Effects = std::vector<Effect>;

// Readable forms for test failures and logs: "lblAns(2).BackColor = &HC000C0".
std::string Describe(const Effect& effect);
std::string Describe(const Effects& effects);

// ---- The game ---------------------------------------------------------------------------------
enum class GameState { NoGame, Asking, Answered, Finished };

// AnsState values.
inline constexpr std::int16_t kWrong = 0;
inline constexpr std::int16_t kRight = 1;
inline constexpr std::int16_t kAfterNext = 3;

// The sleigh's track, in twips.
inline constexpr float kSleighStartLeft = 120;
inline constexpr float kSleighStartTop = 1200;
inline constexpr float kStepRight = 245;
inline constexpr float kStepDown = 115;
inline constexpr float kFinishLine = 5860;  // won when Left is greater, not equal
// Right answers that carry the sleigh past the finish line: the fewest steps beyond it.
inline constexpr int kRightAnswersToWin =
    static_cast<int>((kFinishLine - kSleighStartLeft) / kStepRight) + 1;

// Where one game stands: all that RuleOfPlay remembers between inputs.
struct Standing {
    GameState state = GameState::NoGame;
    float sleighLeft = kSleighStartLeft;
    float sleighTop = kSleighStartTop;
    std::int16_t ansState = kWrong;

    bool operator==(const Standing&) const = default;
};

std::string Describe(GameState state);
std::string Describe(const Standing& standing);

// One game, from the quiz screen's load to its unload. Handle() returns the effects of an
// input in the order the screen must apply them. An input that cannot happen in the current
// state (a second answer, Next before an answer, anything once finished) returns nothing and
// changes nothing.
class RuleOfPlay {
public:
    Effects Handle(const Input& input);

    const Standing& Now() const { return now_; }
    // Right answers so far in this game: the sleigh's steps from its start.
    int RightAnswers() const {
        return static_cast<int>((now_.sleighLeft - kSleighStartLeft) / kStepRight);
    }

private:
    Effects OnStart();
    Effects OnAnswer(const Answer& answer);
    Effects OnNext();

    Standing now_;
};

}  // namespace quiz
