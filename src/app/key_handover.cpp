#include "app/key_handover.h"

#include <QApplication>
#include <QEvent>

#include <algorithm>

namespace app {
namespace {

// A window a key could reach as the player sees it: shown and not minimised.
bool InFront(const QWidget* window) {
    return window && window->isVisible() && !window->isMinimized();
}

}  // namespace

void KeyHandover::Shown(QWidget* window) {
    std::erase_if(shown_, [window](const QPointer<QWidget>& w) { return !w || w == window; });
    shown_.emplace_back(window);
}

void KeyHandover::Leaving(QWidget* window) {
    std::erase_if(shown_, [window](const QPointer<QWidget>& w) { return !w || w == window; });
    window->installEventFilter(this);
    for (QWidget* child : window->findChildren<QWidget*>()) child->installEventFilter(this);
}

QWidget* KeyHandover::LiveFront() const {
    // The active window when it is a live one of ours; else the live window shown last.
    QWidget* active = QApplication::activeWindow();
    if (InFront(active) && std::find(shown_.begin(), shown_.end(), active) != shown_.end())
        return active;
    for (auto it = shown_.rbegin(); it != shown_.rend(); ++it)
        if (InFront(*it)) return *it;
    return nullptr;
}

bool KeyHandover::eventFilter(QObject*, QEvent* event) {
    switch (event->type()) {
    case QEvent::KeyPress:
    case QEvent::KeyRelease: {
        if (handingOver_) return true;
        QWidget* front = LiveFront();
        if (!front) return true;
        QWidget* receiver = front->focusWidget() ? front->focusWidget() : front;
        handingOver_ = true;
        QCoreApplication::sendEvent(receiver, event);
        handingOver_ = false;
        return true;
    }
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonRelease:
    case QEvent::MouseButtonDblClick:
    case QEvent::Wheel:
    case QEvent::ShortcutOverride:
    case QEvent::Close:
        return true;
    default:
        return false;
    }
}

}  // namespace app
