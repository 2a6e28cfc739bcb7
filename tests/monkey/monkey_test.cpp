// Random play: tens of thousands of inputs a child could give, anywhere in any window, with the
// rules checked after every one. And a thousand games in one process, which must leave no
// window, no object and no memory behind.
#include "program.h"

#include <QAction>
#include <QApplication>
#include <QFile>
#include <QMenuBar>
#include <QPixmapCache>
#include <QScopeGuard>
#include <QTest>

#include <deque>

#include <unistd.h>

#if defined(__SANITIZE_ADDRESS__)
extern "C" std::size_t __sanitizer_get_current_allocated_bytes();  // GCC ships no header for it
#else
#include <malloc.h>
#endif

using namespace monkey;

namespace {

constexpr long kDefaultSteps = 30000;

// How far the resident set may grow from game 100 to game 1000. AddressSanitizer's allocator
// holds freed memory in its quarantine and size classes, and creeps by some 30 MiB over such a
// run while the live heap stays flat; without it the growth is well under 1 MiB.
#if defined(__SANITIZE_ADDRESS__)
constexpr long kResidentGrowthKiB = 64 * 1024;
#else
constexpr long kResidentGrowthKiB = 16 * 1024;
#endif

struct KeySpec {
    Qt::Key key;
    const char* text;  // what X gives for the key
    Qt::KeyboardModifiers modifiers;
    bool typesCharacter;
};

const Qt::KeyboardModifiers kNone;
const KeySpec kKeys[] = {
    {Qt::Key_A, "a", kNone, true},
    {Qt::Key_G, "g", kNone, true},
    {Qt::Key_Z, "z", kNone, true},
    {Qt::Key_Q, "Q", Qt::ShiftModifier, true},
    {Qt::Key_7, "7", kNone, true},
    {Qt::Key_0, "0", kNone, true},
    {Qt::Key_Comma, ",", kNone, true},
    {Qt::Key_Exclam, "!", Qt::ShiftModifier, true},
    {Qt::Key_Return, "\r", kNone, true},
    {Qt::Key_Enter, "\r", Qt::KeypadModifier, true},
    {Qt::Key_Space, " ", kNone, true},
    {Qt::Key_Backspace, "\b", kNone, true},
    {Qt::Key_Escape, "\x1b", kNone, true},
    {Qt::Key_Tab, "\t", kNone, true},
    {Qt::Key_C, "\x03", Qt::ControlModifier, true},
    {Qt::Key_Left, "", kNone, false},
    {Qt::Key_Down, "", kNone, false},
    {Qt::Key_F1, "", kNone, false},
    {Qt::Key_F10, "", kNone, false},
    {Qt::Key_Home, "", kNone, false},
    {Qt::Key_PageDown, "", kNone, false},
    {Qt::Key_Insert, "", kNone, false},
    {Qt::Key_Delete, "\x7f", kNone, false},
    {Qt::Key_Shift, "", Qt::ShiftModifier, false},
    {Qt::Key_Control, "", Qt::ControlModifier, false},
    {Qt::Key_Alt, "", Qt::AltModifier, false},
    {Qt::Key_Backtab, "", Qt::ShiftModifier, true},
    {Qt::Key_F, "f", Qt::AltModifier, false},
    {Qt::Key_Return, "\r", Qt::AltModifier, false},
};

// Plays at random. Each game the monkey either plays wildly or mostly plays to win, so wins
// happen too, with stray inputs among the answers.
class Monkey {
public:
    explicit Monkey(std::uint64_t seed) : rng_(seed) { program_.SeedDraws(seed + 1); }

    // "" when every input kept the rules; else what broke, after which input, and the inputs
    // that led there.
    QString Run(long steps) {
        for (long step = 0; step < steps; ++step) {
            const Input input = Choose();
            recent_.push_back(QStringLiteral("%1: %2").arg(step).arg(input.text));
            if (recent_.size() > 40) recent_.pop_front();
            const QString problem = program_.Do(input);
            if (!problem.isEmpty()) {
                return QStringLiteral("after input %1, %2:\n  %3\nthe inputs before it:\n    %4")
                    .arg(step).arg(input.text, problem,
                                   QStringList(recent_.begin(), recent_.end()).join(QStringLiteral("\n    ")));
            }
            if (input.meaning.event == Event::StartGame) focused_ = Chance(0.6);
        }
        return {};
    }

