#include "screens/quiz_accessibles.h"

#include "listening/spoken_words.h"
#include "quiz/rule_of_play.h"
#include "screens/design.h"
#include "screens/device_pixels.h"
#include "screens/placed_accessibles.h"
#include "screens/quiz_controls.h"

#include <QAccessible>
#include <QAccessibleWidget>
#include <QFontMetrics>
#include <QPointer>

namespace screens {
namespace {

// A panel is marked right exactly while it shows the marking colour, as a sighted player
// sees it.
bool MarkedRight(const QWidget& panel) {
    return panel.palette().color(QPalette::Window) ==
           FromColourValue(static_cast<std::uint32_t>(quiz::Colour::Purple));
}

// What a reader says for a panel whose name holds a hyphen: the name with the hyphen as a
// space. The name is the text the panel shows, for a braille line and voice control, but a
// speech service at its usual punctuation level says "dash" for a hyphen. Orca says a
// control's label in place of its name when the name has no word the label lacks, so the
// panel is labelled by this object, which no widget owns and no one sees.
class SpokenLabel : public QAccessibleInterface {
public:
    explicit SpokenLabel(QWidget* panel) : panel_(panel) {}

    bool isValid() const override { return panel_; }
    QObject* object() const override { return nullptr; }
    QWindow* window() const override { return panel_ ? Panel()->window() : nullptr; }
    QList<QPair<QAccessibleInterface*, QAccessible::Relation>> relations(QAccessible::Relation match) const override {
        if (!panel_ || !(match & QAccessible::Labelled)) return {};
        return {{Panel(), QAccessible::Labelled}};
    }
    QAccessibleInterface* focusChild() const override { return nullptr; }
    QAccessibleInterface* childAt(int, int) const override { return nullptr; }
    QAccessibleInterface* parent() const override { return panel_ ? Panel() : nullptr; }
    QAccessibleInterface* child(int) const override { return nullptr; }
    int childCount() const override { return 0; }
    int indexOfChild(const QAccessibleInterface*) const override { return -1; }
    QString text(QAccessible::Text t) const override {
        return t == QAccessible::Name && panel_ ? listening::ForTheEar(Panel()->text(QAccessible::Name)) : QString();
    }
    void setText(QAccessible::Text, const QString&) override {}
    QRect rect() const override { return {}; }
    QAccessible::Role role() const override { return QAccessible::StaticText; }
    QAccessible::State state() const override {
        QAccessible::State state;
        state.invisible = true;
        return state;
    }

private:
    QAccessibleInterface* Panel() const { return QAccessible::queryAccessibleInterface(panel_); }

    QPointer<QWidget> panel_;
};

// An answer panel as a push button named by its city as shown. Its one action does what a
// click does, and like a click it exists only while the panel is enabled.
// Its text, which a reader's review and say-all read, is its name as spoken (the news it
// carries, then the city), the city laid out where the panel draws it: a hyphen spoken as a
// space holds the same place in the text. The news is drawn nowhere.
class AnswerPanelAccessible : public QAccessibleWidget, public SpokenText {
public:
    explicit AnswerPanelAccessible(AnswerPanel* panel)
        : QAccessibleWidget(panel, QAccessible::Button),
          spoken_(new SpokenLabel(panel)),
          spokenId_(QAccessible::registerAccessibleInterface(spoken_)) {}
    // By its id, which outlives it: at the end Qt may have deleted the label first.
    ~AnswerPanelAccessible() override { QAccessible::deleteAccessibleInterface(spokenId_); }

    QString text(QAccessible::Text t) const override {
        // The news it carries, if any, then the city as shown.
        if (t == QAccessible::Name)
            return Panel()->accessibleName().isEmpty() ? Panel()->text() : Panel()->accessibleName();
        if (t == QAccessible::Description) return MarkedRight(*Panel()) ? listening::MarkedRightWords() : QString();
        return QAccessibleWidget::text(t);
    }

    QList<QPair<QAccessibleInterface*, QAccessible::Relation>> relations(QAccessible::Relation match) const override {
        auto related = QAccessibleWidget::relations(match);
        // Labelled only where the spoken form differs: elsewhere the name is said as it is.
        if ((match & QAccessible::Label) && spoken_->text(QAccessible::Name) != text(QAccessible::Name))
            related.append({spoken_, QAccessible::Label});
        return related;
    }

    QRect rect() const override { return DevicePixels(widget()); }

    void* interface_cast(QAccessible::InterfaceType type) override {
        if (type == QAccessible::TextInterface) return static_cast<SpokenText*>(this);
        return QAccessibleWidget::interface_cast(type);
    }

    using SpokenText::text;  // beside the name's
    QRect characterRect(int offset) const override {
        const QString shown = Panel()->text();
        offset -= characterCount() - static_cast<int>(shown.size());  // the city's own
        if (offset < 0 || offset >= shown.size()) return {};
        const QFontMetrics metrics(Panel()->font());
        const QRect area = Panel()->contentsRect();
        const int left = area.left() + metrics.horizontalAdvance(shown.left(offset));
        const int top = area.top() + (area.height() - metrics.height()) / 2;
        return DevicePixels(Panel(), QRect(left, top, metrics.horizontalAdvance(shown.at(offset)), metrics.height()));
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

    // No key of its own. Where a key's name would be, the question and the panel's place:
    // a reader says a control's shortcut only when asked where the player is.
    QStringList keyBindingsForAction(const QString&) const override {
        return {QString(), Panel()->property(kWhereAmI).toString(), QString()};
    }

private:
    AnswerPanel* Panel() const { return static_cast<AnswerPanel*>(widget()); }
    QString Spoken() const override { return listening::ForTheEar(text(QAccessible::Name)); }

    SpokenLabel* spoken_;
    QAccessible::Id spokenId_;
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
        if (t == QAccessible::Value) return listening::ProgressWords(RightAnswers());
        if (t == QAccessible::Name || t == QAccessible::Description) return {};
        return QAccessibleWidget::text(t);
    }

    QStringList actionNames() const override { return {}; }  // only the game moves it
    QRect rect() const override { return DevicePixels(widget()); }

    QVariant currentValue() const override { return RightAnswers(); }
    void setCurrentValue(const QVariant&) override {}
    QVariant maximumValue() const override { return quiz::kRightAnswersToWin; }
    QVariant minimumValue() const override { return 0; }
    QVariant minimumStepSize() const override { return 1; }

private:
    int RightAnswers() const { return static_cast<SleighPicture*>(widget())->RightAnswers(); }
};

}  // namespace

QAccessibleInterface* QuizAccessible(const QString& className, QObject* object) {
    if (className == QLatin1String("screens::AnswerPanel"))
        return new AnswerPanelAccessible(static_cast<AnswerPanel*>(object));
    if (className == QLatin1String("screens::SleighPicture"))
        return new SleighAccessible(static_cast<SleighPicture*>(object));
    return nullptr;
}

}  // namespace screens
