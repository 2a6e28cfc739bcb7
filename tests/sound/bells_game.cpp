// Plays a scripted game on the real quiz screen with the real sound layer, for the tests and
// the benchmark that listen to what reaches the sound server.
//
//   bells_game [--gap MS] [--first MS] [--fast FROM:TO] [--title] SCRIPT
//
// The game starts on the quiz screen, or with --title on the title screen, a key away from it;
// the first move comes --first after the start (800 ms unless told). Moves FROM to TO - 1
// (counted from 0) are followed by 300 ms in place of the gap: for stretches whose bells no
// one judges.
// SCRIPT is a line of moves in the play notation of tests/support/play_notation.h (R, W, O, S;
// Next, and the way home after a win, come by themselves). Each answer is followed half a gap later by Next, and the next move
// a gap later (300 ms at most from a right answer with sounds off to another); the 24th right
// answer wins, and the next answer waits for the title screen and starts a new game from it.
// Every answer prints "<kind> <CLOCK_MONOTONIC ns>" on stdout as its click is released, kind
// being "cue" (a right answer with sounds on), "quiet" (right, sounds off) or "wrong"; then
// "marked <ns>" once the window, painted again, shows the right panel purple. A key on the
// title prints "key <ns>", and "quiz <ns>" once the quiz screen it opens has been painted;
// "end <ns>" comes as the program is told to end, after the last move. Started on the quiz
// screen, it prints "quiz <ns>" once that has been painted.

#include "app/window_registry.h"
#include "quiz/question_bank.h"
#include "screens/frm_capitals.h"
#include "screens/register_screens.h"
#include "sound/play_cue.h"
#include "support/play_notation.h"

#include <QAction>
#include <QApplication>
#include <QImage>
#include <QPixmap>
#include <QPushButton>
#include <QTest>
#include <QTimer>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <ctime>

namespace {

long long NowNs() {
    timespec now{};
    clock_gettime(CLOCK_MONOTONIC, &now);
    return now.tv_sec * 1000000000LL + now.tv_nsec;
}

// A fixed, well-spread sequence of draws: the golden-ratio walk through [0, 1).
double Draw() {
    static double u = 0.137;
    u = std::fmod(u + 0.6180339887498949, 1.0);
    return u;
}

void Print(const char* kind) {
    std::printf("%s %lld\n", kind, NowNs());
    std::fflush(stdout);
}

// Paints the whole window afresh and reads the colour just inside the panel's corner.
bool PaintedPurple(QWidget* window, QWidget* panel) {
    const QImage shown = window->grab().toImage();
    return shown.pixelColor(panel->mapTo(window, QPoint(2, 2))) == QColor(0xC0, 0x00, 0xC0);
}

class Player : public QObject {
public:
    Player(app::WindowRegistry& registry, QString script, int gapMs, qsizetype fastFrom,
           qsizetype fastTo)
        : registry_(registry), script_(std::move(script)), gapMs_(gapMs), fastFrom_(fastFrom),
          fastTo_(fastTo) {}