    const Tally& Counts() const { return program_.Counts(); }

private:
    int Below(int n) { return std::uniform_int_distribution<int>(0, n - 1)(rng_); }
    bool Chance(double p) { return std::uniform_real_distribution<double>(0, 1)(rng_) < p; }

    Input Choose() {
        const Model& m = program_.Expected();
        if (m.loaded[V] && Chance(0.3)) return program_.FireTimer();
        if (m.loaded[Q] && focused_ && Chance(0.92)) return Play();
        const int pick = Below(90);
        if (pick < 45) return AnyClick();
        if (pick < 70) return AnyKey();
        if (pick < 82) return AnyMenu();
        if (pick < 87) return program_.Resize(AnyLoaded(), QSize(80 + Below(1320), 60 + Below(940)));
        return program_.Close(AnyLoaded());
    }

    // Mostly the right panel, then Next. A player who has made the window too small to
    // reach them makes it larger again.
    Input Play() {
        const QString target = program_.Expected().answered
                                   ? QStringLiteral("cmdNext")
                                   : QStringLiteral("lblAns(%1)").arg(Chance(0.8) ? program_.RightPanel() : Below(4));
        QWidget* window = program_.Window(Q);
        const QWidget* control = window->findChild<QWidget*>(target);
        if (!control || !window->rect().contains(control->mapTo(window, control->rect().center())))
            return program_.Resize(Q, QSize(700, 520));
        return program_.ClickControl(Q, target);
    }

    Win AnyLoaded() {
        QList<Win> loaded;
        for (const screens::WindowDeclaration& w : screens::kAllWindows)
            if (program_.Expected().loaded[w.id]) loaded << w.id;
        return loaded[Below(static_cast<int>(loaded.size()))];
    }

    // Anywhere in the window, or somewhere on one of its controls or its menu bar.
    Input AnyClick() {
        const Win w = AnyLoaded();
        QWidget* window = program_.Window(w);
        QList<QWidget*> controls;
        for (QWidget* c : window->findChildren<QWidget*>())
            if (c->isVisible() && (!c->objectName().isEmpty() || qobject_cast<QMenuBar*>(c))) controls << c;
        QPoint at(Below(window->width()), Below(window->height()));
        if (!controls.isEmpty() && Chance(0.55)) {
            const QWidget* c = controls[Below(static_cast<int>(controls.size()))];
            const QPoint on = c->mapTo(window, QPoint(Below(c->width()), Below(c->height())));
            if (window->rect().contains(on)) at = on;  // a control cut off by a small window is out of reach
        }
        const int button = Below(100);
        return program_.Click(w, at, button < 90 ? Qt::LeftButton : button < 97 ? Qt::RightButton : Qt::MiddleButton);
    }

    Input AnyKey() {
        const KeySpec& k = kKeys[Below(std::size(kKeys))];
        return program_.Key(k.key, QString::fromLatin1(k.text), k.modifiers, k.typesCharacter);
    }

    // Any menu item of any window, the menus' own titles included.
    Input AnyMenu() {
        const Win w = AnyLoaded();
        const QList<QAction*> actions = program_.Window(w)->findChildren<QAction*>();
        if (actions.isEmpty()) return AnyClick();
        return program_.Trigger(w, actions[Below(static_cast<int>(actions.size()))]);
    }

