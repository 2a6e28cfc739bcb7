#pragma once

#include "app/window_registry.h"
#include "support/program_under_test.h"

#include <QAction>
#include <QPoint>
#include <QString>
#include <QStringList>

#include <deque>
#include <initializer_list>
#include <memory>
#include <string_view>

class QLabel;
class QPushButton;

namespace screens_test {

using app::WindowId;

// The bells as the quiz screen asked for them, with what stood on screen at that moment.
struct Cue {
    QString path;
    QPoint sleigh;        // imgBus position in pixels
    bool victoryLoaded;   // whether the victory card was already there
};

// The program as main() builds it, with the question draw and the bells in the test's hands.
// It opens on the title screen. Windows are named in the window notation of
// tests/support/program_under_test.h.
class Screens {
public:
    // Read aloud, what the voice is told goes to Spoken().
    explicit Screens(bool readAloud = false);
    ~Screens();
    Screens(const Screens&) = delete;
    Screens& operator=(const Screens&) = delete;

    // The rows the next questions draw, in order; once they run out every draw gives row 0
    // (Columbia, right answer in panel 0).
    void DrawRows(std::initializer_list<int> rows) { rows_.assign(rows.begin(), rows.end()); }

    // Accessors for checks; a window or control that is missing stops the run, so check
    // Loaded() first where a fault could leave it out.
    QWidget* Window(WindowId id) const;
    QWidget* Control(WindowId id, const char* name) const;
    QAction* Action(WindowId id, const char* name) const;
    QLabel* Panel(int k) const;

    // Input as the player gives it. Input to a window or control that is not there fails
    // the test function and is dropped.
    void Click(WindowId id, const char* control);
    void Key(WindowId id, Qt::Key key, const QString& text, Qt::KeyboardModifiers modifiers = {});
    void Trigger(WindowId id, const char* action);
    void CloseByFrame(WindowId id);
    void FireVictoryTimer();

    // Lets queued work run: the last-window check and the deferred deletes of unloaded windows.
    void Settle();

    // Shortcuts through real events: a key on the title screen; then 24 right answers.
    void StartGame();
    void WinGame();
    // Plays a script of tests/support/play_notation.h on the quiz screen.
    void Play(std::string_view script);
    // Reaches a state named in the notation of Loaded() ("T", "Q+A", "V+A", "A", ...) from
    // the title screen, by real events; a state it does not know stops the run.
    void Reach(const QString& state);

    // The shown windows of the program, e.g. "Q+A"; "" when none. A second window of one kind
    // would show as "A+A".
    QString Loaded() const;
    // The same, as the registry sees it.
    QString RegistryLoaded() const;

    bool Ended() const { return Registry().HasEnded(); }
    int EndedSignals() const { return program_.EndedSignals(); }
    const std::vector<Cue>& Cues() const { return cues_; }
    // The voice's requests in order: "hush", "say: WORDS", "say after a moment: WORDS" (a
    // window's words), "say after the bells: WORDS", or "remark: WORDS".
    const QStringList& Spoken() const { return spoken_; }
    QPoint SleighAt() const;

private:
    QWidget* Target(WindowId id, const char* control) const;
    double Uniform();
    void RecordCue(const QString& path);
    const app::WindowRegistry& Registry() const { return program_.Registry(); }

    // Before the program, whose title screen could already draw or ring.
    std::deque<int> rows_;
    std::vector<Cue> cues_;
    QStringList spoken_;
    test_support::ProgramUnderTest program_;
};

// For a table of a row per window, in its _data function: fails the test for each window of
// screens/windows.h that has no row (nor is spared on purpose), so that a window added there
// cannot go untested.
void RequireRowForEachWindow(std::initializer_list<WindowId> rows,
                             std::initializer_list<WindowId> spared = {});

}  // namespace screens_test
