#include "program.h"

#include "quiz/question_bank.h"
#include "screens/frm_capitals.h"
#include "support/window_description.h"

#include <QAction>
#include <QApplication>
#include <QHash>
#include <QKeySequence>
#include <QLabel>
#include <QMenuBar>
#include <QPointer>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <QWindow>

#include <cmath>
#include <mutex>
#include <unordered_set>

// Qt's table of hooks for debugging tools: slot 3 is called for every QObject made, slot 4 for
// every one destroyed (QHooks::AddQObject, QHooks::RemoveQObject in Qt's private headers).
extern quintptr Q_CORE_EXPORT qtHookData[];

namespace monkey {
namespace {

using app::WindowId;

const QString kBells = QStringLiteral("sound\\sbells.wav");
const QColor kBlue(0, 0, 255);
const QColor kPurple(192, 0, 192);

using test_support::Letter;
using test_support::Notation;

// What choosing each menu item means by the rules.
struct MenuMeaning {
    Win window;
    const char* item;
    Meaning meaning;
};
const MenuMeaning kMenuMeanings[] = {
    {T, "mnuExit", {Event::ExitTitle}},
    {T, "mnuAbout", {Event::Open, A}},
    {Q, "mnuFileExit", {Event::ExitQuiz}},
    {Q, "mnuSoundsOn", {Event::SoundsOn}},
    {Q, "mnuSoundsOff", {Event::SoundsOff}},
    {Q, "mnuInfoAbout", {Event::Open, A}},
};

const MenuMeaning* MeaningOfItem(Win w, const QString& item) {
    for (const MenuMeaning& row : kMenuMeanings)
        if (row.window == w && item == QLatin1String(row.item)) return &row;
    return nullptr;
}

// Where the rules put the sleigh after r right answers, in pixels of the client area.
QPoint SleighAfter(int right) {
    return {static_cast<int>(std::lround((120.0 + 245.0 * right) / 15.0)),
            static_cast<int>(std::lround((1200.0 + 115.0 * right) / 15.0))};
}

// The band rule, written out again so the check does not lean on the engine's copy.
int BandOf(int row) { return row < 41 ? 0 : row < 81 ? 1 : row < 121 ? 2 : 3; }

QString Name(const QPoint& p) { return QStringLiteral("(%1,%2)").arg(p.x()).arg(p.y()); }
QString Name(const QRect& r) {
    return QStringLiteral("%1x%2+%3+%4").arg(r.width()).arg(r.height()).arg(r.x()).arg(r.y());
}

// "\r" for a carriage return, so a key's text can be read in the log.
QString Visible(const QString& text) {
    QString shown = QStringLiteral("\"");
    for (QChar c : text)
        shown += c.unicode() < 0x20 || c.unicode() == 0x7f ? QStringLiteral("\\x%1").arg(c.unicode(), 2, 16, QLatin1Char('0')) : QString(c);
    return shown + u'"';
}

// Every live QObject, for the census. Never destroyed: objects outlive static destruction.
std::mutex& liveLock = *new std::mutex;
std::unordered_set<QObject*>& liveObjects = *new std::unordered_set<QObject*>;
using ObjectHook = void (*)(QObject*);
ObjectHook chainedAdd = nullptr;
ObjectHook chainedRemove = nullptr;
void Added(QObject* object) {
    {
        const std::lock_guard<std::mutex> hold(liveLock);
        liveObjects.insert(object);
    }
    if (chainedAdd) chainedAdd(object);
}
void Removed(QObject* object) {
    {
        const std::lock_guard<std::mutex> hold(liveLock);
        liveObjects.erase(object);
    }
    if (chainedRemove) chainedRemove(object);
}

}  // namespace

void Model::Apply(const Meaning& meaning) {
    switch (meaning.event) {
    case Event::Nothing:
        break;
    case Event::StartGame:
        loaded[T] = false;
        loaded[Q] = true;
        right = 0;
        answered = false;
        nextShown = false;
        soundsOn = true;
        break;
    case Event::Home:
        loaded[Q] = false;
        loaded[T] = true;
        break;
    case Event::Answer:
        answered = true;
        nextShown = true;
        if (meaning.right) {
            ++right;
            if (soundsOn) ++bells;
            if (right == 24) {  // the sleigh's Left passes 5860 twips
                loaded[Q] = false;
                loaded[V] = true;
            }
        }
        break;
    case Event::Next:
        answered = false;
        break;
    case Event::ExitTitle:
        loaded[T] = false;
        break;
    case Event::ExitQuiz:
        loaded = {};
        ended = true;
        break;
    case Event::Open:
        loaded[meaning.window] = true;
        break;
    case Event::SoundsOn:
        soundsOn = true;
        break;
    case Event::SoundsOff:
        soundsOn = false;
        break;
    case Event::Close:
        loaded[meaning.window] = false;
        break;
    case Event::Timer:
        loaded[V] = false;
        loaded[T] = true;
        break;
    }
    if (loaded == test_support::PerWindow<bool>{}) ended = true;  // the last-window rule
}

QString Model::Loaded() const {
    test_support::PerWindow<int> counts;
    for (const screens::WindowDeclaration& w : screens::kAllWindows) counts[w.id] = loaded[w.id] ? 1 : 0;
    return Notation(counts);
}

QString CheckMenuMeanings() {
    QStringList problems;
    for (const screens::WindowDeclaration& w : screens::kAllWindows) {
        const test_support::DescribedWindow& described = test_support::Described(w.id);
        for (const test_support::DescribedMenu& menu : described.menus)
            for (const test_support::DescribedItem& item : menu.items)
                if (!MeaningOfItem(w.id, item.name))
                    problems << QStringLiteral("menu item %1 %2 has no meaning in the rules: give it a row in "
                                               "kMenuMeanings (tests/monkey/program.cpp)")
                                    .arg(Letter(w.id), item.name);
    }
    for (const MenuMeaning& row : kMenuMeanings)
        if (!test_support::Described(row.window).Item(QLatin1String(row.item)))
            problems << QStringLiteral("kMenuMeanings names menu item %1 %2, which the windows do not have: %3")
                            .arg(Letter(row.window), QLatin1String(row.item),
                                 test_support::Described(row.window).MenuOutline());
    return problems.join(QStringLiteral("; "));
}

QString Tally::Describe() const {
    QStringList events;
    for (int e = 0; e < kEventCount; ++e)
        events << QStringLiteral("%1 %2").arg(QLatin1String(EventName(static_cast<Event>(e)))).arg(byEvent[e]);
    return QStringLiteral("%1 inputs, %2 runs, %3 games, %4 answers (%5 right), %6 wins, "
                          "%7 victory timers fired by themselves; by event: %8")
        .arg(steps).arg(runs).arg(games).arg(answers).arg(rightAnswers).arg(wins)
        .arg(realTimerFirings).arg(events.join(QStringLiteral(", ")));
}

void StartCensus() {
    static const bool installed = [] {
        if (qtHookData[1] < 5) qFatal("Qt's hook table has no QObject hooks");
        chainedAdd = reinterpret_cast<ObjectHook>(qtHookData[3]);
        chainedRemove = reinterpret_cast<ObjectHook>(qtHookData[4]);
        qtHookData[3] = reinterpret_cast<quintptr>(&Added);
        qtHookData[4] = reinterpret_cast<quintptr>(&Removed);
        return true;
    }();
    Q_UNUSED(installed);
}

Census LiveQObjects() {
    Census census;
    const std::lock_guard<std::mutex> hold(liveLock);
    for (QObject* object : liveObjects) {
        // Qt's pooled threads (for image conversions) come and go as they like, and so do
        // single-shot timers waiting to fire; neither is the program's.
        if (object->thread() != qApp->thread()) continue;
        const QByteArray kind = object->metaObject()->className();
        if (kind == "QThreadPoolThread" || kind == "QSingleShotTimer") continue;
        ++census[kind];
    }
    return census;
}

QString Growth(const Census& before, const Census& after) {
    QStringList changes;
    Census all = before;
    all.insert(after.begin(), after.end());
    for (const auto& [kind, count] : all) {
        const int was = before.count(kind) ? before.at(kind) : 0;
        const int is = after.count(kind) ? after.at(kind) : 0;
        if (was != is) changes << QStringLiteral("%1 %2 -> %3").arg(QString::fromLatin1(kind)).arg(was).arg(is);
    }
    return changes.join(QStringLiteral(", "));
}

Program::Program() {
    QApplication::setQuitOnLastWindowClosed(false);  // as main() does: the registry decides
    clock_.start();
    NewRun();
}

Program::~Program() {
    program_.reset();
    Settle();
}

void Program::NewRun() {
    program_.reset();
    cues_ = 0;
    model_ = Model{};
    ++tally_.runs;
    program_ = std::make_unique<test_support::ProgramUnderTest>(
        [this] { return Uniform(); },
        [this](const QString& path) {
            ++cues_;
            if (path != kBells) wrongCues_ << path;
        });
}

app::WindowRegistry& Program::Registry() const { return program_->Registry(); }

double Program::Uniform() { return std::ldexp(static_cast<double>(draws_() >> 11), -53); }

QWidget* Program::Window(Win w) const { return Registry().Window(w); }

int Program::RightPanel() const {
    auto* quiz = static_cast<screens::frmCapitals*>(Window(Q));
    return quiz ? BandOf(quiz->QuesNum()) : -1;
}

Meaning Program::MeaningOfClick(Win w, QPoint at, Qt::MouseButton button) const {
    if (button != Qt::LeftButton || w != Q) return {};
    const QWidget* hit = Window(w)->childAt(at);
    const QString name = hit ? hit->objectName() : QString();
    if (name.startsWith(QLatin1String("lblAns("))) {
        if (model_.answered) return {};  // disabled panels raise no click
        return {Event::Answer, Q, name.at(7).digitValue() == RightPanel()};
    }
    if (name == QLatin1String("cmdNext")) return model_.answered ? Meaning{Event::Next} : Meaning{};
    if (name == QLatin1String("cmdHome")) return {Event::Home};
    return {};
}

Input Program::Click(Win w, QPoint at, Qt::MouseButton button) const {
    QWidget* window = Window(w);
    const QWidget* hit = window->childAt(at);
    const QString on = hit ? hit->objectName().isEmpty() ? QString::fromLatin1(hit->metaObject()->className())
                                                         : hit->objectName()
                           : QStringLiteral("the frame");
    static const QHash<int, QString> kButtons{{Qt::LeftButton, QStringLiteral("left")},
                                              {Qt::RightButton, QStringLiteral("right")},
                                              {Qt::MiddleButton, QStringLiteral("middle")}};
    return {QStringLiteral("%1 click on %2 at %3 (%4)")
                .arg(kButtons.value(button), Letter(w), Name(at), on),
            MeaningOfClick(w, at, button), [window = QPointer<QWidget>(window), at, button] {
                window->activateWindow();  // as a window manager does when the player clicks
                QTest::mouseClick(window->windowHandle(), button, {}, at);
            }};
}

Input Program::ClickControl(Win w, const QString& name) const {
    QWidget* window = Window(w);
    const QWidget* control = window->findChild<QWidget*>(name);
    if (!control) qFatal("%s has no control %s", qPrintable(Letter(w)), qPrintable(name));
    return Click(w, control->mapTo(window, control->rect().center()));
}

Input Program::Key(Qt::Key key, const QString& text, Qt::KeyboardModifiers modifiers,
                   bool typesCharacter) const {
    QWindow* target = QGuiApplication::focusWindow();
    std::optional<Win> into;
    for (const screens::WindowDeclaration& w : screens::kAllWindows)
        if (Window(w.id) && Window(w.id)->windowHandle() == target) into = w.id;
    const QString described = QStringLiteral("key %1 %2 into %3")
                                  .arg(QKeySequence(key | modifiers).toString(),
                                       Visible(text),
                                       into ? Letter(*into) : QStringLiteral("no window"));
    if (!into) return {described, {}, [] {}};

    Meaning meaning;
    if (into == T && typesCharacter) meaning = {Event::StartGame};
    if (into == Q && (key == Qt::Key_Return || key == Qt::Key_Enter || key == Qt::Key_Space)) {
        // Enter and Space press the button that holds the focus.
        const QString focus = Window(Q)->focusWidget() ? Window(Q)->focusWidget()->objectName() : QString();
        if (focus == QLatin1String("cmdHome")) meaning = {Event::Home};
        if (focus == QLatin1String("cmdNext") && model_.answered) meaning = {Event::Next};
    }
    const auto perform = [window = QPointer<QWindow>(target), key, text, modifiers] {
        test_support::TypeKey(window, key, text, modifiers);
    };
    // After Alt alone the menu bar takes the keys: it opens menus on some, and passes the
    // rest on to the window.
    if (QWidget::keyboardGrabber() || qobject_cast<QMenuBar*>(QApplication::focusWidget())) return {described + QStringLiteral(" (the menu bar has the keys)"), {}, perform, meaning};
    return {described, meaning, perform};
}

Input Program::Trigger(Win w, QAction* action) const {
    const QString name = action->objectName();
    // A menu's own title means nothing.
    const MenuMeaning* row = action->isEnabled() ? MeaningOfItem(w, name) : nullptr;
    const Meaning meaning = row ? row->meaning : Meaning{};
    const QString label = name.isEmpty() ? QStringLiteral("\"%1\"").arg(action->text()) : name;
    return {QStringLiteral("menu %1 %2%3").arg(Letter(w)).arg(label)
                .arg(action->isEnabled() ? QString() : QStringLiteral(" (disabled, not chosen)")),
            meaning, [action = QPointer<QAction>(action)] {
                // A player can only choose an item that is enabled.
                if (action && action->isEnabled()) action->trigger();
            }};
}

Input Program::Trigger(Win w, const QString& action) const {
    QAction* item = Window(w)->findChild<QAction*>(action);
    if (!item) qFatal("%s has no menu item %s", qPrintable(Letter(w)), qPrintable(action));
    return Trigger(w, item);
}

Input Program::Close(Win w) const {
    return {QStringLiteral("close %1 through its frame").arg(Letter(w)),
            {Event::Close, w}, [window = QPointer<QWidget>(Window(w))] { window->close(); }};
}

Input Program::Resize(Win w, QSize size) const {
    return {QStringLiteral("resize %1 to %2x%3").arg(Letter(w)).arg(size.width()).arg(size.height()),
            {}, [window = QPointer<QWidget>(Window(w)), size] { window->resize(size); }};
}

Input Program::FireTimer() const {
    auto* timer = Window(V)->findChild<QTimer*>(QStringLiteral("Timer1"));
    if (!timer) qFatal("the victory card has no Timer1");
    return {QStringLiteral("Timer1 fires"), {Event::Timer}, [timer = QPointer<QTimer>(timer)] {
                QMetaObject::invokeMethod(timer, "timeout");
            }};
}

QString Program::Do(const Input& input) {
    const Model before = model_;
    const qint64 started = clock_.elapsed();

    // A click on the menu bar opens a menu, and the menu bar's >> button of a narrow window
    // opens one and waits in it; the player closes them again.
    const auto closeMenus = [] {
        while (QWidget* popup = QApplication::activePopupWidget()) popup->close();
    };
    QTimer::singleShot(0, qApp, closeMenus);
    input.perform();
    closeMenus();
    Settle();

    // The card's own timer fires once the card has stood its 2.5 seconds; a slow step may
    // see that happen.
    const bool timerFired = before.loaded[V] && !Registry().IsLoaded(WindowId::frmSRight) &&
                            Registry().IsLoaded(WindowId::frmHome) &&
                            clock_.elapsed() - victoryStepStarted_ >= 2500;
    const auto outcome = [&](const Meaning& meaning) {
        Model expected = before;
        expected.Apply(meaning);
        if (timerFired && expected.loaded[V]) expected.Apply({Event::Timer});
        return expected;
    };
    Meaning meaning = input.meaning;
    Model expected = outcome(meaning);
    QString problem = Check(expected);
    if (!problem.isEmpty() && input.otherwise && Check(outcome(*input.otherwise)).isEmpty()) {
        meaning = *input.otherwise;
        expected = outcome(meaning);
        problem.clear();
    }

    ++tally_.steps;
    ++tally_.byEvent[static_cast<int>(meaning.event)];
    if (meaning.event == Event::StartGame) ++tally_.games;
    if (meaning.event == Event::Answer) {
        ++tally_.answers;
        if (meaning.right) ++tally_.rightAnswers;
    }
    Model untimed = before;
    untimed.Apply(meaning);
    if (timerFired && untimed.loaded[V]) ++tally_.realTimerFirings;
    for (const screens::WindowDeclaration& w : screens::kAllWindows)
        if (expected.loaded[w.id]) ++tally_.stepsShown[w.id];
    if (!before.loaded[V] && expected.loaded[V]) {
        victoryStepStarted_ = started;
        ++tally_.wins;
    }

    model_ = expected;
    if (!problem.isEmpty()) return problem;
    if (model_.ended) {
        NewRun();
        problem = Check(model_);
        if (!problem.isEmpty()) return QStringLiteral("in a new run: ") + problem;
    }
    return {};
}

QString Program::Check(const Model& m) const {
    QStringList problems;

    // Which windows are alive, deferred deletes done: each class at most once, and exactly
    // the windows the rules say are loaded; a window built ahead for its next opening is
    // none of them until it opens.
    test_support::PerWindow<int> alive;
    for (QWidget* widget : QApplication::topLevelWidgets()) {
        const std::optional<Win> c = test_support::KindOf(widget);
        if (!c || widget == Registry().BuiltAhead(*c)) continue;
        ++alive[*c];
        if (!widget->isVisible()) problems << QStringLiteral("a hidden %1 is still alive").arg(Letter(*c));
    }
    for (const screens::WindowDeclaration& w : screens::kAllWindows)
        if (alive[w.id] > 1)
            problems << QStringLiteral("%1 windows of kind %2 alive").arg(alive[w.id]).arg(Letter(w.id));
    if (alive[T] + alive[Q] + alive[V] > 1)
        problems << QStringLiteral("T, Q and V stand together: %1").arg(Notation(alive));
    if (Notation(alive) != m.Loaded())
        problems << QStringLiteral("windows alive: \"%1\", the rules say \"%2\"").arg(Notation(alive), m.Loaded());
    test_support::PerWindow<int> registered;
    for (const screens::WindowDeclaration& w : screens::kAllWindows)
        registered[w.id] = Registry().IsLoaded(w.id) ? 1 : 0;
    if (Notation(registered) != m.Loaded())
        problems << QStringLiteral("the registry has \"%1\" loaded, the rules say \"%2\"").arg(Notation(registered), m.Loaded());

    if (Registry().HasEnded() != m.ended)
        problems << (m.ended ? QStringLiteral("the program should have ended")
                             : QStringLiteral("the program ended where the rules go on"));
    if (program_->EndedSignals() != (m.ended ? 1 : 0))
        problems << QStringLiteral("Ended was signalled %1 times").arg(program_->EndedSignals());

    if (cues_ != m.bells) problems << QStringLiteral("the bells rang %1 times, the rules say %2").arg(cues_).arg(m.bells);
    if (!wrongCues_.isEmpty()) problems << QStringLiteral("bells from %1").arg(wrongCues_.join(u' '));

    auto* quiz = static_cast<screens::frmCapitals*>(Window(Q));
    if (m.loaded[Q] && quiz) {
        const int row = quiz->QuesNum();
        if (row < 0 || row >= quiz::QuestionBank::RowCount) {
            problems << QStringLiteral("QuesNum is %1").arg(row);
            return problems.join(QStringLiteral("; "));
        }
        const auto text = [quiz](const char* name) {
            const auto* label = quiz->findChild<QLabel*>(QString::fromLatin1(name));
            return label ? label->text() : QStringLiteral("<no %1>").arg(name);
        };
        const QString country = QString::fromLatin1(quiz::QuestionBank::Country(static_cast<quiz::Row>(row)));
        if (text("lblQues") != country)
            problems << QStringLiteral("lblQues shows \"%1\" for row %2").arg(text("lblQues")).arg(row);

        int purple = -1, purples = 0;
        for (int k = 0; k < quiz::QuestionBank::AnswerCount; ++k) {
            const auto* panel = quiz->findChild<QLabel*>(QStringLiteral("lblAns(%1)").arg(k));
            if (!panel) {
                problems << QStringLiteral("no lblAns(%1)").arg(k);
                continue;
            }
            const QString answer = QString::fromLatin1(quiz::QuestionBank::Answer(static_cast<quiz::Row>(row), k));
            if (panel->text() != answer)
                problems << QStringLiteral("lblAns(%1) shows \"%2\" for row %3").arg(k).arg(panel->text()).arg(row);
            if (panel->isEnabled() == m.answered)
                problems << QStringLiteral("lblAns(%1) %2").arg(k).arg(m.answered ? "enabled after the answer"
                                                                                  : "disabled before an answer");
            const QPalette::ColorGroup group = !panel->isEnabled()       ? QPalette::Disabled
                                               : panel->isActiveWindow() ? QPalette::Active
                                                                         : QPalette::Inactive;
            const QColor colour = panel->palette().color(group, QPalette::Window);
            if (colour == kPurple) {
                purple = k;
                ++purples;
            } else if (colour != kBlue) {
                problems << QStringLiteral("lblAns(%1) is %2").arg(k).arg(colour.name());
            }
            const QRect design(440, 24 + 40 * k, 145, 25);
            if (panel->geometry() != design)
                problems << QStringLiteral("lblAns(%1) at %2").arg(k).arg(Name(panel->geometry()));
        }
        if (m.answered && (purples != 1 || purple != BandOf(row)))
            problems << QStringLiteral("after an answer to row %1: %2 purple panels, lblAns(%3) among them")
                            .arg(row).arg(purples).arg(purple);
        if (!m.answered && purples != 0)
            problems << QStringLiteral("lblAns(%1) purple while asking").arg(purple);

        const auto* next = quiz->findChild<QPushButton*>(QStringLiteral("cmdNext"));
        const auto* home = quiz->findChild<QPushButton*>(QStringLiteral("cmdHome"));
        if (!next || !home) {
            problems << QStringLiteral("a button is missing");
        } else {
            if (next->isVisible() != m.nextShown)
                problems << QStringLiteral("Next %1").arg(m.nextShown ? "hidden" : "shown");
            if (next->isEnabled() != m.answered)
                problems << QStringLiteral("Next %1").arg(m.answered ? "disabled" : "enabled");
            if (next->geometry() != QRect(488, 200, 81, 33))
                problems << QStringLiteral("cmdNext at %1").arg(Name(next->geometry()));
            if (home->geometry() != QRect(24, 368, 65, 25))
                problems << QStringLiteral("cmdHome at %1").arg(Name(home->geometry()));
        }

        const auto* sleigh = quiz->findChild<QWidget*>(QStringLiteral("imgBus"));
        if (!sleigh || sleigh->pos() != SleighAfter(m.right))
            problems << QStringLiteral("the sleigh at %1 after %2 right answers, the rules say %3")
                            .arg(sleigh ? Name(sleigh->pos()) : QStringLiteral("nowhere"))
                            .arg(m.right).arg(Name(SleighAfter(m.right)));

        const auto* on = quiz->findChild<QAction*>(QStringLiteral("mnuSoundsOn"));
        const auto* off = quiz->findChild<QAction*>(QStringLiteral("mnuSoundsOff"));
        if (!on || !off || off->isEnabled() != m.soundsOn || on->isEnabled() == m.soundsOn)
            problems << QStringLiteral("the Sounds menu does not say sounds %1").arg(m.soundsOn ? "on" : "off");
    }
    return problems.join(QStringLiteral("; "));
}

}  // namespace monkey