    Program program_;
    std::mt19937_64 rng_;
    bool focused_ = false;
    std::deque<QString> recent_;
};

std::uint64_t Seed() {
    bool given = false;
    const std::uint64_t seed = qEnvironmentVariable("MONKEY_SEED").toULongLong(&given);
    return given ? seed : std::random_device()() * 4294967296ULL + std::random_device()();
}

// ---- The thousand games ----------------------------------------------------------------------

#define DO(input)                                                   \
    do {                                                            \
        const QString problem_ = program.Do(input);                 \
        QVERIFY2(problem_.isEmpty(), qPrintable(problem_));         \
    } while (false)

void StartGame(Program& program) {
    DO(program.Click(T, QPoint(300, 200)));  // on the title art: the title screen is active
    DO(program.Key(Qt::Key_G, QStringLiteral("g"), {}, true));
    QVERIFY(program.Expected().loaded[Q]);
}

void Answer(Program& program, bool right) {
    const int panel = right ? program.RightPanel() : (program.RightPanel() + 1) % 4;
    DO(program.ClickControl(Q, QStringLiteral("lblAns(%1)").arg(panel)));
    if (program.Expected().loaded[Q]) DO(program.ClickControl(Q, QStringLiteral("cmdNext")));
}

void Win24(Program& program) {
    for (int answer = 0; program.Expected().loaded[Q]; ++answer) {
        Answer(program, answer % 7 != 6);
        if (QTest::currentTestFailed()) return;
    }
    QVERIFY(program.Expected().loaded[V]);
}

// Every game starts and ends on the title screen alone; some end the program on the way and
// the next run of it begins.
void PlayGame(Program& program, int game) {
    StartGame(program);
    if (QTest::currentTestFailed()) return;
    switch (game % 6) {
    case 0:  // won, and back through the card's timer
        Win24(program);
        if (QTest::currentTestFailed()) return;
        DO(program.FireTimer());
        break;
    case 1:  // a few answers, then Home
        for (int answer = 0; answer < 5 && !QTest::currentTestFailed(); ++answer)
            Answer(program, answer % 2 == 0);
        if (QTest::currentTestFailed()) return;
        DO(program.ClickControl(Q, QStringLiteral("cmdHome")));
        break;
    case 2:  // the quiz screen closed through its frame ends the program
        Answer(program, true);
        if (QTest::currentTestFailed()) return;
        DO(program.Close(Q));
        break;
    case 3:  // About beside the game, sounds off, then File > Exit
        DO(program.Trigger(Q, QStringLiteral("mnuInfoAbout")));
        DO(program.Trigger(Q, QStringLiteral("mnuSoundsOff")));
        Answer(program, true);
        if (QTest::currentTestFailed()) return;
        DO(program.Trigger(Q, QStringLiteral("mnuFileExit")));
        break;
    case 4:  // won quietly beside the About card; the card closed before its timer, then About
        DO(program.Trigger(Q, QStringLiteral("mnuSoundsOff")));
        DO(program.Trigger(Q, QStringLiteral("mnuInfoAbout")));
        Win24(program);
        if (QTest::currentTestFailed()) return;
        DO(program.Close(V));
        DO(program.Close(A));
        break;
    case 5:  // Enter at once presses Home, which holds the focus
        DO(program.Key(Qt::Key_Return, QStringLiteral("\r"), {}, true));
        break;
    }
    QCOMPARE(program.Expected().Loaded(), QStringLiteral("T"));
}

struct Footprint {
    Census qobjects;
    qsizetype topLevelWidgets;
    long rssKiB;
    std::size_t heapBytes;  // live in the allocator
};

Footprint Measure() {
    Settle();
    long pages = 0, resident = 0;
    QFile statm(QStringLiteral("/proc/self/statm"));
    if (statm.open(QIODevice::ReadOnly)) std::sscanf(statm.readAll().constData(), "%ld %ld", &pages, &resident);
#if defined(__SANITIZE_ADDRESS__)
    const std::size_t heap = __sanitizer_get_current_allocated_bytes();
#else
    const struct mallinfo2 info = mallinfo2();
    const std::size_t heap = info.uordblks + info.hblkhd;
#endif
    return {LiveQObjects(), QApplication::topLevelWidgets().size(), resident * (sysconf(_SC_PAGESIZE) / 1024), heap};
}

}  // namespace

class MonkeyTest : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void randomPlay();
    void thousandGames();
};

