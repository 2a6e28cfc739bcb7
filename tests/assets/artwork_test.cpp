// The pictures built into the program: sizes and formats the windows rely on, each card in
// each language, and the sleigh's transparency over the map.

#include "app/window_registry.h"
#include "screens/form_window.h"
#include "screens/register_screens.h"

#include <QFile>
#include <QImage>
#include <QImageReader>
#include <QLabel>
#include <QMainWindow>
#include <QtTest>

namespace {

QByteArray Read(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// The JPEG frame marker: SOF0/SOF1 for baseline, SOF2 for progressive.
int JpegFrameMarker(const QByteArray& data) {
    for (qsizetype i = 2; i + 1 < data.size(); ++i) {
        if (static_cast<uchar>(data[i]) != 0xFF) continue;
        const uchar marker = static_cast<uchar>(data[i + 1]);
        if (marker >= 0xC0 && marker <= 0xCF && marker != 0xC4 && marker != 0xC8 && marker != 0xCC)
            return marker;
    }
    return -1;
}

// Counts the transparent colour flags in the GIF's graphic control extensions.
int GifTransparentFlags(const QByteArray& data) {
    int count = 0;
    for (qsizetype i = 0; i + 3 < data.size(); ++i)
        if (static_cast<uchar>(data[i]) == 0x21 && static_cast<uchar>(data[i + 1]) == 0xF9 &&
            static_cast<uchar>(data[i + 2]) == 0x04 && (static_cast<uchar>(data[i + 3]) & 1))
            ++count;
    return count;
}

quint16 Le16(const QByteArray& data, qsizetype at) {
    return static_cast<quint16>(static_cast<uchar>(data[at]) | static_cast<uchar>(data[at + 1]) << 8);
}

}  // namespace

class ArtworkTest : public QObject {
    Q_OBJECT
private slots:
    void pictures_data();
    void pictures();
    void pictureInLanguage_data();
    void pictureInLanguage();
    void globeIconIsSixteenColoursWithMask();
    void mapShowsThroughTheSleigh();
};

void ArtworkTest::pictures_data() {
    QTest::addColumn<QString>("path");
    QTest::addColumn<QSize>("size");
    QTest::addColumn<QByteArray>("format");
    QTest::addColumn<QString>("english");  // the English card a translated one must differ from

    const struct {
        const char* name;
        int width, height;
        const char* format;
        bool card;  // words drawn in, so one for each language
    } pictures[] = {
        {"worldmap.jpg", 842, 480, "jpeg", false}, {"sleigh.gif", 187, 73, "gif", false},
        {"title.jpg", 640, 480, "jpeg", true},     {"victory.jpg", 640, 474, "jpeg", true},
        {"about.jpg", 640, 309, "jpeg", true},
    };
    const char* const languages[] = {"", "de/", "fr/", "es/", "it/", "pt_BR/", "pl/"};
    for (const auto& picture : pictures) {
        for (const char* language : languages) {
            if (*language && !picture.card) continue;
            const QString name = QLatin1String(language) + QLatin1String(picture.name);
            const QString english = QStringLiteral(":/artwork/%1").arg(QLatin1String(picture.name));
            const QString path = *language ? QStringLiteral(":/artwork/cards/") + name : english;
            for (const int scale : {1, 2}) {
                const auto dense = [&](QString p) {
                    return scale == 1 ? p : p.insert(p.lastIndexOf(u'.'), QStringLiteral("@2x"));
                };
                QTest::newRow(qPrintable(dense(name)))
                    << dense(path) << QSize(scale * picture.width, scale * picture.height)
                    << QByteArray(picture.format) << (*language ? dense(english) : QString());
            }
        }
    }
}

void ArtworkTest::pictures() {
    QFETCH(QString, path);
    QFETCH(QSize, size);
    QFETCH(QByteArray, format);
    QFETCH(QString, english);

    QImageReader reader(path);
    reader.setDecideFormatFromContent(true);
    QCOMPARE(reader.format(), format);
    QCOMPARE(reader.size(), size);
    QVERIFY2(!reader.read().isNull(), qPrintable(reader.errorString()));

    const QByteArray data = Read(path);
    if (format == "jpeg") {
        QVERIFY2(JpegFrameMarker(data) == 0xC0 || JpegFrameMarker(data) == 0xC1, "not a baseline JPEG");
    } else {
        QVERIFY(data.startsWith("GIF89a"));
        QCOMPARE(GifTransparentFlags(data), 1);
    }
    if (!english.isEmpty()) QVERIFY2(data != Read(english), "the English card, not a translation");
}

void ArtworkTest::pictureInLanguage_data() {
    QTest::addColumn<QString>("path");
    QTest::addColumn<QString>("code");
    QTest::addColumn<QString>("shown");

    QTest::newRow("German title") << ":/artwork/title.jpg" << "de" << ":/artwork/cards/de/title.jpg";
    QTest::newRow("Brazilian About") << ":/artwork/about.jpg" << "pt_BR" << ":/artwork/cards/pt_BR/about.jpg";
    QTest::newRow("English victory") << ":/artwork/victory.jpg" << "en" << ":/artwork/victory.jpg";
    QTest::newRow("a language with no cards") << ":/artwork/title.jpg" << "xx" << ":/artwork/title.jpg";
    QTest::newRow("no language's code") << ":/artwork/title.jpg" << "" << ":/artwork/title.jpg";
    QTest::newRow("the map has no words") << ":/artwork/worldmap.jpg" << "fr" << ":/artwork/worldmap.jpg";
}

void ArtworkTest::pictureInLanguage() {
    QFETCH(QString, path);
    QFETCH(QString, code);
    QFETCH(QString, shown);
    QCOMPARE(screens::PictureIn(path, code), shown);
}

void ArtworkTest::globeIconIsSixteenColoursWithMask() {
    const QByteArray ico = Read(QStringLiteral(":/artwork/globe.ico"));
    QVERIFY(ico.size() > 22);
    QCOMPARE(Le16(ico, 2), quint16(1));  // an icon, not a cursor
    QCOMPARE(Le16(ico, 4), quint16(1));  // one image
    QCOMPARE(static_cast<uchar>(ico[6]), uchar(32));
    QCOMPARE(static_cast<uchar>(ico[7]), uchar(32));
    const quint32 offset = Le16(ico, 18) | quint32(Le16(ico, 20)) << 16;
    // The bitmap header: 32 wide, 64 high (colour bits and AND mask), 4 bits per pixel.
    QCOMPARE(Le16(ico, offset + 4), quint16(32));
    QCOMPARE(Le16(ico, offset + 8), quint16(64));
    QCOMPARE(Le16(ico, offset + 14), quint16(4));

    const QImage image(QStringLiteral(":/artwork/globe.ico"));
    QCOMPARE(image.size(), QSize(32, 32));
    QVERIFY(image.hasAlphaChannel());
    QCOMPARE(qAlpha(image.pixel(0, 0)), 0);    // transparent outside the globe
    QCOMPARE(qAlpha(image.pixel(16, 16)), 255);  // solid in the middle
}

void ArtworkTest::mapShowsThroughTheSleigh() {
    app::WindowRegistry registry;
    screens::RegisterScreens(registry, {[] { return 0.0; }, [](const QString&) {}, {}});
    auto* quiz = qobject_cast<QMainWindow*>(registry.Show(app::WindowId::frmCapitals));
    QVERIFY(quiz);
    QWidget* sleigh = quiz->findChild<QLabel*>(QStringLiteral("imgBus"));
    QVERIFY(sleigh);

    const QImage gif = QImage(QStringLiteral(":/artwork/sleigh.gif")).convertToFormat(QImage::Format_ARGB32);
    const QImage map = QImage(QStringLiteral(":/artwork/worldmap.jpg")).convertToFormat(QImage::Format_RGB32);
    const QImage shown = quiz->centralWidget()->grab().toImage().convertToFormat(QImage::Format_RGB32);

    int clear = 0, solid = 0;
    for (int y = 0; y < gif.height(); y += 3) {
        for (int x = 0; x < gif.width(); x += 3) {
            const QPoint at = sleigh->pos() + QPoint(x, y);
            if (qAlpha(gif.pixel(x, y)) == 0) {
                QCOMPARE(shown.pixel(at), map.pixel(at));
                ++clear;
            } else {
                QCOMPARE(shown.pixel(at), gif.pixel(x, y) | 0xFF000000u);
                ++solid;
            }
        }
    }
    QVERIFY2(clear > 0 && solid > 0, "the sleigh has both transparent and drawn pixels");
}

QTEST_MAIN(ArtworkTest)
#include "artwork_test.moc"
