#include "window_registry.h"

#include <QApplication>
#include <QCloseEvent>
#include <QKeyEvent>

#include <algorithm>
#include <QTimer>

namespace app {
namespace {

std::size_t Slot(WindowId id) { return static_cast<std::size_t>(id); }

}  // namespace

WindowRegistry::~WindowRegistry() {
    for (QPointer<QWidget>& slot : windows_) delete slot;
}

void WindowRegistry::SetFactory(WindowId id, Factory factory) {
    factories_[Slot(id)] = std::move(factory);
}

QWidget* WindowRegistry::Show(WindowId id) {
    if (ended_) return nullptr;
    QPointer<QWidget>& slot = windows_[Slot(id)];
    if (!slot) {
        std::unique_ptr<QWidget> window = factories_[Slot(id)](*this);
        // The load handler ran inside the factory and may already have ended the program.
        if (ended_) return nullptr;
        slot = window.release();
    }
    slot->show();
    slot->raise();
    slot->activateWindow();
    lastShown_ = slot;
    return slot;
}

void WindowRegistry::Unload(WindowId id) {
    QPointer<QWidget>& slot = windows_[Slot(id)];
    if (!slot) return;
    QWidget* window = slot;
    slot = nullptr;
    Discard(window);
    if (!checkQueued_) {
        checkQueued_ = true;
        QMetaObject::invokeMethod(this, &WindowRegistry::CheckLastWindow, Qt::QueuedConnection);
    }
}

void WindowRegistry::End() {
    if (ended_) return;
    ended_ = true;
    for (QPointer<QWidget>& slot : windows_) {
        if (slot) Discard(slot);
        slot = nullptr;
    }
    emit Ended();
}

bool WindowRegistry::IsLoaded(WindowId id) const { return !windows_[Slot(id)].isNull(); }

QWidget* WindowRegistry::Window(WindowId id) const { return windows_[Slot(id)]; }

void WindowRegistry::Discard(QWidget* window) {
    // The window may be running one of its own handlers right now, so it is deleted later;
    // until then it is hidden and its timers and signals are silenced, so no handler of it
    // runs again.
    window->hide();
    window->installEventFilter(this);
    window->blockSignals(true);
    for (QObject* child : window->findChildren<QObject*>()) {
        child->blockSignals(true);
        if (child->isWidgetType()) child->installEventFilter(this);
        if (auto* timer = qobject_cast<QTimer*>(child)) timer->stop();
    }
    window->deleteLater();
}

bool WindowRegistry::eventFilter(QObject*, QEvent* event) {
    switch (event->type()) {
    case QEvent::KeyPress:
    case QEvent::KeyRelease: {
        QWidget* target = QApplication::activeWindow();
        const bool ours = std::find(windows_.begin(), windows_.end(), target) != windows_.end();
        if (!target || !ours) target = lastShown_;
        if (target && !ended_) {
            QWidget* receiver = target->focusWidget() ? target->focusWidget() : target;
            QCoreApplication::sendEvent(receiver, event);
        }
        return true;
    }
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonRelease:
    case QEvent::MouseButtonDblClick:
    case QEvent::Wheel:
    case QEvent::ShortcutOverride:
        return true;
    default:
        return false;
    }
}

void WindowRegistry::CheckLastWindow() {
    checkQueued_ = false;
    if (ended_) return;
    for (const QPointer<QWidget>& slot : windows_)
        if (slot) return;
    End();
}

}  // namespace app
