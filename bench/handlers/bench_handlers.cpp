// How long the quiz screen takes to handle a click and show its result, measured in process
// on a real X server. Each action is timed on its own, because an answer changes the state
// the next answer starts from; the medians are reported as the benchmark results, and a line
// per action ("BENCH\t...") carries the spread for bench/run.
#include "app/window_registry.h"
#include "quiz/question_bank.h"
#include "screens/frm_capitals.h"
#include "screens/register_screens.h"
#include "sound/play_cue.h"

#include <QAction>
#include <QElapsedTimer>
#include <QGuiApplication>
#include <QPushButton>
#include <QTest>

#include <algorithm>
#include <cstdio>
#include <functional>
#include <vector>

namespace {

using app::WindowId;

// Counts paint events, so a repaint measured is a repaint done.
class PaintCounter : public QObject {
public:
    int paints = 0;

protected:
    bool eventFilter(QObject*, QEvent* event) override {
        if (event->type() == QEvent::Paint) ++paints;
        return false;
    }
};

struct Stats {
    double median, p90, min, max;  // microseconds
};

Stats Summarise(std::vector<qint64> ns) {
    std::sort(ns.begin(), ns.end());
    const auto at = [&](double q) {
        return ns[static_cast<std::size_t>(q * static_cast<double>(ns.size() - 1) + 0.5)] / 1000.0;
    };
    return {at(0.5), at(0.9), ns.front() / 1000.0, ns.back() / 1000.0};
}

void Report(const char* action, const char* phase, const std::vector<qint64>& samples) {
    const Stats s = Summarise(samples);
    std::printf("BENCH\t%s\t%s\tn=%zu\tmedian_us=%.1f\tp90_us=%.1f\tmin_us=%.1f\tmax_us=%.1f\n",
                action, phase, samples.size(), s.median, s.p90, s.min, s.max);
    std::fflush(stdout);
}

}  // namespace

class BenchHandlers : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void answer_data();
    void answer();
    void next();
    void wholeWindowRender();
    void wrongAnswerAndNextRound();
    void openQuizScreen();

private:
    enum class Kind { Wrong, Right, Winning };

    // A fresh quiz screen: a new game, sleigh at the start, sounds on. Returns the nanoseconds
    // from the request to the first paint of the new window.
    qint64 NewGame();
    void SetSounds(bool on);
    QAbstractButton* Next() const { return quiz_->findChild<QPushButton*>("cmdNext"); }
    QWidget* Panel(int k) const {
        return quiz_->findChild<QWidget*>(QStringLiteral("lblAns(%1)").arg(k));
    }
    int RightPanel() const { return quiz::QuestionBank::RightColumn(quiz_->QuesNum()); }
    void Answer(bool right) {
        QTest::mouseClick(Panel(right ? RightPanel() : (RightPanel() + 1) % 4), Qt::LeftButton);
    }
    void PressNext() { QTest::mouseClick(Next(), Qt::LeftButton); }
    // The program's event loop runs between a player's clicks: timers fire, deferred deletes
    // happen and the sound server is answered. Answers that ring the bells come at a quick
    // child's pace, so the cues overlap no more than in play; the others come faster.
    void Pause() const { QTest::qWait(soundsOn_ ? 200 : 8); }
    // The repaint that follows a handler: the posted layout and update requests, then a round
    // trip so the X server has the new pixels.
    static void Repaint() {
        QCoreApplication::sendPostedEvents();
        QGuiApplication::sync();
    }
    void Watch(QWidget* window) {
        window->installEventFilter(&paints_);
        for (QWidget* widget : window->findChildren<QWidget*>()) widget->installEventFilter(&paints_);
    }
    // Times one action, then the repaint it causes, and checks something was painted.
    void Time(const std::function<void()>& action, std::vector<qint64>& handler,
              std::vector<qint64>& repainted);

    app::WindowRegistry registry_;
    screens::frmCapitals* quiz_ = nullptr;
    PaintCounter paints_;
    unsigned draws_ = 0;
    int rightAnswers_ = 0;
    bool soundsOn_ = true;
};

void BenchHandlers::initTestCase() {
    // Walks the bank in a fixed order that visits every row, long names included.
    screens::RegisterScreens(registry_, {[this] { return ((draws_++ * 37) % 161 + 0.5) / 161.0; },
                                         sound::PlayCue, sound::PrepareCue});
    // The first quiz screen of a run also starts the sound layer and decodes the map.
    Report("open quiz screen, first of the run", "show+paint", {NewGame()});
}

