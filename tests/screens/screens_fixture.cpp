#include "screens_fixture.h"

#include "screens/frm_about.h"
#include "screens/frm_capitals.h"
#include "screens/frm_home.h"
#include "screens/frm_sright.h"
#include "screens/register_screens.h"

#include <QApplication>
#include <QLabel>
#include <QTest>
#include <QTimer>

namespace screens_test {
namespace {

QtMessageHandler testlibHandler = nullptr;

// The offscreen platform cannot raise windows or pass size hints on; that says nothing
// about the program, so those two warnings are dropped and the rest reach the test log.
void DropOffscreenNotices(QtMsgType type, const QMessageLogContext& context, const QString& message) {
    if (type == QtWarningMsg && message.startsWith(QLatin1String("This plugin does not support")))
        return;
    testlibHandler(type, context, message);
}

}  // namespace

Screens::Screens() {
    if (!testlibHandler) testlibHandler = qInstallMessageHandler(DropOffscreenNotices);
    QApplication::setQuitOnLastWindowClosed(false);  // as main() does: the registry decides
    screens::RegisterScreens(registry_, {[this] { return Uniform(); },
                                         [this](const QString& path) { RecordCue(path); },
                                         [](const QString&) {}});
    ended_ = std::make_unique<QSignalSpy>(&registry_, &app::WindowRegistry::Ended);
    registry_.Show(WindowId::frmHome);
    Settle();
}

Screens::~Screens() {
    // Windows unloaded by the last step still wait for their deferred delete.
    Settle();
}

double Screens::Uniform() {
    int row = 0;
    if (!rows_.empty()) {
        row = rows_.front();
        rows_.pop_front();
    }
    return (row + 0.5) / 161.0;  // the middle of the row's slice of [0, 1)
}

void Screens::RecordCue(const QString& path) {
    const QWidget* quiz = registry_.Window(WindowId::frmCapitals);
    const QWidget* sleigh = quiz ? quiz->findChild<QWidget*>(QStringLiteral("imgBus")) : nullptr;
    cues_.push_back({path, sleigh ? sleigh->pos() : QPoint(-1, -1),
                     registry_.IsLoaded(WindowId::frmSRight)});
}

QWidget* Screens::Window(WindowId id) const {
    QWidget* window = registry_.Window(id);
    if (!window) qFatal("window %d is not loaded", static_cast<int>(id));
    return window;
}

QWidget* Screens::Control(WindowId id, const char* name) const {
    auto* control = Window(id)->findChild<QWidget*>(QString::fromLatin1(name));
    if (!control) qFatal("window %d has no control %s", static_cast<int>(id), name);
    return control;
}

QAction* Screens::Action(WindowId id, const char* name) const {
    auto* action = Window(id)->findChild<QAction*>(QString::fromLatin1(name));
    if (!action) qFatal("window %d has no menu item %s", static_cast<int>(id), name);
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
    QWidget* window = registry_.Window(id);
    QWidget* target = window && control ? window->findChild<QWidget*>(QString::fromLatin1(control)) : window;
    if (!target) {
        const QByteArray what = QStringLiteral("no %1 on window %2 to send input to")
                                    .arg(QString::fromLatin1(control ? control : "window"))
                                    .arg(static_cast<int>(id))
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
        QTest::sendKeyEvent(QTest::Click, window->windowHandle(), key, text, modifiers);
}

void Screens::Trigger(WindowId id, const char* action) {
    QWidget* window = Target(id, nullptr);
    QAction* item = window ? window->findChild<QAction*>(QString::fromLatin1(action)) : nullptr;
    if (item) {
        item->trigger();
    } else if (window) {
        const QByteArray what = "no menu item " + QByteArray(action);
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

void Screens::Settle() {
    for (int pass = 0; pass < 3; ++pass) {
        QCoreApplication::processEvents();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
}

void Screens::StartGame() {
    Key(WindowId::frmHome, Qt::Key_Return, QStringLiteral("\r"));
    Settle();
}

void Screens::WinGame() {
    rows_.clear();  // every question is row 0, answered by panel 0
    for (int right = 0; right < 24; ++right) {
        Click(WindowId::frmCapitals, "lblAns(0)");
        if (!registry_.IsLoaded(WindowId::frmCapitals)) break;
        Click(WindowId::frmCapitals, "cmdNext");
    }
    Settle();
}

void Screens::Reach(const QString& state) {
    const bool about = state.endsWith(QLatin1String("A"));
    if (about) {
        Trigger(WindowId::frmHome, "mnuAbout");
        Settle();
    }
    if (state == QLatin1String("A")) {
        Trigger(WindowId::frmHome, "mnuExit");
        Settle();
        return;
    }
    if (state.startsWith(u'Q') || state.startsWith(u'V')) StartGame();
    if (state.startsWith(u'V')) WinGame();
}

namespace {

QString Join(const std::array<int, 4>& counts) {
    static const char* const kLetters[] = {"T", "Q", "V", "A"};
    QStringList parts;
    for (std::size_t i = 0; i < counts.size(); ++i)
        for (int n = 0; n < counts[i]; ++n) parts << QString::fromLatin1(kLetters[i]);
    return parts.join(u'+');
}

}  // namespace

QString Screens::Loaded() const {
    std::array<int, 4> counts{};
    for (QWidget* widget : QApplication::topLevelWidgets()) {
        if (!widget->isVisible()) continue;
        if (dynamic_cast<screens::frmHome*>(widget)) ++counts[0];
        if (dynamic_cast<screens::frmCapitals*>(widget)) ++counts[1];
        if (dynamic_cast<screens::frmSRight*>(widget)) ++counts[2];
        if (dynamic_cast<screens::frmAbout*>(widget)) ++counts[3];
    }
    return Join(counts);
}

QString Screens::RegistryLoaded() const {
    std::array<int, 4> counts{};
    for (WindowId id : app::kAllWindows)
        counts[static_cast<std::size_t>(id)] = registry_.IsLoaded(id) ? 1 : 0;
    return Join(counts);
}

QPoint Screens::SleighAt() const { return Control(WindowId::frmCapitals, "imgBus")->pos(); }

}  // namespace screens_test
