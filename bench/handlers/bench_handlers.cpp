// How long the quiz screen takes to handle a click and show its result, measured in process
// on a real X server. Each action is timed on its own, many times, because an answer changes
// the state the next answer starts from; its test function's rows report what those samples
// show ("handler", "repainted", "repainted p90", "repainted max": the median of the handler
// alone, and of the handler with the repaint it causes, ...) as benchmark results, which
// bench/run reads from QtTest's CSV output (-o FILE,csv).
#include "app/window_registry.h"
#include "quiz/question_bank.h"
#include "screens/frm_capitals.h"
#include "screens/register_screens.h"
#include "sound/play_cue.h"
#include "speech/voice.h"

#include <QAction>
#include <QElapsedTimer>
#include <QGuiApplication>
#include <QPushButton>
#include <QTest>

#include <algorithm>
#include <functional>
#include <cstdio>
#include <map>
#include <memory>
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

// One action's samples in nanoseconds: the handler alone, and with the repaint that follows.
struct Samples {
    std::vector<qint64> handler, repainted;
};

// The q-quantile of samples, nearest rank.
double Quantile(std::vector<qint64> ns, double q) {
    std::sort(ns.begin(), ns.end());
    const auto rank = static_cast<std::size_t>(q * static_cast<double>(ns.size() - 1) + 0.5);
    return static_cast<double>(ns[rank]);
}

// The rows of a test function that reports samples.
void StatisticRows() {
    QTest::addColumn<bool>("withRepaint");
    QTest::addColumn<double>("quantile");
    QTest::newRow("handler") << false << 0.5;
    QTest::newRow("repainted") << true << 0.5;
    QTest::newRow("repainted p90") << true << 0.9;
    QTest::newRow("repainted max") << true << 1.0;
}

}  // namespace

class BenchHandlers : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void answerWrong_data() { StatisticRows(); }
    void answerWrong();
    void answerRightBellsOn_data() { StatisticRows(); }
    void answerRightBellsOn();
    void answerRightBellsOff_data() { StatisticRows(); }
    void answerRightBellsOff();
    void answerWinning_data() { StatisticRows(); }
    void answerWinning();
    void next_data() { StatisticRows(); }
    void next();
    void openQuizScreenFirst_data() { StatisticRows(); }
    void openQuizScreenFirst();
    void openQuizScreenAgain_data() { StatisticRows(); }
    void openQuizScreenAgain();
    void wholeWindowRender();
    void wrongAnswerAndNextRound();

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
        const int wrong = (RightPanel() + 1) % quiz::QuestionBank::AnswerCount;
        QTest::mouseClick(Panel(right ? RightPanel() : wrong), Qt::LeftButton);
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
    void Time(const std::function<void()>& action, Samples& samples);
    Samples Answers(Kind kind, bool soundsOn, int count);
    // The current row's figure of the samples the test function takes on its first row.
    void Report(const std::function<Samples()>& take);

    std::unique_ptr<speech::Voice> voice_;
    app::WindowRegistry registry_;
    screens::frmCapitals* quiz_ = nullptr;
    PaintCounter paints_;
    unsigned draws_ = 0;
    int rightAnswers_ = 0;
    bool soundsOn_ = true;
    std::map<QByteArray, Samples> taken_;  // by test function
};

void BenchHandlers::initTestCase() {
    // Walks the bank in a fixed order that visits every row, long names included.
    constexpr int rows = quiz::QuestionBank::RowCount;
    app::Services services{[this] { return ((draws_++ * 37) % rows + 0.5) / rows; },
                               sound::PlayCue, sound::PrepareCue};
    // GLOBETREK_BENCH_VOICE=1: the same clicks with the read-aloud voice on, as --read-aloud
    // sets it up (bench/read-aloud-cost runs both).
    if (qEnvironmentVariableIntValue("GLOBETREK_BENCH_VOICE") == 1) {
        voice_ = std::make_unique<speech::Voice>(
            [](const QString& line) { std::fprintf(stderr, "voice: %s\n", qPrintable(line)); });
        services.say = [this](const QString& words, std::chrono::milliseconds after) {
            voice_->Say(words, after);
        };
        services.hush = [this] { voice_->Hush(); };
        services.remark = [this](const QString& words) { voice_->Remark(words); };
    }
    screens::RegisterScreens(registry_, services);
    // The first quiz screen of a run also starts the sound layer and decodes the map.
    const qint64 first = NewGame();
    taken_["openQuizScreenFirst"] = {{first}, {first}};
}