qint64 BenchHandlers::NewGame() {
    registry_.Unload(WindowId::frmSRight);
    registry_.Unload(WindowId::frmCapitals);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    const int paintsBefore = paints_.paints;
    QElapsedTimer clock;
    clock.start();
    quiz_ = static_cast<screens::frmCapitals*>(registry_.Show(WindowId::frmCapitals));
    Watch(quiz_);
    while (paints_.paints == paintsBefore && clock.elapsed() < 5000) QCoreApplication::processEvents();
    Repaint();
    const qint64 shown = clock.nsecsElapsed();
    [&] { QVERIFY2(paints_.paints > paintsBefore, "the quiz screen was never painted"); }();
    rightAnswers_ = 0;
    soundsOn_ = true;
    return shown;
}

void BenchHandlers::SetSounds(bool on) {
    if (on == soundsOn_) return;
    quiz_->findChild<QAction*>(on ? "mnuSoundsOn" : "mnuSoundsOff")->trigger();
    soundsOn_ = on;
}

void BenchHandlers::Time(const std::function<void()>& action, std::vector<qint64>& handler,
                         std::vector<qint64>& repainted) {
    const int paintsBefore = paints_.paints;
    QElapsedTimer clock;
    clock.start();
    action();
    handler.push_back(clock.nsecsElapsed());
    Repaint();
    repainted.push_back(clock.nsecsElapsed());
    QVERIFY2(paints_.paints > paintsBefore, "the action repainted nothing");
}

void BenchHandlers::answer_data() {
    QTest::addColumn<int>("kind");
    QTest::addColumn<bool>("soundsOn");
    QTest::addColumn<int>("samples");
    QTest::newRow("wrong") << int(Kind::Wrong) << false << 200;
    QTest::newRow("right, bells on") << int(Kind::Right) << true << 60;
    QTest::newRow("right, bells off") << int(Kind::Right) << false << 200;
    QTest::newRow("winning, victory card shown") << int(Kind::Winning) << true << 24;
}

void BenchHandlers::answer() {
    QFETCH(int, kind);
    QFETCH(bool, soundsOn);
    QFETCH(int, samples);
    std::vector<qint64> handler, repainted;
    NewGame();
    SetSounds(soundsOn);
    while (static_cast<int>(handler.size()) < samples) {
        // 23 right answers bring the sleigh to the finish line; the 24th wins.
        if (kind == int(Kind::Right) && rightAnswers_ == 23) {
            NewGame();
            SetSounds(soundsOn);
        }
        if (kind != int(Kind::Winning)) {
            const bool right = kind == int(Kind::Right);
            Time([&] { Answer(right); }, handler, repainted);
            if (right) ++rightAnswers_;
            Pause();
            PressNext();
            Pause();
            continue;
        }
        // The sleigh is brought to the finish line quietly; the winning answer rings.
        SetSounds(false);
        for (; rightAnswers_ < 23; ++rightAnswers_) {
            Answer(true);
            Pause();
            PressNext();
            Pause();
        }
        SetSounds(soundsOn);
        Pause();
        const int paintsBefore = paints_.paints;
        QElapsedTimer clock;
        clock.start();
        Answer(true);
        handler.push_back(clock.nsecsElapsed());
        QWidget* card = registry_.Window(WindowId::frmSRight);
        QVERIFY(card);
        Watch(card);
        // The card is a new window: it paints once the X server has exposed it.
        while (paints_.paints == paintsBefore && clock.elapsed() < 5000)
            QCoreApplication::processEvents();
        Repaint();
        repainted.push_back(clock.nsecsElapsed());
        QVERIFY2(paints_.paints > paintsBefore, "the victory card was never painted");
        Pause();
        NewGame();
    }
    const QByteArray name = QByteArray("answer ") + QTest::currentDataTag();
    Report(name, "handler", handler);
    Report(name, "handler+repaint", repainted);
}

void BenchHandlers::next() {
    std::vector<qint64> handler, repainted;
    NewGame();
    SetSounds(false);
    for (int i = 0; i < 200; ++i) {
        Answer(false);
        Pause();
        Time([&] { PressNext(); }, handler, repainted);
        Pause();
    }
    Report("next", "handler", handler);
    Report("next", "handler+repaint", repainted);
}

void BenchHandlers::wholeWindowRender() {
    // The worst repaint: every pixel of the quiz screen drawn again.
    NewGame();
    QBENCHMARK {
        const QPixmap picture = quiz_->grab();
        Q_UNUSED(picture);
    }
}

void BenchHandlers::wrongAnswerAndNextRound() {
    NewGame();
    QBENCHMARK {
        Answer(false);
        Repaint();
        PressNext();
        Repaint();
    }
}

void BenchHandlers::openQuizScreen() {
    std::vector<qint64> shown;
    for (int i = 0; i < 30; ++i) {
        shown.push_back(NewGame());
        QTest::qWait(20);
    }
    Report("open quiz screen, again", "show+paint", shown);
}

QTEST_MAIN(BenchHandlers)
#include "bench_handlers.moc"
