// The yardsticks for the game's title screen, shown with the caption given (floor CAPTION).
// `floor`: a window whose 632 x 434 client area shows an 842 x 480 JPEG from the resources
// below a menu bar with File and Info, with the window icon and the PulseAudio client library
// loaded: what any program showing what the title screen shows must pay for. `floor-bare` (FLOOR_BARE): the picture alone, no text, so
// no font is ever loaded. The game's title screen holds no sound object; its sound thread
// starts with the quiz screen.
#include <QApplication>
#include <QPainter>
#include <QPixmap>
#include <QWidget>

#ifndef FLOOR_BARE
#include <QIcon>
#include <QMainWindow>
#include <QMenu>
#include <QMenuBar>
#include <QProxyStyle>
#endif

#include <pulse/version.h>

namespace {

constexpr int kClientWidth = 632, kClientHeight = 434;

class Picture : public QWidget {
public:
    Picture() : picture_(QStringLiteral(":/floor/worldmap.jpg")) {
        setFixedSize(kClientWidth, kClientHeight);
    }

protected:
    void paintEvent(QPaintEvent*) override { QPainter(this).drawPixmap(0, 0, picture_); }

private:
    QPixmap picture_;
};

#ifndef FLOOR_BARE
// A menu bar's constructor asks for the tool-bar extension arrow, whose PNG makes Qt load
// every image plug-in installed to find one for it; a window that never shows the arrow
// need not pay for that.
class NoExtensionArrow : public QProxyStyle {
public:
    QIcon standardIcon(StandardPixmap icon, const QStyleOption* option,
                       const QWidget* widget) const override {
        if (icon == SP_ToolBarHorizontalExtensionButton || icon == SP_ToolBarVerticalExtensionButton)
            return {};
        return QProxyStyle::standardIcon(icon, option, widget);
    }
};
#endif

}  // namespace

int main(int argc, char* argv[]) {
    QApplication application(argc, argv);
    // Uses the library, so it stays among those loaded at start, as the game's does.
    if (!pa_get_library_version()) return 1;
#ifdef FLOOR_BARE
    Picture window;
#else
    QApplication::setStyle(new NoExtensionArrow);
    QMainWindow window;
    window.setCentralWidget(new Picture);
    window.menuBar()->addMenu(QStringLiteral("File"))->addAction(QStringLiteral("Exit"));
    window.menuBar()->addMenu(QStringLiteral("Info"))->addAction(QStringLiteral("About"));
    window.setWindowIcon(QIcon(QStringLiteral(":/floor/globe.ico")));
#endif
    // The game's caption, given by bench/run, so it finds both windows the same way.
    if (argc > 1) window.setWindowTitle(QString::fromLocal8Bit(argv[1]));
    window.show();
    return application.exec();
}