void BenchHandlers::Report(const std::function<Samples()>& take) {
    QFETCH(bool, withRepaint);
    QFETCH(double, quantile);
    const QByteArray function = QTest::currentTestFunction();
    if (!taken_.contains(function)) taken_[function] = take();
    const Samples& samples = taken_[function];
    QTest::setBenchmarkResult(Quantile(withRepaint ? samples.repainted : samples.handler, quantile),
                              QTest::WalltimeNanoseconds);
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

void BenchHandlers::Time(const std::function<void()>& action, Samples& samples) {
    const int paintsBefore = paints_.paints;
    QElapsedTimer clock;
    clock.start();
    action();
    samples.handler.push_back(clock.nsecsElapsed());
    Repaint();
    samples.repainted.push_back(clock.nsecsElapsed());
    QVERIFY2(paints_.paints > paintsBefore, "the action repainted nothing");
}

void BenchHandlers::answerWrong() {
    Report([this] { return Answers(Kind::Wrong, false, 200); });
}

void BenchHandlers::answerRightBellsOn() {
    Report([this] { return Answers(Kind::Right, true, 60); });
}

void BenchHandlers::answerRightBellsOff() {
    Report([this] { return Answers(Kind::Right, false, 200); });
}

void BenchHandlers::answerWinning() {
    Report([this] { return Answers(Kind::Winning, true, 24); });
}

Samples BenchHandlers::Answers(Kind kind, bool soundsOn, int count) {
    Samples samples;
    NewGame();
    SetSounds(soundsOn);
    while (static_cast<int>(samples.handler.size()) < count) {
        // 23 right answers bring the sleigh to the finish line; the 24th wins.
        if (kind == Kind::Right && rightAnswers_ == quiz::kRightAnswersToWin - 1) {
            NewGame();
            SetSounds(soundsOn);
        }
        if (kind != Kind::Winning) {
            const bool right = kind == Kind::Right;
            Time([&] { Answer(right); }, samples);
            if (right) ++rightAnswers_;
            Pause();
            PressNext();
            Pause();
            continue;
        }
        // The sleigh is brought to the finish line quietly; the winning answer rings.
        SetSounds(false);
        for (; rightAnswers_ < quiz::kRightAnswersToWin - 1; ++rightAnswers_) {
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
        samples.handler.push_back(clock.nsecsElapsed());
        QWidget* card = registry_.Window(WindowId::frmSRight);
        if (!card) qFatal("the winning answer showed no victory card");
        Watch(card);
        // The card is a new window: it paints once the X server has exposed it.
        while (paints_.paints == paintsBefore && clock.elapsed() < 5000)
            QCoreApplication::processEvents();
        Repaint();
        samples.repainted.push_back(clock.nsecsElapsed());
        if (paints_.paints == paintsBefore) qFatal("the victory card was never painted");
        Pause();
        NewGame();
    }
    return samples;
}

void BenchHandlers::next() {
    Report([this] {
        Samples samples;
        NewGame();
        SetSounds(false);
        for (int i = 0; i < 200; ++i) {
            Answer(false);
            Pause();
            Time([&] { PressNext(); }, samples);
            Pause();
        }
        return samples;
    });
}

void BenchHandlers::openQuizScreenFirst() {
    Report([]() -> Samples { qFatal("initTestCase opens the first quiz screen"); });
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

void BenchHandlers::openQuizScreenAgain() {
    Report([this] {
        Samples samples;
        for (int i = 0; i < 30; ++i) {
            const qint64 shown = NewGame();
            samples.handler.push_back(shown);
            samples.repainted.push_back(shown);
            QTest::qWait(20);
        }
        return samples;
    });
}

QTEST_MAIN(BenchHandlers)
#include "bench_handlers.moc"
