#pragma once

#include "listening/spoken_words.h"
#include "quiz/question_bank.h"

#include <QObject>
#include <QPointer>
#include <QString>
#include <QTimer>

#include <array>

class QLabel;
class QPushButton;
class QWidget;

namespace screens {

class AnswerPanel;
class SleighPicture;

// The quiz screen's controls that a listener needs.
struct SpokenControls {
    std::array<AnswerPanel*, quiz::QuestionBank::AnswerCount> lblAns;
    QLabel* questionStart;  // lblQuestion: the question's own words, before the country
    QLabel* country;        // lblQues: the country asked about
    SleighPicture* imgBus;
    QPushButton* cmdNext;
    QPushButton* cmdHome;
};

// The quiz screen for a player who listens: the answer panels as push buttons that keys
// reach and press, and every question and result told by the focus as it moves on to the
// next step. The news rides on the name of the control the focus lands on, so a screen
// reader says it in one breath with that control, the news first, and with no word of how
// it came: the question on the first city, a result on Next, the win on the victory card.
// While an input's effects are applied, the accessibility events about these controls are
// held back. The focus move goes at once; each control that changed is reported once, a
// moment later or as soon as the focus moves on, so the reader hears the news before it
// works through the rest.
// While no screen reader listens the panels take no focus and nothing here moves it or
// holds an event, so keys and pixels are as they would be without it.
class QuizSpeech : public QObject {
public:
    explicit QuizSpeech(const SpokenControls& controls);
    ~QuizSpeech() override;

    // Whether the keys move among and press the panels: while a screen reader listens.
    void UpdateKeyAnswers();
    // Before an input's effects: the focus is taken off whatever the effects may disable, a
    // focused control that they disable would hand the focus on, heard as a run of
    // controls; and the events of what changes are held back from now.
    void BeforeEffects();
    // After them: the news told by the focus, the changes reported. `card` is the victory
    // card when the effects showed it.
    void AfterEffects(const listening::QuizNews& news, quiz::Row asked, QWidget* card);
    // What a menu's choice did, told by the control the focus goes back to as the menu closes.
    void Confirm(const QString& words);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void Carry(QWidget* carrier, const QString& news);
    // A reader that has just begun to listen: the news still on screen told afresh, by the
    // control that carried it, with the focus put there.
    void TellAfresh();
    // Reports, once each, what changed while the events were held, and holds them no more.
    void ReportHeldChanges();
    void ClearNews(QWidget* carrier);

    SpokenControls controls_;
    QPointer<QWidget> focusBefore_;
    listening::QuizNews shown_;  // the question or the result on screen, heard or not
    bool holding_ = false;
    bool unseen_ = false;  // the changes held are of a window no reader has seen yet
    QTimer report_;
};

}  // namespace screens
