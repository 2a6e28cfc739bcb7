#include "support/program_under_test.h"

#include "screens/menu_style.h"
#include "screens/register_screens.h"

#include <QApplication>
#include <QPointer>
#include <QTest>

#include <QStringList>

#include <iterator>
#include <utility>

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

ProgramUnderTest::ProgramUnderTest(
    quiz::UniformSource draw, std::function<void(const QString& path)> cue,
    std::function<void(const QString& words, std::chrono::milliseconds after)> say,
    std::function<void()> hush, std::function<void(const QString& words)> remark) {
    if (!testlibHandler) testlibHandler = qInstallMessageHandler(DropOffscreenNotice);
    QApplication::setQuitOnLastWindowClosed(false);  // as main() does: the registry decides
    if (!dynamic_cast<const screens::DesignedStyle*>(QApplication::style()))  // as main() sets it
        QApplication::setStyle(new screens::DesignedStyle);
    screens::RegisterScreens(registry_, {std::move(draw), std::move(cue), [](const QString&) {},
                                         std::move(say), std::move(hush), std::move(remark)});
    QObject::connect(&registry_, &app::WindowRegistry::ended, [this] { ++endedSignals_; });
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

void NoWindowHasThisLetter() {}

QString Letter(app::WindowId id) { return QString(QLatin1Char(screens::Declared(id).letter)); }

app::WindowId WindowOfLetter(QChar letter) {
    for (const screens::WindowDeclaration& window : screens::kAllWindows)
        if (letter == QLatin1Char(window.letter)) return window.id;
    qFatal("no window has the letter %c", letter.toLatin1());
}

std::optional<app::WindowId> KindOf(const QWidget* widget) {
    if (const auto* window = dynamic_cast<const screens::FormWindow*>(widget)) return window->Id();
    return std::nullopt;
}

QString Notation(const PerWindow<int>& counts) {
    QStringList parts;
    for (const screens::WindowDeclaration& window : screens::kAllWindows)
        for (int n = 0; n < counts[window.id]; ++n) parts << Letter(window.id);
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
