#pragma once

// The program as main() builds it, driven by inputs a child could give, with what the state
// table says must follow each input, and the checks that what happened is that.

#include "app/window_registry.h"
#include "support/program_under_test.h"

#include <QByteArray>
#include <QElapsedTimer>
#include <QPoint>
#include <QSize>
#include <QString>
#include <QStringList>

#include <array>
#include <cstdint>
#include <functional>
#include <iterator>
#include <map>
#include <memory>
#include <optional>
#include <random>

class QAction;
class QWidget;

namespace monkey {

// The windows the state table names, by their letters of screens/windows.h.
using Win = app::WindowId;
inline constexpr Win T = test_support::WindowNamed('T'), Q = test_support::WindowNamed('Q'),
                     V = test_support::WindowNamed('V'), A = test_support::WindowNamed('A');

// What an input means by the rules: the event of the state table it is, if any. Open shows a
// card beside the windows there are.
enum class Event { Nothing, StartGame, Home, Answer, Next, ExitTitle, ExitQuiz, Open,
                   SoundsOn, SoundsOff, Close, Timer };
inline constexpr int kEventCount = static_cast<int>(Event::Timer) + 1;  // Timer comes last
// For the log, in the order of Event.
inline constexpr const char* kEventNames[] = {"nothing", "start", "Home", "answer", "Next",
                                              "title Exit", "quiz Exit", "open", "sounds on",
                                              "sounds off", "close", "timer"};
static_assert(std::size(kEventNames) == kEventCount, "a name in kEventNames for each monkey::Event");
inline const char* EventName(Event event) { return kEventNames[static_cast<int>(event)]; }

struct Meaning {
    Event event = Event::Nothing;
    Win window = T;      // for Close and Open
    bool right = false;  // for Answer
};

// "" when the rules give a meaning to every menu item of the description of the windows
// (support/window_description.h), and to no item it lacks; else each item that is not so.
QString CheckMenuMeanings();

// The program as the rules see it, between handlers.
struct Model {
    test_support::PerWindow<bool> loaded = [] {
        test_support::PerWindow<bool> title;
        title[T] = true;
        return title;
    }();
    bool ended = false;
    // The game on the quiz screen, while it is loaded.
    int right = 0;           // right answers so far
    bool answered = false;   // Answered rather than Asking
    bool nextShown = false;  // from the first answer on
    bool soundsOn = true;
    int bells = 0;           // cues rung in this run of the program

    void Apply(const Meaning& meaning);
    QString Loaded() const;  // "Q+A", "" when nothing is loaded
};

// One input: what it is, what it means, and how it is given.
struct Input {
    Input(QString text, Meaning meaning, std::function<void()> perform, std::optional<Meaning> otherwise = {})
        : text(std::move(text)), meaning(meaning), perform(std::move(perform)), otherwise(otherwise) {}

    QString text;
    Meaning meaning;
    std::function<void()> perform;
    // Where Qt's own conventions leave two outcomes open (a key while the menu bar holds the
    // keyboard, after Alt alone), the other one the rules allow.
    std::optional<Meaning> otherwise;
};

// Counts of what a session went through, for the log.
struct Tally {
    long steps = 0, runs = 0, games = 0, answers = 0, rightAnswers = 0, wins = 0;
    long realTimerFirings = 0;  // the victory card's own timer, in a step slower than 2.5 s
    std::array<long, kEventCount> byEvent{};
    test_support::PerWindow<long> stepsShown;  // steps after which the window was loaded
    QString Describe() const;
};

class Program {
public:
    Program();
    ~Program();
    Program(const Program&) = delete;
    Program& operator=(const Program&) = delete;

    // Carries out one input, lets queued work run, moves the model on, and checks the program
    // against it. Returns what is wrong, "" when all holds. When the program has ended a new
    // run starts from the title screen.
    QString Do(const Input& input);

    const Model& Expected() const { return model_; }
    const Tally& Counts() const { return tally_; }
    QWidget* Window(Win w) const;  // nullptr when not loaded
    // The correct panel of the question on display.
    int RightPanel() const;

    // The inputs. Each reads what is on screen now to know what it will mean.
    Input Click(Win w, QPoint at, Qt::MouseButton button = Qt::LeftButton) const;
    Input ClickControl(Win w, const QString& name) const;  // in the middle of the control
    // A key typed into the window that has the keyboard focus; typesCharacter says whether
    // the key yields a character, which only the title screen cares about.
    Input Key(Qt::Key key, const QString& text, Qt::KeyboardModifiers modifiers,
              bool typesCharacter) const;
    Input Trigger(Win w, QAction* action) const;
    Input Trigger(Win w, const QString& action) const;
    Input Close(Win w) const;
    Input Resize(Win w, QSize size) const;
    Input FireTimer() const;

    // A random source for the question draw, seeded by the caller.
    void SeedDraws(std::uint64_t seed) { draws_.seed(seed); }

private:
    void NewRun();
    double Uniform();
    app::WindowRegistry& Registry() const;
    QString Check(const Model& m) const;
    Meaning MeaningOfClick(Win w, QPoint at, Qt::MouseButton button) const;

    std::unique_ptr<test_support::ProgramUnderTest> program_;
    int cues_ = 0;
    QStringList wrongCues_;
    std::mt19937_64 draws_;
    Model model_;
    Tally tally_;
    QElapsedTimer clock_;
    qint64 victoryStepStarted_ = 0;  // on clock_: no later than the card's timer started
};

using test_support::Settle;

// Live QObjects of the main thread by class, counted through Qt's hooks for debugging tools
// from StartCensus() on.
using Census = std::map<QByteArray, int>;
void StartCensus();
Census LiveQObjects();
// "QLabel 12 -> 19, ...": the kinds whose count changed.
QString Growth(const Census& before, const Census& after);

}  // namespace monkey
