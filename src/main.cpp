#include "app/window_registry.h"
#include "language/language.h"
#include "listening/reader_presence.h"
#include "screens/menu_style.h"
#include "screens/register_screens.h"
#include "sound/play_cue.h"
#include "speech/voice.h"

#include <QApplication>
#include <QCommandLineParser>
#include <QIcon>

#include <fontconfig/fontconfig.h>

#include <cstdio>
#include <cstdlib>
#include <optional>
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

// What the command line asks for. --help and --version are answered before Qt looks for a
// display, so they work anywhere; anything unknown is refused with the usage.
struct CommandLine {
    bool readAloud = false;
    QString language;  // as asked for; empty for the desktop's
    std::optional<int> exitNow;  // the status to leave with at once, the answer printed
};

CommandLine ParseCommandLine(int argc, char* argv[]) {
    QCoreApplication::setApplicationName(QStringLiteral("globetrek"));
    QCoreApplication::setApplicationVersion(QStringLiteral(GLOBETREK_VERSION));
    QCommandLineParser parser;
    parser.setApplicationDescription(QStringLiteral(
        "A Christmas geography quiz for children: name capitals, fly the sleigh round the world."));
    // Our own help and version options: Qt's would also offer --help-all, the options of an
    // application object that does not exist yet.
    const QCommandLineOption help({QStringLiteral("h"), QStringLiteral("help")},
                                  QStringLiteral("Shows this help and exits."));
    const QCommandLineOption version({QStringLiteral("v"), QStringLiteral("version")},
                                     QStringLiteral("Shows the version and exits."));
    const QCommandLineOption readAloud(
        QStringLiteral("read-aloud"),
        QStringLiteral("Reads the screens, the questions and the results aloud through the "
                       "desktop's speech service, for a child who cannot read yet."));
    const QCommandLineOption language(
        QStringLiteral("language"),
        QStringLiteral("Plays in the language CODE: %1. Without it, the desktop's language; "
                       "a language the game does not speak is English.")
            .arg(language::Available().join(QStringLiteral(", "))),
        QStringLiteral("CODE"));
    parser.addOptions({help, version, readAloud, language});

    QStringList arguments;
    for (int i = 0; i < argc; ++i) arguments << QString::fromLocal8Bit(argv[i]);
    // Without an application object the parser cannot know the program's name.
    const auto usage = [&parser] {
        return parser.helpText().replace(QLatin1String("<executable_name>"),
                                         QCoreApplication::applicationName());
    };
    CommandLine line;
    if (!parser.parse(arguments) || !parser.positionalArguments().isEmpty()) {
        const QString why = parser.positionalArguments().isEmpty()
                                ? parser.errorText()
                                : QStringLiteral("unexpected argument '%1'.")
                                      .arg(parser.positionalArguments().constFirst());
        std::fprintf(stderr, "globetrek: %s\n%s", qPrintable(why), qPrintable(usage()));
        line.exitNow = 2;
    } else if (parser.isSet(help)) {
        std::fputs(qPrintable(usage()), stdout);
        line.exitNow = 0;
    } else if (parser.isSet(version)) {
        std::printf("globetrek %s\n", GLOBETREK_VERSION);
        line.exitNow = 0;
    }
    line.readAloud = parser.isSet(readAloud);
    line.language = parser.value(language);
    return line;
}

}  // namespace

int main(int argc, char* argv[]) {
    const CommandLine line = ParseCommandLine(argc, argv);
    if (line.exitNow) return *line.exitNow;
    // Picked once, before Qt starts: the voice needs it as early as the translators do.
    const QString code = language::Pick(line.language);
    // The voice connects to the speech service on its own thread, while Qt starts, and
    // speaks the game's language as the service names it ("pt-BR").
    std::optional<speech::Voice> voice;
    if (line.readAloud)
        voice.emplace([](const QString& report) { std::fprintf(stderr, "globetrek: %s\n", qPrintable(report)); },
                      QString(code).replace(u'_', u'-'));
    PreferX11();
    const QtMessageHandler standard = qInstallMessageHandler(StartupMessages);
    // Fontconfig reads the system's font configuration (tens of milliseconds) while Qt
    // connects to the display; Qt then finds it ready.
    std::thread fontConfiguration(FcInit);
    QApplication application(argc, argv);
    fontConfiguration.join();
    qInstallMessageHandler(standard);
    QApplication::setStyle(new screens::DesignedStyle);
    if (const QString fault = language::Choose(code); !fault.isEmpty())
        std::fprintf(stderr, "globetrek: %s; playing in English\n", qPrintable(fault));

    // One name for the desktop: the windows' WM_CLASS and Wayland app id are the desktop
    // entry's id (globetrek.desktop), so a dock shows the windows under their launcher.
    QApplication::setApplicationName(QStringLiteral("globetrek"));
    QApplication::setDesktopFileName(QStringLiteral("globetrek"));
    QApplication::setQuitOnLastWindowClosed(false);  // the registry decides when the program ends
    QApplication::setWindowIcon(QIcon(QStringLiteral(":/artwork/globe.ico")));

    // A screen reader may start, quit and start again while the game runs.
    listening::ReaderPresence::Instance();
    app::WindowRegistry registry;
    app::Services services{quiz::ClockSeededUniform, sound::PlayCue, sound::PrepareCue};
    if (voice) {
        services.say = [&voice](const QString& words, std::chrono::milliseconds after) {
            voice->Say(words, after);
        };
        services.hush = [&voice] { voice->Hush(); };
        services.remark = [&voice](const QString& words) { voice->Remark(words); };
    }
    screens::RegisterScreens(registry, services);
    QObject::connect(&registry, &app::WindowRegistry::ended, &application, &QApplication::quit,
                     Qt::QueuedConnection);
    registry.Show(app::WindowId::frmHome);
    const int status = application.exec();
    // Windows unloaded in the last moments are still waiting for their deferred delete.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    return status;
}
