// The quiz screen keeps its designed look whatever style the desktop sets, at every scale:
// the same pixels under any QT_STYLE_OVERRIDE as under the default style, with an answered
// panel's text flat, and the answer panels' borders as wide on all four sides with nothing of
// the panel's colour beyond them.
//
// Style and scale are read once, as the application starts, so each picture is this program
// run again with --grab FILE in the environment of its row. GLOBETREK_LOOK_KEEP=DIR keeps the
// pictures there, to look at them.
#include "screens_fixture.h"

#include <QApplication>
#include <QDir>
#include <QImage>
#include <QLabel>
#include <QMap>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

#include <cmath>

using namespace screens_test;

namespace {

constexpr int kPanels = 4;

// A wrong answer: the four panels disabled, the right one purple and three blue, Next shown
// and enabled. Each panel's rectangle in device pixels goes with the picture.
int Grab(const QString& file) {
    Screens s;
    s.StartGame();
    s.Play("W");
    QWidget* quiz = s.Window(WindowId::frmCapitals);
    QImage picture = quiz->grab().toImage();
    const qreal ratio = picture.devicePixelRatio();
    for (int k = 0; k < kPanels; ++k) {
        QWidget* panel = s.Panel(k);
        const QRectF r(QPointF(panel->mapTo(quiz, QPoint(0, 0))) * ratio, QSizeF(panel->size()) * ratio);
        picture.setText(QStringLiteral("panel%1").arg(k),
                        QStringLiteral("%1 %2 %3 %4").arg(r.left()).arg(r.top()).arg(r.right()).arg(r.bottom()));
    }
    return picture.save(file) ? 0 : 1;
}

// One side of a panel's border, walked from just outside the panel inwards: its width in
// pixels, and the colours just outside and just inside it.
struct Edge {
    int width = 0;
    QColor outside, inside;
};

Edge Walk(const QImage& image, QPoint from, QPoint step) {
    Edge edge;
    QPoint p = from;
    for (int i = 0; i < 6 && image.pixelColor(p) != Qt::black; ++i, p += step) edge.outside = image.pixelColor(p);
    for (; image.rect().contains(p) && image.pixelColor(p) == Qt::black; p += step) ++edge.width;
    edge.inside = image.pixelColor(p);
    return edge;
}

}  // namespace

class LookTest : public QObject {
    Q_OBJECT

private slots:
    void initTestCase() { QVERIFY(dir_.isValid()); }
    void asDesigned_data();
    void asDesigned();

private:
    QImage Picture(const QString& scale, const QString& style);

    QTemporaryDir dir_;
    QMap<QString, QImage> designed_;  // under the default style, by scale
};

QImage LookTest::Picture(const QString& scale, const QString& style) {
    const QString name = QStringLiteral("quiz-%1-%2.png").arg(scale, style.isEmpty() ? QStringLiteral("default") : style);
    const QString file = dir_.filePath(name);
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    environment.insert(QStringLiteral("QT_SCALE_FACTOR"), scale);
    environment.remove(QStringLiteral("QT_STYLE_OVERRIDE"));
    if (!style.isEmpty()) environment.insert(QStringLiteral("QT_STYLE_OVERRIDE"), style);
    QProcess grab;
    grab.setProcessEnvironment(environment);
    grab.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    grab.start(QCoreApplication::applicationFilePath(), {QStringLiteral("--grab"), file});
    if (!grab.waitForFinished(30000) || grab.exitStatus() != QProcess::NormalExit || grab.exitCode() != 0)
        return {};
    if (const QString keep = qEnvironmentVariable("GLOBETREK_LOOK_KEEP"); !keep.isEmpty())
        QFile::copy(file, QDir(keep).filePath(name));
    return QImage(file).convertToFormat(QImage::Format_RGB32);
}

void LookTest::asDesigned_data() {
    QTest::addColumn<QString>("scale");
    QTest::addColumn<QString>("style");
    for (const char* scale : {"1", "1.5", "2"})
        for (const char* style : {"windows", "fusion"})
            QTest::addRow("%s style at scale %s", style, scale) << QString::fromLatin1(scale) << QString::fromLatin1(style);
}

void LookTest::asDesigned() {
    QFETCH(QString, scale);
    QFETCH(QString, style);
    if (!designed_.contains(scale)) designed_[scale] = Picture(scale, {});
    const QImage designed = designed_[scale];
    const QImage styled = Picture(scale, style);
    QVERIFY2(!designed.isNull() && !styled.isNull(), "a picture was not made");
    QCOMPARE(styled.size(), designed.size());
    QVERIFY2(styled == designed, "the quiz screen looks otherwise than under the default style");

    // Across the panel's margins, which hold no text: near its top for the sides, near its
    // left for the top and the bottom.
    const int margin = static_cast<int>(std::ceil(scale.toDouble())) + 3;
    for (int k = 0; k < kPanels; ++k) {
        const QStringList r = styled.text(QStringLiteral("panel%1").arg(k)).split(u' ');
        QCOMPARE(r.size(), 4);
        const int left = static_cast<int>(r[0].toDouble()), top = static_cast<int>(r[1].toDouble());
        const int right = static_cast<int>(r[2].toDouble()), bottom = static_cast<int>(r[3].toDouble());
        const Edge top_ = Walk(styled, {left + margin, top - 3}, {0, 1});
        const Edge edges[] = {
            Walk(styled, {left - 3, top + margin}, {1, 0}),
            top_,
            Walk(styled, {right + 3, top + margin}, {-1, 0}),
            Walk(styled, {left + margin, bottom + 3}, {0, -1}),
        };
        const char* sides[] = {"left", "top", "right", "bottom"};
        for (int side = 0; side < 4; ++side) {
            const Edge& edge = edges[side];
            const QByteArray what = QStringLiteral("panel %1, %2 side: a border of %3 px (top: %4 px), %5 outside, %6 inside (top: %7)")
                                        .arg(k).arg(QLatin1String(sides[side])).arg(edge.width).arg(top_.width)
                                        .arg(edge.outside.name(), edge.inside.name(), top_.inside.name())
                                        .toLatin1();
            QVERIFY2(edge.width >= 1 && edge.width == top_.width, what.constData());
            QVERIFY2(edge.inside == top_.inside, what.constData());   // the panel's colour
            QVERIFY2(edge.outside != top_.inside, what.constData());  // and none of it beyond
        }
    }
}

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    if (argc == 3 && QByteArray(argv[1]) == "--grab") return Grab(QString::fromLocal8Bit(argv[2]));
    LookTest test;
    return QTest::qExec(&test, argc, argv);
}

#include "look_test.moc"
