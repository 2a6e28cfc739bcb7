#pragma once

#include <QAccessible>
#include <QPointer>
#include <QString>

#include <vector>

class QAccessibleEvent;
class QObject;
class QWidget;

namespace listening {

// The program's one hold on accessibility events: while it holds, the events about some
// controls, and about the controls of a window being built, go nowhere; when it lets go,
// each control that changed is reported once. Qt takes one update handler for the whole
// process, a plain function, so the hold is one object too, which the handler reaches.
class EventHold {
public:
    static EventHold& Instance();

    // While a screen reader listens, the events of the controls of `window`, being built, go
    // nowhere until the handler building and showing it has returned: the reader knew nothing
    // of them, and each is a D-Bus message the game sends before its first paint.
    void WhileBuilt(QWidget* window);

    // Remembers how `controls` look now, to report what changes; with `quiet`, their events
    // go nowhere meanwhile.
    void Hold(std::vector<QObject*> controls, bool quiet);
    // Holds them no more; with `report`, each change of their look since Hold is reported once.
    void LetGo(bool report);
    // Whether the events go through the hold: a reader has listened while one was asked for.
    bool Installed() const { return installed_; }

    // Gives `control` the focus with its focus event let through at once.
    void FocusAtOnce(QWidget* control);
    // The control being given the focus by FocusAtOnce, if any.
    const QObject* Passing() const { return passing_; }

private:
    // A look is what a reader knows of a control: what its events report.
    struct Look {
        QString name, description, value;
        QAccessible::State state;
    };
    static Look LookOf(QObject* control);
    static void SendChanges(QObject* control, const Look& before);

    // The plain function Qt calls, for Instance().
    static void Handler(QAccessibleEvent* event);
    void Take(QAccessibleEvent* event);
    void PassOn(QAccessibleEvent* event);
    bool InNewWindow(const QObject* object) const;
    void Install();
    void RemoveIfDone();

    std::vector<QObject*> controls_;  // one input's at a time
    std::vector<Look> looks_;         // what they were like before it
    QAccessible::UpdateHandler previous_ = nullptr;  // where the events went before
    bool installed_ = false;
    QObject* passing_ = nullptr;  // the control taking the focus, whose focus event goes at once
    QPointer<QWidget> newWindow_;  // a window being built and shown
};

}  // namespace listening
