#pragma once

#include "quiz/question_bank.h"
#include "quiz/rule_of_play.h"

#include <QString>

#include <array>

class QLabel;
class QPushButton;
class QWidget;

namespace screens {

class Announcer;
class AnswerPanel;
class SleighPicture;

// The quiz screen's controls that a listener needs.
struct SpokenControls {
    std::array<AnswerPanel*, quiz::QuestionBank::AnswerCount> lblAns;
    QLabel* lblQuestion;
    QLabel* lblQues;
    SleighPicture* imgBus;
    QPushButton* cmdNext;
    QPushButton* cmdHome;
};

// The quiz screen for a player who listens: the answer panels as push buttons that keys
// reach and press, the question and every result said as they come, and, once a key has
// taken the focus to a panel, the focus carried on to the next step. While no screen reader
// listens the panels take no focus and nothing here moves it, so keys and pixels are as
// they would be without it.
class QuizSpeech {
public:
    QuizSpeech(const quiz::RuleOfPlay& game, const SpokenControls& controls, Announcer& announcer);

    // Whether the keys move among and press the panels: while a screen reader listens.
    void UpdateKeyAnswers();
    // Before an input's effects: a focused control that they disable would hand the focus on
    // to whatever comes next in the tab order, heard as a run of controls ending on Home.
    void BeforeEffects();
    // After them: the events that report what changed, the focus carried on, the words said.
    void AfterEffects(const quiz::Effects& effects, quiz::Row asked);

private:
    bool KeyPlay() const;

    const quiz::RuleOfPlay& game_;
    SpokenControls controls_;
    Announcer& announcer_;
    QWidget* focusBefore_ = nullptr;
    bool keyPlayed_ = false;  // a key has taken the focus to a panel this game
};

}  // namespace screens
