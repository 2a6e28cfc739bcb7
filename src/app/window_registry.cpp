#include "app/window_registry.h"

#include <QApplication>
#include <QTimer>
#include <QWindow>

#include <utility>

namespace app {

// At most, once the new window is on screen, when no window manager hands the focus on; a
// busy window manager that has not yet put the new window on screen gets up to 20 times that.
constexpr int kLeavingMilliseconds = 300;
constexpr int kLeavingTries = 20;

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
    for (auto& [id, slot] : slots_) delete slot.window;
    for (QPointer<QWidget>& window : leaving_) delete window;
}

void WindowRegistry::SetFactory(WindowId id, Factory factory, Preparation prepare, Loader load) {
    Slot& slot = slots_[id];
    slot.factory = std::move(factory);
    slot.prepare = std::move(prepare);
    slot.load = std::move(load);
    slot.ahead.reset();
}

void WindowRegistry::PrepareOpenings() {
    for (auto& [id, slot] : slots_) {
        if (Preparation prepare = std::exchange(slot.prepare, {})) prepare();
        if (slot.load && !slot.window && !slot.ahead && !ended_) slot.ahead = slot.factory(*this);
    }
}

QWidget* WindowRegistry::Show(WindowId id) {
    if (ended_) return nullptr;
    Slot& entry = slots_[id];
    QPointer<QWidget>& slot = entry.window;
    if (!slot) {
        // A window the program was not taught (main() and the tests teach every one).
        if (!entry.factory) qFatal("window %d has no factory", static_cast<int>(id));
        std::unique_ptr<QWidget> window = entry.ahead ? std::move(entry.ahead) : entry.factory(*this);
        if (entry.load) entry.load(*window);
        // The load handler ran, in the factory or the loader, and may have ended the program.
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
    QPointer<QWidget>& slot = slots_[id].window;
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
    for (auto& [id, slot] : slots_) {
        if (slot.window) Discard(slot.window);
        slot.window = nullptr;
        slot.ahead.reset();  // never shown: no handler of it can be running
    }
    RetireLeaving();
    emit ended();
}

void WindowRegistry::ClosedByFrame(WindowId id, const QWidget* window) {
    if (Window(id) == window) Unload(id);
}

bool WindowRegistry::IsLoaded(WindowId id) const { return Window(id) != nullptr; }

QWidget* WindowRegistry::Window(WindowId id) const {
    const auto found = slots_.find(id);
    return found == slots_.end() ? nullptr : found->second.window.data();
}

const QWidget* WindowRegistry::BuiltAhead(WindowId id) const {
    const auto found = slots_.find(id);
    return found == slots_.end() ? nullptr : found->second.ahead.get();
}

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
        QTimer::singleShot(kLeavingMilliseconds, this, [this] { RetireLeavingOnceShown(1); });
    } else {
        RetireLeaving();
    }
}

void WindowRegistry::RetireLeavingOnceShown(int tries) {
    // Until the window manager maps the new window, the leaving one keeps the keyboard focus,
    // and a key typed meanwhile reaches the new one through it; gone, it would take the focus
    // with it and the key would reach no window.
    const QWindow* awaited = awaitingFocus_ ? awaitingFocus_->windowHandle() : nullptr;
    if (awaited && awaitingFocus_->isVisible() && !awaited->isExposed() && tries < kLeavingTries) {
        QTimer::singleShot(kLeavingMilliseconds, this, [this, tries] { RetireLeavingOnceShown(tries + 1); });
        return;
    }
    RetireLeaving();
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
    for (const auto& [id, slot] : slots_)
        if (slot.window) return;
    End();
}

}  // namespace app
