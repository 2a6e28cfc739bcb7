#include "support/program_under_test.h"

#include "screens/frm_about.h"
#include "screens/frm_capitals.h"
#include "screens/frm_home.h"
#include "screens/frm_sright.h"
#include "screens/register_screens.h"

#include <QApplication>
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

}  // namespace test_support
