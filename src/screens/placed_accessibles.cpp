#include "screens/placed_accessibles.h"

#include "listening/spoken_words.h"
#include "screens/device_pixels.h"
#include "screens/form_window.h"

#include <QAccessibleWidget>
#include <QLabel>
#include <QPushButton>
#include <QTextLayout>

namespace screens {
namespace {

class PlacedWidget : public QAccessibleWidget {
public:
    using QAccessibleWidget::QAccessibleWidget;
    QRect rect() const override { return DevicePixels(widget()); }
};

// Named by its text, as Qt names a label. A label named by a text that a speech service
// would say otherwise than it is meant ("Guinea dash Bissau") has a text for a reader's
// review, which reads a text before a name: the shown text as spoken, each character where
// the label draws it.
class LabelAccessible : public PlacedWidget, public SpokenText {
public:
    explicit LabelAccessible(QLabel* label) : PlacedWidget(label, QAccessible::StaticText) {}

    QString text(QAccessible::Text t) const override {
        const QString own = PlacedWidget::text(t);
        if (t == QAccessible::Name && own.isEmpty()) return Label()->text();
        return own;
    }

    void* interface_cast(QAccessible::InterfaceType type) override {
        if (type == QAccessible::TextInterface && HasSpokenForm()) return static_cast<SpokenText*>(this);
        return PlacedWidget::interface_cast(type);
    }

    using SpokenText::text;  // beside the name's
    QRect characterRect(int offset) const override {
        const QString shown = Label()->text();
        if (offset < 0 || offset >= shown.size()) return {};
        // Laid out as the label's painter lays it out: its lines in its width, each aligned.
        const QRect area = Label()->contentsRect();
        QTextLayout layout(shown, Label()->font());
        QTextOption option(Label()->alignment());
        option.setWrapMode(Label()->wordWrap() ? QTextOption::WordWrap : QTextOption::NoWrap);
        layout.setTextOption(option);
        layout.beginLayout();
        qreal height = 0;
        for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine()) {
            line.setLineWidth(area.width());
            line.setPosition(QPointF(0, height));
            height += line.height();
        }
        layout.endLayout();
        const QTextLine line = layout.lineForTextPosition(offset);
        if (!line.isValid()) return {};
        qreal left = area.left();
        if (Label()->alignment() & Qt::AlignHCenter) left += (area.width() - line.naturalTextWidth()) / 2;
        if (Label()->alignment() & Qt::AlignRight) left += area.width() - line.naturalTextWidth();
        qreal top = area.top() + line.y();
        if (Label()->alignment() & Qt::AlignVCenter) top += (area.height() - height) / 2;
        if (Label()->alignment() & Qt::AlignBottom) top += area.height() - height;
        const qreal x = line.cursorToX(offset), next = line.cursorToX(offset + 1);
        return DevicePixels(Label(), QRectF(left + x, top, next - x, line.height()).toAlignedRect());
    }

private:
    QLabel* Label() const { return static_cast<QLabel*>(widget()); }
    QString Spoken() const override { return listening::ForTheEar(Label()->text()); }
    // Named by its shown text, which is spoken otherwise, character for character.
    bool HasSpokenForm() const {
        const QString shown = Label()->text();
        return Label()->accessibleName().isEmpty() && Spoken() != shown && Spoken().size() == shown.size();
    }
};

// Named by its caption, pressed as a click presses it, as Qt presents a push button.
class ButtonAccessible : public PlacedWidget {
public:
    explicit ButtonAccessible(QPushButton* button) : PlacedWidget(button, QAccessible::Button) {}

    QString text(QAccessible::Text t) const override {
        const QString own = PlacedWidget::text(t);
        if (t == QAccessible::Name && own.isEmpty()) return Button()->text().remove(u'&');
        return own;
    }

    QAccessible::State state() const override {
        QAccessible::State state = PlacedWidget::state();
        state.pressed = Button()->isDown();
        state.defaultButton = Button()->isDefault();
        return state;
    }

    QStringList actionNames() const override {
        QStringList names = PlacedWidget::actionNames();
        if (Button()->isEnabled()) names.prepend(pressAction());
        return names;
    }

    void doAction(const QString& action) override {
        if (action != pressAction()) return PlacedWidget::doAction(action);
        if (Button()->isEnabled()) Button()->animateClick();
    }

private:
    QPushButton* Button() const { return static_cast<QPushButton*>(widget()); }
};

}  // namespace

int SpokenText::offsetAtPoint(const QPoint& point) const {
    for (int k = 0; k < characterCount(); ++k)
        if (characterRect(k).contains(point)) return k;
    return -1;
}

QString SpokenText::attributes(int, int* start, int* end) const {
    *start = 0;
    *end = characterCount();
    return {};
}

QAccessibleInterface* PlacedAccessible(const QString& className, QObject* object) {
    if (className == QLatin1String("QMainWindow") && dynamic_cast<FormWindow*>(object))
        return new PlacedWidget(static_cast<QWidget*>(object), QAccessible::Window);
    if (className == QLatin1String("QLabel")) return new LabelAccessible(static_cast<QLabel*>(object));
    if (className == QLatin1String("QPushButton"))
        return new ButtonAccessible(static_cast<QPushButton*>(object));
    return nullptr;
}

}  // namespace screens
