// One 632 x 434 window showing an 842 x 480 JPEG from the resources, and a sound effect
// created at start: what any program with the game's window and bells must pay for.
#include <QApplication>
#include <QPainter>
#include <QPixmap>
#include <QSoundEffect>
#include <QWidget>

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
    QSoundEffect bells;
    Picture window;
    // The game's caption, so the benchmark finds both windows the same way.
    window.setWindowTitle(QStringLiteral("Brindlewood Presents   -   Frostmarch   -   Globetrek"));
    window.setFixedSize(632, 434);
    window.show();
    return application.exec();
}
