// The read-aloud mode in process: what the voice is told, in order, for a game played with
// the mouse; the cut by each input; the bells waited for; the pointer resting on a city; the
// silence while a screen reader listens. Row 81 is Paraguay (panel 2 right), row 0 Columbia
// (panel 0 right).

#include "screens_fixture.h"

#include "screens/read_aloud.h"
#include "screens/reader_presence.h"
#include "screens/spoken_words.h"

#include <QEnterEvent>
#include <QLabel>
#include <QTest>

using namespace screens_test;

namespace {

const QString kTitle = screens::WindowWords(WindowId::frmHome);
const QString kParaguay = screens::QuestionWords(81);
const QString kColumbia = screens::QuestionWords(0);

// Waits longer than a window takes to say its words as it appears.
void WaitForAppearingWords() { QTest::qWait(400); }

void PointerOnto(QWidget* widget) {
    QEnterEvent enter(QPointF(5, 5), widget->mapToGlobal(QPointF(5, 5)), widget->mapToGlobal(QPointF(5, 5)));
    QCoreApplication::sendEvent(widget, &enter);
}

}  // namespace

class ReadAloudTest : public QObject {
    Q_OBJECT

private slots:
    void cleanup() { screens::AssumeScreenReaderListening(false); }
    void eachStepInOrder_data();
    void eachStepInOrder();
    void victoryAfterTheBellsAndTheTitleAfterIt();
    void keyBeforeTheTitleSpeaks();
    void pointerRestingOnACity();
    void silentWhileAScreenReaderListens();
};

void ReadAloudTest::eachStepInOrder_data() {
    QTest::addColumn<QString>("play");  // after the key that starts the game on Paraguay
    QTest::addColumn<QStringList>("spoken");
    QTest::newRow("right: the result after the bells, Next's question too")
        << "R N"
        << QStringList{"hush", "say after the bells: " + screens::ResultWords(81, true, 1),
                       "hush", "say after the bells: " + kColumbia};
    QTest::newRow("wrong: no bells to wait for")
        << "W N"
        << QStringList{"hush", "say: " + screens::ResultWords(81, false, 0), "hush", "say: " + kColumbia};
    QTest::newRow("sounds off: no bells, the voice speaks on")
        << "off R"
        << QStringList{"hush", "say: " + screens::ResultWords(81, true, 1)};
}

void ReadAloudTest::eachStepInOrder() {
    QFETCH(QString, play);
    QFETCH(QStringList, spoken);
    Screens s(true);
    s.DrawRows({81});
    WaitForAppearingWords();
    QCOMPARE(s.Spoken(), QStringList{"say: " + kTitle});
    s.StartGame();
    QCOMPARE(s.Spoken(), (QStringList{"say: " + kTitle, "hush", "say: " + kParaguay}));
    // Paraguay's right answer is panel 2: the notation's R (panel 0) is wrong there.
    for (const QString& step : play.split(u' ')) {
        if (step == "R") s.Click(WindowId::frmCapitals, "lblAns(2)");
        if (step == "W") s.Click(WindowId::frmCapitals, "lblAns(0)");
        if (step == "N") s.Click(WindowId::frmCapitals, "cmdNext");
        if (step == "off") s.Trigger(WindowId::frmCapitals, "mnuSoundsOff");
    }
    QCOMPARE(s.Spoken().mid(3), spoken);
}

void ReadAloudTest::victoryAfterTheBellsAndTheTitleAfterIt() {
    Screens s(true);
    s.StartGame();
    s.WinGame();
    QCOMPARE(s.Loaded(), QStringLiteral("V"));
    WaitForAppearingWords();
    // The winning click cuts the voice; the card says its words, after the bells, instead of
    // the quiz screen's result.
    QCOMPARE(s.Spoken().mid(s.Spoken().size() - 2),
             (QStringList{"hush", "say after the bells: " + screens::WindowWords(WindowId::frmSRight)}));
    const qsizetype before = s.Spoken().size();
    s.FireVictoryTimer();
    s.Settle();
    WaitForAppearingWords();
    // No input: the title's words follow the card's without cutting them (and, the card's
    // time cut short here, wait for the bells too).
    QCOMPARE(s.Spoken().mid(before), QStringList{"say after the bells: " + kTitle});
}

void ReadAloudTest::keyBeforeTheTitleSpeaks() {
    // The key cuts the title's words before they begin; the question alone is said.
    Screens s(true);
    s.DrawRows({81});
    s.StartGame();
    WaitForAppearingWords();
    QCOMPARE(s.Spoken(), (QStringList{"hush", "say: " + kParaguay}));
}

void ReadAloudTest::pointerRestingOnACity() {
    Screens s(true);
    s.DrawRows({81});
    s.StartGame();
    qsizetype before = s.Spoken().size();
    PointerOnto(s.Panel(1));
    QTest::qWait(screens::PointerRest::kRestMs + 300);
    // Once per rest: the pointer stays, and nothing more is said.
    QCOMPARE(s.Spoken().mid(before), (QStringList{"hush", "say: " + screens::CityWords(81, 1)}));

    // A press before the rest is over: the click's own words, and no city.
    before = s.Spoken().size();
    PointerOnto(s.Panel(3));
    s.Click(WindowId::frmCapitals, "lblAns(3)");
    QTest::qWait(screens::PointerRest::kRestMs + 300);
    QCOMPARE(s.Spoken().mid(before), (QStringList{"hush", "say: " + screens::ResultWords(81, false, 0)}));

    // An answered panel names nothing.
    before = s.Spoken().size();
    PointerOnto(s.Panel(2));
    QTest::qWait(screens::PointerRest::kRestMs + 300);
    QCOMPARE(s.Spoken().mid(before), QStringList{});
}

void ReadAloudTest::silentWhileAScreenReaderListens() {
    screens::AssumeScreenReaderListening(true);
    Screens s(true);
    s.StartGame();
    PointerOnto(s.Panel(1));
    s.Play("W N R");
    QTest::qWait(screens::PointerRest::kRestMs + 300);
    QVERIFY2(!s.Spoken().join(u'\n').contains(QLatin1String("say")), qPrintable(s.Spoken().join(u'\n')));
}

QTEST_MAIN(ReadAloudTest)
#include "read_aloud_test.moc"