    void Step() {
        if (next_ >= script_.size()) {
            // Let the last cue ring out before leaving.
            QTimer::singleShot(gapMs_ + 600, this, [this] {
                Print("end");
                registry_.End();
            });
            return;
        }
        auto* quiz = static_cast<screens::frmCapitals*>(registry_.Window(app::WindowId::frmCapitals));
        if (!quiz) {
            // Between games: wait for the title screen, then type a key on it.
            if (QWidget* home = registry_.Window(app::WindowId::frmHome)) {
                Print("key");
                QTest::keyClick(home, 'g');
                if (QWidget* opened = registry_.Window(app::WindowId::frmCapitals)) {
                    opened->grab();
                    Print("quiz");
                }
            }
            QTimer::singleShot(100, this, &Player::Step);
            return;
        }
        const QChar move = script_[next_++];
        if (move == u'O' || move == u'S') {
            quiz->findChild<QAction*>(move == u'O' ? "mnuSoundsOff" : "mnuSoundsOn")->trigger();
            QTimer::singleShot(0, this, &Player::Step);
            return;
        }
        const bool soundsOn = quiz->findChild<QAction*>("mnuSoundsOff")->isEnabled();
        int column = quiz::QuestionBank::RightColumn(quiz->QuesNum());
        if (move == u'W') column = (column + 1) % 4;
        auto* panel = quiz->findChild<QWidget*>(QStringLiteral("lblAns(%1)").arg(column));
        auto* right = quiz->findChild<QWidget*>(
            QStringLiteral("lblAns(%1)").arg(quiz::QuestionBank::RightColumn(quiz->QuesNum())));
        // The click is its release, and that is when the cue is asked for.
        QTest::mousePress(panel, Qt::LeftButton, {}, panel->rect().center());
        Print(move == u'W' ? "wrong" : soundsOn ? "cue" : "quiet");
        QTest::mouseRelease(panel, Qt::LeftButton, {}, panel->rect().center());
        if (PaintedPurple(quiz, right)) Print("marked");
        // Between two quiet right answers there are no bells to let ring out.
        const bool quietNext = move == u'R' && !soundsOn && next_ < script_.size()
                               && script_[next_] == u'R';
        const bool fast = next_ - 1 >= fastFrom_ && next_ - 1 < fastTo_;
        const int gap = quietNext || fast ? std::min(gapMs_, kQuietGapMs) : gapMs_;
        QTimer::singleShot(gap / 2, this, [this, gap] {
            if (auto* window = registry_.Window(app::WindowId::frmCapitals)) {
                auto* next = window->findChild<QPushButton*>("cmdNext");
                if (next->isEnabled()) next->click();
            }
            QTimer::singleShot(gap - gap / 2, this, &Player::Step);
        });
    }

private:
    static constexpr int kQuietGapMs = 300;

    app::WindowRegistry& registry_;
    QString script_;
    int gapMs_;
    qsizetype fastFrom_;
    qsizetype fastTo_;
    qsizetype next_ = 0;
};

}  // namespace

int main(int argc, char* argv[]) {
    QApplication application(argc, argv);
    QApplication::setQuitOnLastWindowClosed(false);
    QStringList args = QApplication::arguments().mid(1);
    int gapMs = 1200;
    // A player takes a moment to read the first question; the bells are ready well before.
    int firstMs = 800;
    qsizetype fastFrom = 0, fastTo = 0;
    for (;;) {
        if (args.size() >= 2 && args[0] == QLatin1String("--gap")) gapMs = args[1].toInt();
        else if (args.size() >= 2 && args[0] == QLatin1String("--first")) firstMs = args[1].toInt();
        else if (args.size() >= 2 && args[0] == QLatin1String("--fast")) {
            fastFrom = args[1].section(u':', 0, 0).toInt();
            fastTo = args[1].section(u':', 1, 1).toInt();
        } else break;
        args = args.mid(2);
    }
    const bool fromTitle = !args.isEmpty() && args[0] == QLatin1String("--title");
    if (fromTitle) args = args.mid(1);
    const auto played = [](test_support::Step step) {
        return step != test_support::Step::Next && step != test_support::Step::Home;
    };
    if (args.size() != 1 || gapMs < 200 || firstMs < 0 ||
        !std::ranges::all_of(test_support::Steps(args[0].toStdString()), played)) {
        std::fputs("usage: bells_game [--gap MS] [--first MS] [--fast FROM:TO] [--title] SCRIPT   (SCRIPT of R, W, O, S)\n", stderr);
        return 2;
    }

    app::WindowRegistry registry;
    screens::RegisterScreens(registry, {Draw, sound::PlayCue, sound::PrepareCue});
    QObject::connect(&registry, &app::WindowRegistry::ended, &application, &QApplication::quit,
                     Qt::QueuedConnection);
    Player player(registry, args[0], gapMs, fastFrom, fastTo);
    registry.Show(fromTitle ? app::WindowId::frmHome : app::WindowId::frmCapitals);
    if (!fromTitle) {
        registry.Window(app::WindowId::frmCapitals)->grab();
        Print("quiz");
    }
    QTimer::singleShot(firstMs, &player, &Player::Step);
    const int status = application.exec();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    return status;
}
