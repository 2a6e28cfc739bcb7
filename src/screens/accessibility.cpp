#include "screens/accessibility.h"

#include "screens/design.h"
#include "screens/frm_capitals.h"

#include <QAccessible>
#include <QAccessibleWidget>
#include <QLabel>

#include <variant>

namespace screens {
namespace {

// The pictures' words, as a listener needs them. The title card's "thumb on the square" is a
// joke for the eye; what it asks for is a key.
QString PictureWords(app::WindowId id) {
    switch (id) {
    case app::WindowId::frmHome:
        return QStringLiteral(
            "Brindlewood presents Frostmarch: Globetrek. Press any key to fly round the world! "
            "\u00A9 Brindlewood Workshop of Wonders. No snowmen were melted in making this game.");
    case app::WindowId::frmSRight:
        return QStringLiteral("Well done! You flew round the world!");
    case app::WindowId::frmAbout:
        return QStringLiteral(
            "Brindlewood, 7 Tinsel Lane, Snowdrift Hollow, Frostmarch FM1 2XM. "
            "hello@brindlewood.example.org. Telephone 555-0142. "
            "Programming: the Globetrek team.");
    case app::WindowId::frmCapitals:
        break;
    }
    return {};
}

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

// The sleigh as a progress bar: right answers so far, out of the number that wins.
class SleighAccessible : public QAccessibleWidget, public QAccessibleValueInterface {
public:
    SleighAccessible(QWidget* imgBus, const frmCapitals& quiz)
        : QAccessibleWidget(imgBus, QAccessible::ProgressBar), quiz_(quiz) {}

    void* interface_cast(QAccessible::InterfaceType type) override {
        if (type == QAccessible::ValueInterface) return static_cast<QAccessibleValueInterface*>(this);
        return QAccessibleWidget::interface_cast(type);
    }

    QString text(QAccessible::Text t) const override {
        if (t == QAccessible::Name) return QStringLiteral("Sleigh: right answers");
        if (t == QAccessible::Value)
            return QStringLiteral("%1 of %2").arg(RightAnswers()).arg(quiz::kRightAnswersToWin);
        return QAccessibleWidget::text(t);
    }

    QStringList actionNames() const override { return {}; }  // only the game moves it

    QVariant currentValue() const override { return RightAnswers(); }
    void setCurrentValue(const QVariant&) override {}
    QVariant maximumValue() const override { return quiz::kRightAnswersToWin; }
    QVariant minimumValue() const override { return 0; }
    QVariant minimumStepSize() const override { return 1; }

private:
    int RightAnswers() const { return quiz_.Game().RightAnswers(); }

    const frmCapitals& quiz_;  // the sleigh's window, which outlives it
};

QAccessibleInterface* Factory(const QString& className, QObject* object) {
    if (className == QLatin1String("screens::AnswerPanel"))
        return new AnswerPanelAccessible(static_cast<AnswerPanel*>(object));
    if (className == QLatin1String("QLabel") && object->objectName() == QLatin1String("imgBus")) {
        auto* imgBus = static_cast<QWidget*>(object);
        if (const auto* quiz = dynamic_cast<const frmCapitals*>(imgBus->window()))
            return new SleighAccessible(imgBus, *quiz);
    }
    return nullptr;
}

QWidget* Control(const frmCapitals& quiz, const QString& name) {
    QWidget* control = quiz.findChild<QWidget*>(name);
    Q_ASSERT(control);
    return control;
}

}  // namespace

void DescribeForScreenReaders(QWidget& window, app::WindowId id) {
    static const bool installed = (QAccessible::installFactory(&Factory), true);
    Q_UNUSED(installed);
    window.setAccessibleDescription(PictureWords(id));
}

void AnnounceEffects(const frmCapitals& quiz, const quiz::Effects& effects) {
    for (const quiz::Effect& effect : effects) {
        if (const auto* e = std::get_if<quiz::SetPanelColour>(&effect)) {
            QWidget* panel = Control(quiz, QStringLiteral("lblAns(%1)").arg(e->index));
            QAccessible::State changed;
            changed.checked = true;
            QAccessibleStateChangeEvent marked(panel, changed);
            QAccessible::updateAccessibility(&marked);
            QAccessibleEvent described(panel, QAccessible::DescriptionChanged);
            QAccessible::updateAccessibility(&described);
        } else if (std::holds_alternative<quiz::SetSleighLeft>(effect)) {
            QAccessibleValueChangeEvent moved(Control(quiz, QStringLiteral("imgBus")),
                                              quiz.Game().RightAnswers());
            QAccessible::updateAccessibility(&moved);
        } else if (std::holds_alternative<quiz::RequestNewQuestion>(effect)) {
            // One phrase, on the label read first; setting it sends NameChanged.
            auto* question = static_cast<QLabel*>(Control(quiz, QStringLiteral("lblQuestion")));
            const auto* country = static_cast<QLabel*>(Control(quiz, QStringLiteral("lblQues")));
            question->setAccessibleName(question->text() + country->text() + u'?');
        }
    }
}

}  // namespace screens
