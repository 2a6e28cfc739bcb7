// One 632 x 434 window showing an 842 x 480 JPEG from the resources, with the PulseAudio
// client library loaded: what any program with the game's window and bells must pay for
// before its first bell. The game's title screen holds no sound object either; its sound
// thread starts with the quiz screen.
#include <QApplication>
#include <QPainter>
#include <QPixmap>
#include <QWidget>

#include <pulse/version.h>

namespace {

class Picture : public QWidget {
public:
    Picture() : picture_(QStringLiteral(":/floor/worldmap.jpg")) {}

protected:
    void paintEvent(QPaintEvent*) override { QPainter(this).drawPixmap(0, 0, picture_); }

private:
    QPixmap picture_;
};

}  // namespace

int main(int argc, char* argv[]) {
    QApplication application(argc, argv);
    // Uses the library, so it stays among those loaded at start, as the game's does.
    if (!pa_get_library_version()) return 1;
    Picture window;
    // The game's caption, so the benchmark finds both windows the same way.
    window.setWindowTitle(QStringLiteral("Brindlewood Presents   -   Frostmarch   -   Globetrek"));
    window.setFixedSize(632, 434);
    window.show();
    return application.exec();
}
