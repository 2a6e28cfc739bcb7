// Where a screen reader finds each control: the rectangle its accessible object reports is
// the pixels it fills on screen, at the scale the test runs at (QT_SCALE_FACTOR, set by CTest
// to 1, 1.5 and 2). What fills them is seen in the window's own picture: a patch of a colour
// nothing else has, laid over the control, painted as the window paints it, at the scale.
#include "screens_fixture.h"

#include "screens/frm_capitals.h"
#include "screens/windows.h"

#include <QAccessible>
#include <QApplication>
#include <QImage>
#include <QMainWindow>
#include <QTest>

using namespace screens_test;

namespace {

const QColor kPatch(1, 254, 3);

// The pixels `control` fills, in screen pixels: its window's picture at the scale, with a
// patch over the control, and the window's corner where the platform put it (the offscreen
// platform leaves the windows' corners where they are told: the screen's top-left).
QRect Filled(QWidget* control) {
    QWidget* window = control->window();
    QWidget patch(control->parentWidget() ? control->parentWidget() : window);
    patch.setGeometry(control->parentWidget() ? control->geometry() : window->rect());
    patch.setAutoFillBackground(true);
    QPalette colours = patch.palette();
    colours.setColor(QPalette::Window, kPatch);
    patch.setPalette(colours);
    patch.show();
    patch.raise();
    const QImage picture = window->grab().toImage().convertToFormat(QImage::Format_RGB32);
    QRect found;
    for (int y = 0; y < picture.height(); ++y)
        for (int x = 0; x < picture.width(); ++x)
            if (picture.pixel(x, y) == kPatch.rgb()) found |= QRect(x, y, 1, 1);
    return found.translated(window->windowHandle()->position() * window->devicePixelRatioF());
}

QRect Reported(QWidget* control) { return QAccessible::queryAccessibleInterface(control)->rect(); }

}  // namespace

class AccessibleExtentsTest : public QObject {
    Q_OBJECT

private slots:
    void everyControlWhereItIsDrawn_data();
    void everyControlWhereItIsDrawn();
};

void AccessibleExtentsTest::everyControlWhereItIsDrawn_data() {
    QTest::addColumn<QString>("state");
    QTest::addColumn<QString>("play");
    QTest::addColumn<int>("window");
    QTest::newRow("title") << "T" << "" << int(WindowId::frmHome);
    QTest::newRow("a question") << "Q" << "" << int(WindowId::frmCapitals);
    QTest::newRow("answered: Next, the sleigh moved on") << "Q" << "R" << int(WindowId::frmCapitals);
    QTest::newRow("the victory card") << "V" << "" << int(WindowId::frmSRight);
    QTest::newRow("the About card") << "T+A" << "" << int(WindowId::frmAbout);
}

void AccessibleExtentsTest::everyControlWhereItIsDrawn() {
    QFETCH(QString, state);
    QFETCH(QString, play);
    QFETCH(int, window);
    Screens s;
    s.Reach(state);
    s.Play(play.toStdString());
    QWidget* shown = s.Window(static_cast<WindowId>(window));
    QTRY_VERIFY(shown->isVisible());
    QVERIFY(!Filled(shown).isEmpty());
    QCOMPARE(Reported(shown), Filled(shown));
    if (window != int(WindowId::frmCapitals)) return;
    for (const screens::ControlDesign& design : screens::frmCapitals::Controls()) {
        QWidget* control = s.Control(WindowId::frmCapitals, qPrintable(screens::ControlName(design)));
        if (!control->isVisible()) continue;
        QVERIFY2(Reported(control) == Filled(control),
                 qPrintable(QStringLiteral("%1 reported at %2,%3 %4x%5, drawn at %6,%7 %8x%9")
                                .arg(control->objectName())
                                .arg(Reported(control).x()).arg(Reported(control).y())
                                .arg(Reported(control).width()).arg(Reported(control).height())
                                .arg(Filled(control).x()).arg(Filled(control).y())
                                .arg(Filled(control).width()).arg(Filled(control).height())));
    }
}

QTEST_MAIN(AccessibleExtentsTest)
#include "accessible_extents_test.moc"
