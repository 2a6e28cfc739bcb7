#include "listening/event_hold.h"

#include "listening/reader_presence.h"

#include <QAccessible>
#include <QAccessibleInterface>
#include <QTimer>
#include <QWidget>

#include <utility>

namespace listening {

EventHold& EventHold::Instance() {
    static EventHold hold;
    return hold;
}

void EventHold::Handler(QAccessibleEvent* event) { Instance().Take(event); }

void EventHold::WhileBuilt(QWidget* window) {
    if (!ScreenReaderListening()) return;
    newWindow_ = window;
    Install();
    // Built and shown in one handler; once it returns, the window is a reader's to find.
    QTimer::singleShot(0, [this] {
        newWindow_ = nullptr;
        RemoveIfDone();
    });
}

void EventHold::Hold(std::vector<QObject*> controls, bool quiet) {
    controls_ = std::move(controls);
    looks_.clear();
    for (QObject* control : controls_) looks_.push_back(LookOf(control));
    if (quiet) Install();
}

void EventHold::LetGo(bool report) {
    const std::vector<QObject*> held = std::exchange(controls_, {});
    RemoveIfDone();
    if (!report) return;
    for (std::size_t i = 0; i < held.size(); ++i) SendChanges(held[i], looks_[i]);
}

void EventHold::FocusAtOnce(QWidget* control) {
    passing_ = control;
    control->setFocus(Qt::TabFocusReason);
    passing_ = nullptr;
}

EventHold::Look EventHold::LookOf(QObject* control) {
    QAccessibleInterface* iface = QAccessible::queryAccessibleInterface(control);
    Look look{iface->text(QAccessible::Name), iface->text(QAccessible::Description), {}, iface->state()};
    if (QAccessibleValueInterface* value = iface->valueInterface())
        look.value = value->currentValue().toString();
    return look;
}

// Each change of a control's look once, as the bridge takes it: one state an event.
void EventHold::SendChanges(QObject* control, const Look& before) {
    const auto send = [](QAccessibleEvent&& event) { QAccessible::updateAccessibility(&event); };
    const Look after = LookOf(control);
    if (after.name != before.name) send(QAccessibleEvent(control, QAccessible::NameChanged));
    if (after.description != before.description)
        send(QAccessibleEvent(control, QAccessible::DescriptionChanged));
    if (after.state.invisible != before.state.invisible)
        send(QAccessibleEvent(control, after.state.invisible ? QAccessible::ObjectHide : QAccessible::ObjectShow));
    if (after.state.disabled != before.state.disabled) {
        QAccessible::State changed;
        changed.disabled = true;
        send(QAccessibleStateChangeEvent(control, changed));
    }
    if (after.state.checked != before.state.checked) {
        QAccessible::State changed;
        changed.checked = true;
        send(QAccessibleStateChangeEvent(control, changed));
    }
    if (after.value != before.value)
        send(QAccessibleValueChangeEvent(control, QAccessible::queryAccessibleInterface(control)
                                                       ->valueInterface()->currentValue()));
}

void EventHold::Take(QAccessibleEvent* event) {
    // The focus as the window is activated: without a window manager that may come before
    // the building handler has returned.
    if (InNewWindow(event->object()) && event->type() != QAccessible::Focus) return;
    for (QObject* control : controls_)
        if (event->object() == control && control != passing_) return;  // reported later, once
    PassOn(event);
}

void EventHold::PassOn(QAccessibleEvent* event) {
    if (previous_) {
        previous_(event);
        return;
    }
    // To the platform's bridge, which takes the events while no handler is installed.
    QAccessible::installUpdateHandler(nullptr);
    QAccessible::updateAccessibility(event);
    QAccessible::installUpdateHandler(&Handler);
}

// A window being built and shown: its controls' events tell a reader nothing it knew of
// them, since it knew nothing; it reads the window when it is activated.
bool EventHold::InNewWindow(const QObject* object) const {
    if (!newWindow_ || !object || object == newWindow_) return false;
    for (const QObject* parent = object->parent(); parent; parent = parent->parent())
        if (parent == newWindow_) return true;
    return false;
}

void EventHold::Install() {
    if (installed_) return;
    previous_ = QAccessible::installUpdateHandler(&Handler);
    installed_ = true;
}

void EventHold::RemoveIfDone() {
    if (!installed_ || !controls_.empty() || newWindow_) return;
    QAccessible::installUpdateHandler(previous_);
    installed_ = false;
}

}  // namespace listening
