#include "screens_fixture.h"

#include "quiz/question_bank.h"
#include "quiz/rule_of_play.h"
#include "support/play_notation.h"
#include "support/window_description.h"

#include <QApplication>
#include <QLabel>
#include <QTest>
#include <QTimer>

#include <algorithm>

namespace screens_test {

Screens::Screens(bool readAloud)
    : program_(
          [this] { return Uniform(); }, [this](const QString& path) { RecordCue(path); },
          readAloud ? std::function<void(const QString&, std::chrono::milliseconds)>(
                          [this](const QString& words, std::chrono::milliseconds after) {
                              spoken_ << (after.count() == 0  ? "say: "
                                          : after.count() < 500 ? "say after a moment: "
                                                                : "say after the bells: ") +
                                             words;
                          })
                    : nullptr,
          // Qt offers an input to each widget on its way, and each cuts: one cut is told once.
          readAloud ? std::function<void()>([this] {
              if (spoken_.isEmpty() || spoken_.back() != QLatin1String("hush")) spoken_ << QStringLiteral("hush");
          })
                    : nullptr,
          readAloud ? std::function<void(const QString&)>([this](const QString& words) { spoken_ << "remark: " + words; })
                    : nullptr) {}

Screens::~Screens() = default;

double Screens::Uniform() {
    int row = 0;
    if (!rows_.empty()) {
        row = rows_.front();
        rows_.pop_front();
    }
    return (row + 0.5) / quiz::QuestionBank::RowCount;  // the middle of the row's slice of [0, 1)
}

void Screens::RecordCue(const QString& path) {
    const QWidget* quiz = Registry().Window(WindowId::frmCapitals);
    const QWidget* sleigh = quiz ? quiz->findChild<QWidget*>(QStringLiteral("imgBus")) : nullptr;
    cues_.push_back({path, sleigh ? sleigh->pos() : QPoint(-1, -1),
                     Registry().IsLoaded(WindowId::frmSRight)});
}

QWidget* Screens::Window(WindowId id) const {
    QWidget* window = Registry().Window(id);
    if (!window) qFatal("window %s is not loaded", qPrintable(test_support::Letter(id)));
    return window;
}

QWidget* Screens::Control(WindowId id, const char* name) const {
    auto* control = Window(id)->findChild<QWidget*>(QString::fromLatin1(name));
    if (!control) qFatal("window %s has no control %s", qPrintable(test_support::Letter(id)), name);
    return control;
}

QAction* Screens::Action(WindowId id, const char* name) const {
    auto* action = Window(id)->findChild<QAction*>(QString::fromLatin1(name));
    if (!action) qFatal("window %s has no menu item %s; its menus: %s", qPrintable(test_support::Letter(id)), name,
                        qPrintable(test_support::Described(id).MenuOutline()));
    return action;
}

QLabel* Screens::Panel(int k) const {
    const QByteArray name = QStringLiteral("lblAns(%1)").arg(k).toLatin1();
    auto* panel = qobject_cast<QLabel*>(Control(WindowId::frmCapitals, name.constData()));
    if (!panel) qFatal("%s is not a label", name.constData());
    return panel;
}

// Input aimed at a window or control that is not there fails the test but lets the run go
// on, so one broken transition does not hide the results of the rows after it.
QWidget* Screens::Target(WindowId id, const char* control) const {
    QWidget* window = Registry().Window(id);
    QWidget* target = window && control ? window->findChild<QWidget*>(QString::fromLatin1(control)) : window;
    if (!target) {
        const QByteArray what = QStringLiteral("no %1 on window %2 to send input to")
                                    .arg(QString::fromLatin1(control ? control : "window"), test_support::Letter(id))
                                    .toLatin1();
        QTest::qFail(what.constData(), __FILE__, __LINE__);
    }
    return target;
}

void Screens::Click(WindowId id, const char* control) {
    if (QWidget* target = Target(id, control)) QTest::mouseClick(target, Qt::LeftButton);
}

void Screens::Key(WindowId id, Qt::Key key, const QString& text, Qt::KeyboardModifiers modifiers) {
    // Through the window system's entry point, so the key reaches whatever has the focus in
    // that window, as a key typed by the player does.
    if (QWidget* window = Target(id, nullptr))
        test_support::TypeKey(window->windowHandle(), key, text, modifiers);
}

void Screens::Trigger(WindowId id, const char* action) {
    QWidget* window = Target(id, nullptr);
    QAction* item = window ? window->findChild<QAction*>(QString::fromLatin1(action)) : nullptr;
    if (item) {
        item->trigger();
    } else if (window) {
        const QByteArray what = QStringLiteral("no menu item %1 on window %2; its menus: %3")
                                    .arg(QLatin1String(action), test_support::Letter(id),
                                         test_support::Described(id).MenuOutline())
                                    .toLatin1();
        QTest::qFail(what.constData(), __FILE__, __LINE__);
    }
}

void Screens::CloseByFrame(WindowId id) {
    if (QWidget* window = Target(id, nullptr)) window->close();
}

void Screens::FireVictoryTimer() {
    QWidget* card = Target(WindowId::frmSRight, nullptr);
    auto* timer = card ? card->findChild<QTimer*>(QStringLiteral("Timer1")) : nullptr;
    if (!timer || !QMetaObject::invokeMethod(timer, "timeout"))
        QTest::qFail("the victory card's Timer1 did not fire", __FILE__, __LINE__);
}

void Screens::Settle() { test_support::Settle(); }

void Screens::StartGame() {
    Key(WindowId::frmHome, Qt::Key_Return, QStringLiteral("\r"));
    Settle();
}

void Screens::WinGame() {
    rows_.clear();  // every question is row 0, answered by panel 0
    for (int right = 0; right < quiz::kRightAnswersToWin; ++right) {
        Click(WindowId::frmCapitals, "lblAns(0)");
        if (!Registry().IsLoaded(WindowId::frmCapitals)) break;
        Click(WindowId::frmCapitals, "cmdNext");
    }
    Settle();
}

void Screens::Reach(const QString& state) {
    // The cards first, each from the title's menu item that shows it (in the description of
    // the windows); then, for cards alone, the title closed through its frame; then the game,
    // and its victory.
    bool screen = false;
    for (const QString& letter : state.split(u'+', Qt::SkipEmptyParts)) {
        const WindowId id = test_support::WindowOfLetter(letter.at(0));
        if (id == WindowId::frmHome || id == WindowId::frmCapitals || id == WindowId::frmSRight) {
            screen = true;
            continue;
        }
        const std::optional<QString> item = test_support::ItemShowing(WindowId::frmHome, id);
        if (!item)
            qFatal("Reach(\"%s\"): no menu item of the title screen shows window %s; its menus: %s",
                   qPrintable(state), qPrintable(letter),
                   qPrintable(test_support::Described(WindowId::frmHome).MenuOutline()));
        Trigger(WindowId::frmHome, qPrintable(*item));
        Settle();
    }
    if (!screen) {
        CloseByFrame(WindowId::frmHome);
        Settle();
    }
    if (state.startsWith(u'Q') || state.startsWith(u'V')) StartGame();
    if (state.startsWith(u'V')) WinGame();
    // A state this does not know how to reach stops the run rather than test another one.
    if (Loaded() != state)
        qFatal("Reach(\"%s\") does not know that state: it reached \"%s\"", qPrintable(state),
               qPrintable(Loaded()));
}

void Screens::Play(std::string_view script) {
    // Every question is row 0 unless drawn otherwise: panel 0 right, panel 1 wrong.
    using test_support::Step;
    for (Step step : test_support::Steps(script)) {
        switch (step) {
        case Step::Right: Click(WindowId::frmCapitals, "lblAns(0)"); break;
        case Step::Wrong: Click(WindowId::frmCapitals, "lblAns(1)"); break;
        case Step::Next: Click(WindowId::frmCapitals, "cmdNext"); break;
        case Step::SoundsOff: Trigger(WindowId::frmCapitals, "mnuSoundsOff"); break;
        case Step::SoundsOn: Trigger(WindowId::frmCapitals, "mnuSoundsOn"); break;
        case Step::Home:
            Click(WindowId::frmCapitals, "cmdHome");
            Settle();
            StartGame();
            break;
        }
    }
}

QString Screens::Loaded() const {
    test_support::PerWindow<int> counts;
    for (QWidget* widget : QApplication::topLevelWidgets()) {
        const std::optional<WindowId> kind = test_support::KindOf(widget);
        if (widget->isVisible() && kind) ++counts[*kind];
    }
    return test_support::Notation(counts);
}

QString Screens::RegistryLoaded() const {
    test_support::PerWindow<int> counts;
    for (const screens::WindowDeclaration& window : screens::kAllWindows)
        counts[window.id] = Registry().IsLoaded(window.id) ? 1 : 0;
    return test_support::Notation(counts);
}

QPoint Screens::SleighAt() const { return Control(WindowId::frmCapitals, "imgBus")->pos(); }

void RequireRowForEachWindow(std::initializer_list<WindowId> rows,
                             std::initializer_list<WindowId> spared) {
    for (const screens::WindowDeclaration& window : screens::kAllWindows) {
        const auto in = [&window](std::initializer_list<WindowId> ids) {
            return std::find(ids.begin(), ids.end(), window.id) != ids.end();
        };
        if (in(rows) || in(spared)) continue;
        const QByteArray message = "no row for window " + QByteArray(1, window.letter) +
                                   " of screens/windows.h: give it one";
        QTest::qFail(message.constData(), __FILE__, __LINE__);
    }
}

}  // namespace screens_test
