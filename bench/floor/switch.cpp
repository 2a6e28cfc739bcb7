// The yardstick for the game's window switches (floor-switch CAPTION): a bare window of the
// title screen's client size showing the title picture; a key replaces it with a new window
// showing the map, and a key there with a new title window again, as a key on the title
// screen and Home on the quiz screen replace one window with another. Each window is built
// when its key comes, shown, and the old one deleted, as the game does; nothing is prepared.
#include <QApplication>
#include <QKeyEvent>
#include <QPainter>
#include <QPixmap>
#include <QWidget>

namespace {

constexpr int kClientWidth = 632, kClientHeight = 434;

class Card : public QWidget {
public:
    Card(const QString& picture, bool title, const QString& caption)
        : picture_(picture), title_(title), caption_(caption) {
        setFixedSize(kClientWidth, kClientHeight);
        setWindowTitle(caption);
    }

protected:
    void paintEvent(QPaintEvent*) override { QPainter(this).drawPixmap(0, 0, picture_); }

    void keyPressEvent(QKeyEvent*) override {
        auto* next = title_ ? new Card(QStringLiteral(":/floor/worldmap.jpg"), false, caption_)
                            : new Card(QStringLiteral(":/floor/title.jpg"), true, caption_);
        next->show();
        next->activateWindow();
        hide();
        deleteLater();
    }

private:
    QPixmap picture_;
    bool title_;
    QString caption_;
};

}  // namespace

int main(int argc, char* argv[]) {
    QApplication application(argc, argv);
    QApplication::setQuitOnLastWindowClosed(false);
    const QString caption = argc > 1 ? QString::fromLocal8Bit(argv[1]) : QString();
    (new Card(QStringLiteral(":/floor/title.jpg"), true, caption))->show();
    return application.exec();
}
