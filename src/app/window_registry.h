#pragma once

#include "app/key_handover.h"

#include <QObject>
#include <QPointer>
#include <QWidget>

#include <functional>
#include <map>
#include <memory>
#include <vector>

namespace app {

// The program's windows, each existing at most once; screens/windows.h declares each one.
// The last name is no window: it counts them, so that the table there is checked against
// this list when it compiles.
enum class WindowId { frmHome, frmCapitals, frmSRight, frmAbout, Count };

// The only place that creates and destroys windows, and the judge of when the program ends.
//
// Show builds a window from its factory (whose constructor runs the load handler, inside the
// caller) and displays it modeless and active; a loaded window is only brought to the front,
// restored first if it was minimised.
// Unload destroys a window with its controls and timers, and may be called from the window's
// own handler. End closes everything at once. After a handler has returned with no window
// loaded, the program ends; that check is queued, so a handler may unload its own window and
// then show another without ending the program in between.
// PrepareOpenings is the idle title screen's work ahead, so that a window shows within a
// frame when it is opened: each window's preparation for its first opening, once; and, each
// time, a window that has a loader built and kept hidden, if none is loaded or kept.
// A window with a loader is built by its factory without its load handler, which the loader
// runs as Show takes the window (the one kept, or one built then); it is not loaded until
// then, and its load handler runs inside Show as any window's does.
class WindowRegistry : public QObject {
    Q_OBJECT
public:
    using Factory = std::function<std::unique_ptr<QWidget>(WindowRegistry&)>;
    using Preparation = std::function<void()>;
    using Loader = std::function<void(QWidget&)>;

    WindowRegistry();
    ~WindowRegistry() override;

    void SetFactory(WindowId id, Factory factory, Preparation prepare = {}, Loader load = {});
    void PrepareOpenings();

    QWidget* Show(WindowId id);
    void Unload(WindowId id);
    void End();

    bool IsLoaded(WindowId id) const;
    QWidget* Window(WindowId id) const;
    // The window built for the next opening, hidden and not loaded; nullptr if none is.
    const QWidget* BuiltAhead(WindowId id) const;
    bool HasEnded() const { return ended_; }

    // Called by a window when it is closed through its frame.
    void ClosedByFrame(WindowId id, const QWidget* window);

signals:
    // Emitted once, when the program must end; main() leaves the event loop on it.
    void ended();

private:
    void Discard(QWidget* window);
    void RetireLeavingOnceShown(int tries);
    void RetireLeaving();
    void CheckLastWindow();

    struct Slot {
        Factory factory;
        Preparation prepare;  // emptied once it has run
        Loader load;
        QPointer<QWidget> window;
        std::unique_ptr<QWidget> ahead;  // built, hidden, not loaded: the next one Show takes
    };
    std::map<WindowId, Slot> slots_;
    // An unloaded window waits for its deferred delete; keys already queued for it go on.
    KeyHandover handover_;
    // A window just shown that has not yet taken the keyboard focus. A window unloaded while
    // one is waiting stays mapped (inert) until the new one has the focus, so no key typed in
    // between falls into the gap.
    QPointer<QWidget> awaitingFocus_;
    std::vector<QPointer<QWidget>> leaving_;
    bool ended_ = false;
    bool checkQueued_ = false;
};

}  // namespace app
