#include "app/window_registry.h"
#include "screens/menu_style.h"
#include "screens/reader_presence.h"
#include "screens/register_screens.h"
#include "sound/play_cue.h"

#include <QApplication>
#include <QIcon>

#include <fontconfig/fontconfig.h>

#include <cstdio>
#include <cstdlib>
#include <thread>
#include <unistd.h>

namespace {

// Qt reports a missing display with several warnings and then aborts with a core dump; a
// child's parent deserves one clear line and a plain exit instead.
void StartupMessages(QtMsgType type, const QMessageLogContext&, const QString& message) {
    if (type != QtFatalMsg) return;
    if (message.contains(QLatin1String("platform plugin"))) {
        std::fputs("globetrek: no graphical display found; Globetrek needs a desktop "
                   "(X11 or Wayland) to run\n", stderr);
    } else {
        std::fprintf(stderr, "globetrek: %s\n", qPrintable(message));
    }
    _exit(EXIT_FAILURE);
}

// Window positions only hold on X11, so the program asks Qt for X11 (XWayland on a Wayland
// desktop) and, on a Wayland desktop where no X server answers, for Wayland, where the desktop
// places the windows. Qt tries them in this order. Wayland is left out when no Wayland desktop
// is named: its client library would add a line of its own to the one about the display. A
// choice the user made in QT_QPA_PLATFORM stands.
void PreferX11() {
    if (!qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) return;
    qputenv("QT_QPA_PLATFORM", qEnvironmentVariableIsEmpty("WAYLAND_DISPLAY") ? "xcb" : "xcb;wayland");
}

}  // namespace

int main(int argc, char* argv[]) {
    PreferX11();
    const QtMessageHandler standard = qInstallMessageHandler(StartupMessages);
    // Fontconfig reads the system's font configuration (tens of milliseconds) while Qt
    // connects to the display; Qt then finds it ready.
    std::thread fontConfiguration(FcInit);
    QApplication application(argc, argv);
    fontConfiguration.join();
    qInstallMessageHandler(standard);
    QApplication::setStyle(new screens::DesignedStyle);

    // One name for the desktop: the windows' WM_CLASS and Wayland app id are the desktop
    // entry's id (globetrek.desktop), so a dock shows the windows under their launcher.
    QApplication::setApplicationName(QStringLiteral("globetrek"));
    QApplication::setDesktopFileName(QStringLiteral("globetrek"));
    QApplication::setQuitOnLastWindowClosed(false);  // the registry decides when the program ends
    QApplication::setWindowIcon(QIcon(QStringLiteral(":/artwork/globe.ico")));

    // A screen reader may start, quit and start again while the game runs.
    screens::ReaderPresence::Instance();
    app::WindowRegistry registry;
    screens::RegisterScreens(registry, {quiz::ClockSeededUniform, sound::PlayCue, sound::PrepareCue});
    QObject::connect(&registry, &app::WindowRegistry::ended, &application, &QApplication::quit,
                     Qt::QueuedConnection);
    registry.Show(app::WindowId::frmHome);
    const int status = application.exec();
    // Windows unloaded in the last moments are still waiting for their deferred delete.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    return status;
}
