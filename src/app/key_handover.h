#pragma once

#include <QObject>
#include <QPointer>
#include <QWidget>

#include <vector>

namespace app {

// The one rule: a key typed into a window that is being unloaded goes to the live window in
// front (the one shown in place of the leaving one), never to a window being unloaded, never
// back through the hand-over itself, and is dropped when no live window is left.
//
// Such keys were typed ahead: queued for the old window before the new one took the keyboard.
// Every other input a leaving window receives (clicks, wheel, shortcuts, close requests) is
// dropped, so no handler of it runs again.
class KeyHandover : public QObject {
public:
    // A window was shown or brought to the front: it is now the live window in front.
    void Shown(QWidget* window);
    // A window is being unloaded: it stops being live, and its input is handed over.
    void Leaving(QWidget* window);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QWidget* LiveFront() const;

    // Live windows, the one shown last at the back.
    std::vector<QPointer<QWidget>> shown_;
    bool handingOver_ = false;
};

}  // namespace app
