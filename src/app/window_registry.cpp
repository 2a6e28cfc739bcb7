#include "app/window_registry.h"

#include <QApplication>
#include <QTimer>
#include <QWindow>

namespace app {
namespace {

std::size_t Slot(WindowId id) { return static_cast<std::size_t>(id); }

}  // namespace

constexpr int kLeavingMilliseconds = 300;  // at most, when no window manager hands the focus on

WindowRegistry::WindowRegistry() {
    connect(qApp, &QGuiApplication::focusWindowChanged, this, [this](QWindow* focus) {
        if (!focus) return;
        for (const QPointer<QWidget>& window : leaving_)
            if (window && window->windowHandle() == focus) return;
        awaitingFocus_ = nullptr;
        RetireLeaving();
    });
}

WindowRegistry::~WindowRegistry() {
    for (QPointer<QWidget>& slot : windows_) delete slot;
    for (QPointer<QWidget>& window : leaving_) delete window;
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
    if (slot->isMinimized()) slot->setWindowState(slot->windowState() & ~Qt::WindowMinimized);
    slot->show();
    slot->raise();
    slot->activateWindow();
    handover_.Shown(slot);
    awaitingFocus_ = slot->isActiveWindow() ? nullptr : slot.data();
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
    awaitingFocus_ = nullptr;
    for (QPointer<QWidget>& slot : windows_) {
        if (slot) Discard(slot);
        slot = nullptr;
    }
    RetireLeaving();
    emit Ended();
}

void WindowRegistry::ClosedByFrame(WindowId id, const QWidget* window) {
    if (windows_[Slot(id)] == window) Unload(id);
}

bool WindowRegistry::IsLoaded(WindowId id) const { return !windows_[Slot(id)].isNull(); }

QWidget* WindowRegistry::Window(WindowId id) const { return windows_[Slot(id)]; }

void WindowRegistry::Discard(QWidget* window) {
    // The window may be running one of its own handlers right now, so it is deleted later;
    // from now on its timers and signals are silenced and its input goes elsewhere, so no
    // handler of it runs again.
    handover_.Leaving(window);
    window->blockSignals(true);
    for (QObject* child : window->findChildren<QObject*>()) {
        child->blockSignals(true);
        if (auto* timer = qobject_cast<QTimer*>(child)) timer->stop();
    }
    leaving_.emplace_back(window);
    if (awaitingFocus_ && awaitingFocus_ != window && awaitingFocus_->isVisible()) {
        QTimer::singleShot(kLeavingMilliseconds, this, &WindowRegistry::RetireLeaving);
    } else {
        RetireLeaving();
    }
}

void WindowRegistry::RetireLeaving() {
    for (QPointer<QWidget>& window : leaving_) {
        if (!window) continue;
        window->hide();
        window->deleteLater();
    }
    leaving_.clear();
}

void WindowRegistry::CheckLastWindow() {
    checkQueued_ = false;
    if (ended_) return;
    for (const QPointer<QWidget>& slot : windows_)
        if (slot) return;
    End();
}

}  // namespace app
