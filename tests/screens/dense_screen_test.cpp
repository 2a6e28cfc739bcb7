// On a screen of two device pixels per pixel the windows draw their pictures from the @2x
// files, pixel for pixel, and keep their layout in pixels.
#include "screens_fixture.h"

#include <QApplication>
#include <QLabel>
#include <QMainWindow>
#include <QTest>

using namespace screens_test;

// Each test builds its own Screens, so no window state passes between rows; the scale of 2 that
// they all depend on is set in main, before the application object exists.
class DenseScreenTest : public QObject {
    Q_OBJECT

private slots:
    void windowPicture_data();
    void windowPicture();
    void sleigh();
};

void DenseScreenTest::windowPicture_data() {
    QTest::addColumn<QString>("reach");
    QTest::addColumn<WindowId>("id");
    QTest::addColumn<QString>("picture");
    QTest::newRow("title screen") << "T" << WindowId::frmHome << ":/artwork/title@2x.jpg";
    QTest::newRow("quiz screen: the map") << "Q" << WindowId::frmCapitals << ":/artwork/worldmap@2x.jpg";
    QTest::newRow("victory card") << "V" << WindowId::frmSRight << ":/artwork/victory@2x.jpg";
    // The same string drives Reach and is then compared with Loaded, so it has to name both
    // windows: the card is open with the title screen still loaded.
    QTest::newRow("About card") << "T+A" << WindowId::frmAbout << ":/artwork/about@2x.jpg";
    RequireRowForEachWindow({WindowId::frmHome, WindowId::frmCapitals, WindowId::frmSRight,
                             WindowId::frmAbout});
}

void DenseScreenTest::windowPicture() {
    QFETCH(QString, reach);
    QFETCH(WindowId, id);
    QFETCH(QString, picture);

    // Guards the fixed factors of 2 below: at another scale the sizes and the chosen file would
    // not match.
    QCOMPARE(qApp->devicePixelRatio(), 2.0);
    Screens s;
    s.Reach(reach);
    QCOMPARE(s.Loaded(), reach);
    QWidget* client = static_cast<QMainWindow*>(s.Window(id))->centralWidget();

    // The client area alone, without its controls, in device pixels.
    QImage drawn(client->size() * 2, QImage::Format_RGB32);
    // With the ratio set, painting in layout pixels covers the whole image; without it only the
    // top left quarter would be filled.
    drawn.setDevicePixelRatio(2.0);
    client->render(&drawn, QPoint(), QRegion(), QWidget::DrawWindowBackground);
    const QImage dense = QImage(picture).convertToFormat(QImage::Format_RGB32);
    QVERIFY(!dense.isNull());
    // Cropped from the top left corner, never scaled, so a stretched or shifted background fails
    // the comparison.
    QImage expected = dense.copy(QRect(QPoint(0, 0), drawn.size()));
    expected.setDevicePixelRatio(2.0);
    QVERIFY2(drawn == expected, "the picture is not the @2x file drawn pixel for pixel");
}

void DenseScreenTest::sleigh() {
    Screens s;
    s.StartGame();
    auto* sleigh = qobject_cast<QLabel*>(s.Control(WindowId::frmCapitals, "imgBus"));
    QVERIFY(sleigh);
    // Layout pixels, the same rectangle that quiz_screen_test.cpp expects at the ordinary scale.
    QCOMPARE(sleigh->geometry(), QRect(8, 80, 187, 73));
    const QPixmap shown = sleigh->pixmap();
    QCOMPARE(shown.devicePixelRatio(), 2.0);
    // Both sides go to one format, since images of different formats compare unequal; ARGB32 keeps
    // transparency in the comparison.
    QCOMPARE(shown.toImage().convertToFormat(QImage::Format_ARGB32),
             QImage(QStringLiteral(":/artwork/sleigh@2x.gif")).convertToFormat(QImage::Format_ARGB32));
}

int main(int argc, char** argv) {
    // Read once, as the application starts.
    qputenv("QT_SCALE_FACTOR", "2");
    QApplication app(argc, argv);
    // QTEST_MAIN would set this itself; a main written out must do so.
    app.setAttribute(Qt::AA_Use96Dpi, true);
    DenseScreenTest test;
    return QTest::qExec(&test, argc, argv);
}

#include "dense_screen_test.moc"
