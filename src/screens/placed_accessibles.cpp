#include "screens/placed_accessibles.h"

#include "screens/device_pixels.h"
#include "screens/form_window.h"

#include <QAccessibleWidget>
#include <QLabel>
#include <QPushButton>

namespace screens {
namespace {

class PlacedWidget : public QAccessibleWidget {
public:
    using QAccessibleWidget::QAccessibleWidget;
    QRect rect() const override { return DevicePixels(widget()); }
};

// Named by its text, as Qt names a label.
class LabelAccessible : public PlacedWidget {
public:
    explicit LabelAccessible(QLabel* label) : PlacedWidget(label, QAccessible::StaticText) {}

    QString text(QAccessible::Text t) const override {
        const QString own = PlacedWidget::text(t);
        if (t == QAccessible::Name && own.isEmpty()) return static_cast<QLabel*>(widget())->text();
        return own;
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

QAccessibleInterface* PlacedAccessible(const QString& className, QObject* object) {
    if (className == QLatin1String("QMainWindow") && dynamic_cast<FormWindow*>(object))
        return new PlacedWidget(static_cast<QWidget*>(object), QAccessible::Window);
    if (className == QLatin1String("QLabel")) return new LabelAccessible(static_cast<QLabel*>(object));
    if (className == QLatin1String("QPushButton"))
        return new ButtonAccessible(static_cast<QPushButton*>(object));
    return nullptr;
}

}  // namespace screens
