#include "screens/frm_capitals_speech.h"

#include "screens/accessibility.h"
#include "screens/design.h"
#include "screens/quiz_controls.h"
#include "screens/spoken_words.h"

#include <QAccessible>
#include <QAccessibleWidget>
#include <QPushButton>

#include <variant>

namespace screens {
namespace {

const QString kMarkedRight = QStringLiteral("the right answer");

// A panel is marked right exactly while it shows the marking colour, as a sighted player
// sees it.
bool MarkedRight(const QWidget& panel) {
    return panel.palette().color(QPalette::Window) ==
           FromColourValue(static_cast<std::uint32_t>(quiz::Colour::Purple));
}

// An answer panel as a push button named by its city. Its one action does what a click
// does, and like a click it exists only while the panel is enabled.
class AnswerPanelAccessible : public QAccessibleWidget {
public:
    explicit AnswerPanelAccessible(AnswerPanel* panel)
        : QAccessibleWidget(panel, QAccessible::Button) {}

    QString text(QAccessible::Text t) const override {
        if (t == QAccessible::Name) return Panel()->text();
        if (t == QAccessible::Description) return MarkedRight(*Panel()) ? kMarkedRight : QString();
        return QAccessibleWidget::text(t);
    }

    QAccessible::State state() const override {
        QAccessible::State state = QAccessibleWidget::state();
        state.checked = MarkedRight(*Panel());
        return state;
    }

    QStringList actionNames() const override {
        return Panel()->isEnabled() ? QStringList{pressAction()} : QStringList{};
    }

    void doAction(const QString& action) override {
        if (action == pressAction() && Panel()->isEnabled()) emit Panel()->clicked();
    }

    QStringList keyBindingsForAction(const QString&) const override { return {}; }

private:
    AnswerPanel* Panel() const { return static_cast<AnswerPanel*>(widget()); }
};

// The sleigh as a picture whose value is the right answers so far, out of the number that
// wins. A screen reader's review would read a named picture, or any progress bar, as an item
// of its own: Orca says a progress bar in percent, and puts the sleigh on one review line
// with a city at 0 and at 5 right answers, where a click on the line's first item hits the
// sleigh and not the city. So the picture is unnamed, as a decoration is, and a listener
// hears the progress with every right answer instead.
class SleighAccessible : public QAccessibleWidget, public QAccessibleValueInterface {
public:
    explicit SleighAccessible(SleighPicture* sleigh)
        : QAccessibleWidget(sleigh, QAccessible::Graphic) {}

    void* interface_cast(QAccessible::InterfaceType type) override {
        if (type == QAccessible::ValueInterface) return static_cast<QAccessibleValueInterface*>(this);
        return QAccessibleWidget::interface_cast(type);
    }

    QString text(QAccessible::Text t) const override {
        if (t == QAccessible::Value) return ProgressWords(RightAnswers());
        if (t == QAccessible::Name || t == QAccessible::Description) return {};
        return QAccessibleWidget::text(t);
    }

    QStringList actionNames() const override { return {}; }  // only the game moves it

    QVariant currentValue() const override { return RightAnswers(); }
    void setCurrentValue(const QVariant&) override {}
    QVariant maximumValue() const override { return quiz::kRightAnswersToWin; }
    QVariant minimumValue() const override { return 0; }
    QVariant minimumStepSize() const override { return 1; }

private:
    int RightAnswers() const { return static_cast<SleighPicture*>(widget())->RightAnswers(); }
};

QAccessibleInterface* Factory(const QString& className, QObject* object) {
    if (className == QLatin1String("screens::AnswerPanel"))
        return new AnswerPanelAccessible(static_cast<AnswerPanel*>(object));
    if (className == QLatin1String("screens::SleighPicture"))
        return new SleighAccessible(static_cast<SleighPicture*>(object));
    return nullptr;
}

void Send(QAccessibleEvent&& event) { QAccessible::updateAccessibility(&event); }

}  // namespace

QuizSpeech::QuizSpeech(const quiz::RuleOfPlay& game, const SpokenControls& controls,
                       Announcer& announcer)
    : game_(game), controls_(controls), announcer_(announcer) {
    static const bool installed = (QAccessible::installFactory(&Factory), true);
    Q_UNUSED(installed);
    // The panels between Next and Home: Next hands on to the first city, the last to Home.
    QWidget* previous = controls_.cmdNext;
    for (AnswerPanel* panel : controls_.lblAns) {
        QWidget::setTabOrder(previous, panel);
        previous = panel;
    }
    QWidget::setTabOrder(previous, controls_.cmdHome);
    UpdateKeyAnswers();
}

void QuizSpeech::UpdateKeyAnswers() {
    const Qt::FocusPolicy policy = ScreenReaderListening() ? Qt::TabFocus : Qt::NoFocus;
    for (AnswerPanel* panel : controls_.lblAns) panel->setFocusPolicy(policy);
}

bool QuizSpeech::KeyPlay() const {
    if (!ScreenReaderListening() || !focusBefore_) return false;
    for (AnswerPanel* panel : controls_.lblAns)
        if (focusBefore_ == panel) return true;
    return focusBefore_ == controls_.cmdNext && keyPlayed_;
}

void QuizSpeech::BeforeEffects() {
    focusBefore_ = controls_.cmdHome->window()->focusWidget();
    if (!KeyPlay()) return;
    keyPlayed_ = true;
    focusBefore_->clearFocus();
}

void QuizSpeech::AfterEffects(const quiz::Effects& effects, quiz::Row asked) {
    QWidget* focusNext = KeyPlay() ? focusBefore_ : nullptr;  // where it was, if nothing changed
    focusBefore_ = nullptr;
    QString words;
    for (const quiz::Effect& effect : effects) {
        if (const auto* e = std::get_if<quiz::SetPanelColour>(&effect)) {
            AnswerPanel* panel = controls_.lblAns[static_cast<std::size_t>(e->index)];
            QAccessible::State changed;
            changed.checked = true;
            Send(QAccessibleStateChangeEvent(panel, changed));
            Send(QAccessibleEvent(panel, QAccessible::DescriptionChanged));
        } else if (std::holds_alternative<quiz::SetSleighLeft>(effect)) {
            Send(QAccessibleValueChangeEvent(controls_.imgBus, game_.RightAnswers()));
        } else if (std::holds_alternative<quiz::RequestNewQuestion>(effect)) {
            // One phrase, on the label read first; setting it sends NameChanged.
            controls_.lblQuestion->setAccessibleName(QuestionPhrase(asked));
            UpdateKeyAnswers();
            if (focusNext) focusNext = controls_.lblAns.front();
            words = QuestionWords(asked);
        } else if (const auto* e = std::get_if<quiz::SetAnsState>(&effect);
                   e && e->value != quiz::kAfterNext) {
            if (focusNext) focusNext = controls_.cmdNext;
            words = ResultWords(asked, e->value == quiz::kRight, game_.RightAnswers());
        } else if (std::holds_alternative<quiz::UnloadQuizScreen>(effect)) {
            return;  // the victory card speaks for itself
        }
    }
    if (focusNext) focusNext->setFocus(Qt::TabFocusReason);
    if (!words.isEmpty()) announcer_.Say(words);
}

}  // namespace screens
