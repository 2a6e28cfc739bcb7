#include "support/program_under_test.h"

#include "screens/frm_about.h"
#include "screens/frm_capitals.h"
#include "screens/frm_home.h"
#include "screens/frm_sright.h"
#include "screens/register_screens.h"

#include <QApplication>
#include <QPointer>
#include <QTest>

#include <iterator>
#include <utility>
#include <QStringList>

namespace test_support {

namespace {

QtMessageHandler testlibHandler = nullptr;

// The offscreen platform cannot raise windows, grab the keyboard for a menu or pass size hints
// on; that says nothing about the program, so those warnings are dropped.
void DropOffscreenNotice(QtMsgType type, const QMessageLogContext& context, const QString& message) {
    if (type == QtWarningMsg && message.startsWith(QLatin1String("This plugin does not support")))
        return;
    testlibHandler(type, context, message);
}

}  // namespace

ProgramUnderTest::ProgramUnderTest(quiz::UniformSource draw,
                                   std::function<void(const QString& path)> cue) {
    if (!testlibHandler) testlibHandler = qInstallMessageHandler(DropOffscreenNotice);
    QApplication::setQuitOnLastWindowClosed(false);  // as main() does: the registry decides
    screens::RegisterScreens(registry_, {std::move(draw), std::move(cue), [](const QString&) {}});
    QObject::connect(&registry_, &app::WindowRegistry::Ended, [this] { ++endedSignals_; });
    registry_.Show(app::WindowId::frmHome);
    Settle();
}

ProgramUnderTest::~ProgramUnderTest() {
    // Windows unloaded by the last step still wait for their deferred delete.
    Settle();
}

void Settle() {
    for (int pass = 0; pass < 3; ++pass) {
        QCoreApplication::processEvents();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
}


int KindOf(const QWidget* widget) {
    if (dynamic_cast<const screens::frmHome*>(widget)) return 0;
    if (dynamic_cast<const screens::frmCapitals*>(widget)) return 1;
    if (dynamic_cast<const screens::frmSRight*>(widget)) return 2;
    if (dynamic_cast<const screens::frmAbout*>(widget)) return 3;
    return -1;
}

QString Notation(const std::array<int, 4>& counts) {
    QStringList parts;
    for (std::size_t kind = 0; kind < counts.size(); ++kind)
        for (int n = 0; n < counts[kind]; ++n) parts << QString(QLatin1Char(kWindowLetters[kind]));
    return parts.join(u'+');
}

void TypeKey(QWindow* window, Qt::Key key, const QString& text, Qt::KeyboardModifiers modifiers) {
    // One event at a time, each only while the window is there: it may go after any of them.
    static constexpr std::pair<Qt::KeyboardModifier, Qt::Key> kModifierKeys[] = {
        {Qt::ShiftModifier, Qt::Key_Shift}, {Qt::ControlModifier, Qt::Key_Control},
        {Qt::AltModifier, Qt::Key_Alt}, {Qt::MetaModifier, Qt::Key_Meta}};
    const QPointer<QWindow> target(window);
    const auto send = [&](bool press, int code, Qt::KeyboardModifiers state, const QString& chars) {
        if (target) QTest::simulateEvent(target, press, code, state, chars, false);
    };
    Qt::KeyboardModifiers held;
    for (const auto& [modifier, modifierKey] : kModifierKeys) {
        if (!(modifiers & modifier)) continue;
        send(true, modifierKey, held, {});  // as a modifier goes down, it is not yet held
        held |= modifier;
    }
    send(true, key, modifiers, text);
    send(false, key, modifiers, text);
    for (auto it = std::rbegin(kModifierKeys); it != std::rend(kModifierKeys); ++it) {
        if (!(modifiers & it->first)) continue;
        send(false, it->second, held, {});
        held &= ~it->first;
    }
}

}  // namespace test_support
