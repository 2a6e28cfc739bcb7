#include "screens/frm_capitals_speech.h"

#include "listening/event_hold.h"
#include "listening/reader_presence.h"
#include "screens/quiz_accessibles.h"
#include "screens/quiz_controls.h"

#include <QAccessible>
#include <QEvent>
#include <QLabel>
#include <QPushButton>

#include <utility>
#include <vector>

namespace screens {

using listening::QuizNews;

namespace {

// How long after the focus the changes of an input are reported: after the reader has
// begun to say what the focus brought, long before a listener's next key.
constexpr int kReportAfterMs = 250;

std::vector<QObject*> Quiet(const SpokenControls& c) {
    std::vector<QObject*> quiet(c.lblAns.begin(), c.lblAns.end());
    quiet.insert(quiet.end(), {c.questionStart, c.country, c.imgBus, c.cmdNext, c.cmdHome});
    return quiet;
}

}  // namespace

QuizSpeech::QuizSpeech(const SpokenControls& controls) : controls_(controls) {
    // Every accessible interface of the program's own controls, installed once.
    static const bool installed = (QAccessible::installFactory(&QuizAccessible), true);
    Q_UNUSED(installed);
    // The panels between Next and Home: Next hands on to the first city, the last to Home.
    QWidget* previous = controls_.cmdNext;
    for (AnswerPanel* panel : controls_.lblAns) {
        QWidget::setTabOrder(previous, panel);
        previous = panel;
        panel->installEventFilter(this);
    }
    QWidget::setTabOrder(previous, controls_.cmdHome);
    controls_.cmdNext->installEventFilter(this);
    controls_.cmdHome->installEventFilter(this);
    report_.setSingleShot(true);
    report_.setInterval(kReportAfterMs);
    connect(&report_, &QTimer::timeout, this, [this] { ReportHeldChanges(); });
    UpdateKeyAnswers();
    // A reader that starts or quits while the screen is open: a city that keeps the focus
    // once no reader listens hands it to the control the keys reach without one.
    QObject::connect(listening::ReaderPresence::Instance(), &listening::ReaderPresence::changed,
                     controls_.cmdHome, [this](bool readerListens) {
                         UpdateKeyAnswers();
                         if (readerListens) TellAfresh();
                         if (!readerListens) {  // news that no one is left to hear
                             for (AnswerPanel* panel : controls_.lblAns) panel->setAccessibleName({});
                             controls_.cmdNext->setAccessibleName({});
                         }
                         QWidget* focus = controls_.cmdHome->window()->focusWidget();
                         if (readerListens || !focus || focus->focusPolicy() != Qt::NoFocus) return;
                         (controls_.cmdNext->isEnabled() ? controls_.cmdNext : controls_.cmdHome)
                             ->setFocus(Qt::OtherFocusReason);
                     });
}

QuizSpeech::~QuizSpeech() {
    if (holding_) listening::EventHold::Instance().LetGo(false);  // nothing of it is left to report
}

void QuizSpeech::UpdateKeyAnswers() {
    const Qt::FocusPolicy policy = listening::ScreenReaderListening() ? Qt::TabFocus : Qt::NoFocus;
    for (AnswerPanel* panel : controls_.lblAns) panel->setFocusPolicy(policy);
}

void QuizSpeech::BeforeEffects() {
    ReportHeldChanges();  // what the last input changed, before anything more changes
    // A client of the bridge that is no screen reader still hears each change once.
    if (!listening::ScreenReaderListening() && !QAccessible::isActive()) return;
    listening::EventHold::Instance().Hold(Quiet(controls_), listening::ScreenReaderListening());
    holding_ = true;
    // The window not yet shown: a reader knows nothing of its controls, and reads them as it
    // finds them, so the first question's changes go unreported. Each event is a D-Bus message
    // and a round of questions from the reader while the window's first paint is due.
    unseen_ = listening::ScreenReaderListening() && !controls_.cmdHome->window()->isVisible();
    if (!listening::ScreenReaderListening()) return;  // reported as soon as the effects are applied
    focusBefore_ = controls_.cmdHome->window()->focusWidget();
    if (focusBefore_) focusBefore_->clearFocus();
}

void QuizSpeech::ReportHeldChanges() {
    if (!holding_) return;
    report_.stop();
    holding_ = false;
    listening::EventHold::Instance().LetGo(!std::exchange(unseen_, false));
}

void QuizSpeech::AfterEffects(const QuizNews& news, quiz::Row asked, QWidget* card) {
    if (news.kind == QuizNews::Question || news.kind == QuizNews::Result) shown_ = news;
    if (news.kind == QuizNews::Question) {
        // One phrase, on the label read first.
        controls_.questionStart->setAccessibleName(listening::QuestionPhrase(asked));
        for (int k = 0; k < quiz::QuestionBank::AnswerCount; ++k)
            controls_.lblAns[static_cast<std::size_t>(k)]->setProperty(
                kWhereAmI, listening::QuestionPhrase(asked) + u' ' + listening::PlaceWords(asked, k));
        UpdateKeyAnswers();
    }
    if (!holding_) return;
    if (!listening::EventHold::Instance().Installed()) {
        // No reader: nothing carried, the changes reported at once.
        ReportHeldChanges();
        return;
    }
    QWidget* carrier = nullptr;
    switch (news.kind) {
    case QuizNews::None:
        carrier = focusBefore_;  // nothing happened: the focus goes back
        break;
    case QuizNews::Question:
        carrier = controls_.lblAns.front();
        break;
    case QuizNews::Result:
        carrier = controls_.cmdNext;
        break;
    case QuizNews::Won:
        if (card) card->setAccessibleName(news.words);  // said as the card appears
        break;
    }
    if (carrier && news.kind != QuizNews::None) Carry(carrier, news.words);

    // The focus at once; the changes a moment later, once the reader has begun to speak: it
    // works through every event before it says what the focus brought.
    if (carrier && news.kind != QuizNews::Won && carrier->isEnabled() && carrier->isVisible()) {
        listening::EventHold::Instance().FocusAtOnce(carrier);
    }
    report_.start();
    focusBefore_ = nullptr;
}

void QuizSpeech::TellAfresh() {
    QWidget* carrier = nullptr;
    if (shown_.kind == QuizNews::Question) carrier = controls_.lblAns.front();
    if (shown_.kind == QuizNews::Result) carrier = controls_.cmdNext;
    if (!carrier || !carrier->isEnabled() || !carrier->isVisible()) return;
    Carry(carrier, shown_.words);
    carrier->setFocus(Qt::OtherFocusReason);
}

void QuizSpeech::Confirm(const QString& words) {
    if (!listening::ScreenReaderListening()) return;
    if (QWidget* focus = controls_.cmdHome->window()->focusWidget()) Carry(focus, words);
}

void QuizSpeech::Carry(QWidget* carrier, const QString& news) {
    carrier->setAccessibleName(QString());
    const QString own = QAccessible::queryAccessibleInterface(carrier)->text(QAccessible::Name);
    carrier->setAccessibleName(news + u' ' + own);
}

void QuizSpeech::ClearNews(QWidget* carrier) {
    if (!carrier->hasFocus()) carrier->setAccessibleName(QString());
}

bool QuizSpeech::eventFilter(QObject* watched, QEvent* event) {
    // A focus that moves on is reported as it moves, after everything that came before it.
    if (event->type() == QEvent::FocusIn && watched != listening::EventHold::Instance().Passing())
        ReportHeldChanges();
    // News is old once the focus has left the control that carried it. Cleared after the
    // focus has moved on, so the reader hears the new focus first.
    if (event->type() == QEvent::FocusOut) {
        auto* carrier = static_cast<QWidget*>(watched);
        if (!carrier->accessibleName().isEmpty())
            QMetaObject::invokeMethod(
                this, [carrier = QPointer<QWidget>(carrier), this] { if (carrier) ClearNews(carrier); },
                Qt::QueuedConnection);
    }
    return QObject::eventFilter(watched, event);
}

}  // namespace screens
