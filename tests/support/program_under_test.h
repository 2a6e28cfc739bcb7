#pragma once

// What the in-process harnesses share: the program as main() builds it, with the question
// draw and the bells in the test's hands, and the notation that names its windows.

#include "app/window_registry.h"
#include "quiz/pick_question.h"
#include "screens/windows.h"

#include <QString>
#include <QWindow>

#include <array>
#include <chrono>
#include <functional>
#include <optional>

class QWidget;

namespace test_support {

// A window registry that knows every window, as main() sets it up, opened on the title
// screen. The draw gives each question's random number; every cue rung goes to `cue`. From the
// first one on, the offscreen platform's notices are kept out of the test log.
class ProgramUnderTest {
public:
    // `say`, `hush` and `remark`, when given, are the read-aloud voice
    // (screens/register_screens.h).
    ProgramUnderTest(quiz::UniformSource draw, std::function<void(const QString& path)> cue,
                     std::function<void(const QString& words, std::chrono::milliseconds after)> say = {},
                     std::function<void()> hush = {},
                     std::function<void(const QString& words)> remark = {});
    ~ProgramUnderTest();
    ProgramUnderTest(const ProgramUnderTest&) = delete;
    ProgramUnderTest& operator=(const ProgramUnderTest&) = delete;

    app::WindowRegistry& Registry() { return registry_; }
    const app::WindowRegistry& Registry() const { return registry_; }
    int EndedSignals() const { return endedSignals_; }

private:
    app::WindowRegistry registry_;
    int endedSignals_ = 0;
};

// Lets queued work run: the last-window check and the deferred deletes of unloaded windows.
void Settle();

// A key typed into a window as the window system delivers it: the press, then the release.
// The press may end the window (a key on the title starts a game, and the title goes while
// the key is still down); its release then goes nowhere, as on a real display.
void TypeKey(QWindow* window, Qt::Key key, const QString& text, Qt::KeyboardModifiers modifiers);

// The window notation: windows by the letters of screens/windows.h (T title, Q quiz,
// V victory card, A About card), those standing together joined by '+': "Q+A".

// One value for each window.
template <class Value>
struct PerWindow {
    std::array<Value, screens::kAllWindows.size()> values{};

    Value& operator[](app::WindowId id) { return values[screens::Slot(id)]; }
    const Value& operator[](app::WindowId id) const { return values[screens::Slot(id)]; }
    bool operator==(const PerWindow&) const = default;
};

// Not constexpr, so a letter no window of screens/windows.h has names this in the error.
void NoWindowHasThisLetter();
// The window a letter names, at compile time.
consteval app::WindowId WindowNamed(char letter) {
    for (const screens::WindowDeclaration& window : screens::kAllWindows)
        if (window.letter == letter) return window.id;
    NoWindowHasThisLetter();
    return app::WindowId::Count;
}

QString Letter(app::WindowId id);
// The window a letter names; a letter that names none stops the run.
app::WindowId WindowOfLetter(QChar letter);
// Which window a top-level widget is; none for a widget that is no window of the program.
std::optional<app::WindowId> KindOf(const QWidget* widget);
// So many windows of each kind as "Q+A"; "" for none.
QString Notation(const PerWindow<int>& counts);

}  // namespace test_support
