#pragma once

// What the in-process harnesses share: the program as main() builds it, with the question
// draw and the bells in the test's hands, and the notation that names its windows.

#include "app/window_registry.h"
#include "quiz/pick_question.h"

#include <QString>
#include <QWindow>

#include <array>
#include <functional>

class QWidget;

namespace test_support {

// A window registry that knows the four windows, as main() sets it up, opened on the title
// screen. The draw gives each question's random number; every cue rung goes to `cue`. From the
// first one on, the offscreen platform's notices are kept out of the test log.
class ProgramUnderTest {
public:
    ProgramUnderTest(quiz::UniformSource draw, std::function<void(const QString& path)> cue);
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

// Windows by letter, in the order of app::WindowId: T title, Q quiz, V victory, A About.
inline constexpr std::array<char, 4> kWindowLetters{'T', 'Q', 'V', 'A'};
// Which of the four a top-level widget is, as an index into kWindowLetters; -1 for none.
int KindOf(const QWidget* widget);
// So many windows of each kind as "Q+A"; "" for none.
QString Notation(const std::array<int, 4>& counts);

}  // namespace test_support