void MonkeyTest::initTestCase() {
    const QString unmeant = CheckMenuMeanings();
    QVERIFY2(unmeant.isEmpty(), qPrintable(unmeant));
    StartCensus();  // before the first window
}

void MonkeyTest::randomPlay() {
    const std::uint64_t seed = Seed();
    bool given = false;
    const long asked = qEnvironmentVariable("MONKEY_STEPS").toLong(&given);
    const long steps = given ? asked : kDefaultSteps;
    qInfo("monkey seed %llu (replay with MONKEY_SEED=%llu), %ld inputs", static_cast<unsigned long long>(seed),
          static_cast<unsigned long long>(seed), steps);

    Monkey monkey(seed);
    const QString failure = monkey.Run(steps);
    qInfo("%s", qPrintable(monkey.Counts().Describe()));
    // The whole story goes to the log: a test failure message is cut at 1 KiB.
    if (!failure.isEmpty()) qWarning("MONKEY_SEED=%llu %s", static_cast<unsigned long long>(seed), qPrintable(failure));
    QVERIFY2(failure.isEmpty(), qPrintable(QStringLiteral("MONKEY_SEED=%1 %2").arg(seed).arg(failure.section(u'\n', 0, 1))));

    // A monkey that never reached some event proved nothing about it.
    if (steps >= kDefaultSteps) {
        for (int e = 1; e < kEventCount; ++e)
            QVERIFY2(monkey.Counts().byEvent[e] > 0, qPrintable(QStringLiteral("no %1 in all that play").arg(QLatin1String(EventName(static_cast<Event>(e))))));
        for (const screens::WindowDeclaration& w : screens::kAllWindows)
            QVERIFY2(monkey.Counts().stepsShown[w.id] > 0,
                     qPrintable(QStringLiteral("window %1 never showed in all that play").arg(test_support::Letter(w.id))));
        QVERIFY(monkey.Counts().wins > 0);
    }
}

void MonkeyTest::thousandGames() {
    // Qt's style keeps a pixmap of each button it draws, keyed by the button's palette, which is
    // new with every window: up to 10 MiB of them, and their names until a sweep every 30 s.
    // That is Qt's cache filling, not the program growing, so the cache takes nothing here.
    const auto restore = qScopeGuard([limit = QPixmapCache::cacheLimit()] { QPixmapCache::setCacheLimit(limit); });
    QPixmapCache::setCacheLimit(0);
    Program program;
    program.SeedDraws(20241224);
    Footprint early{};
    for (int game = 1; game <= 1000; ++game) {
        PlayGame(program, game);
        if (QTest::currentTestFailed()) {
            qWarning("in game %d", game);
            return;
        }
        if (game == 100) early = Measure();
    }
    const Footprint late = Measure();
    const auto total = [](const Census& census) {
        int sum = 0;
        for (const auto& [kind, count] : census) sum += count;
        return sum;
    };
    qInfo("after game 100: %d QObjects, %lld top-level widgets, %ld KiB resident, %zu heap bytes",
          total(early.qobjects), static_cast<long long>(early.topLevelWidgets), early.rssKiB, early.heapBytes);
    qInfo("after game 1000: %d QObjects, %lld top-level widgets, %ld KiB resident, %zu heap bytes",
          total(late.qobjects), static_cast<long long>(late.topLevelWidgets), late.rssKiB, late.heapBytes);
    qInfo("%s", qPrintable(program.Counts().Describe()));

    QCOMPARE(late.topLevelWidgets, early.topLevelWidgets);
    QVERIFY2(late.qobjects == early.qobjects, qPrintable(Growth(early.qobjects, late.qobjects)));
    // A window left behind per game would be 100 KiB or more each time.
    QVERIFY2(late.heapBytes < early.heapBytes + 256 * 1024, "the heap grew by 256 KiB or more");
    QVERIFY2(late.rssKiB < early.rssKiB + kResidentGrowthKiB, "the resident set grew beyond noise");
}

QTEST_MAIN(MonkeyTest)
#include "monkey_test.moc"
