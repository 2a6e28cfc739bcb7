// The read-aloud mode in process: what the voice is told, in order, for a game played with
// the mouse; the cut by each input that has words, and none by one that changes nothing; the
// bells waited for; the pointer resting on the quiz screen's controls; the silence while a
// screen reader listens. Row 81 is Paraguay (panel 2 right), row 0 Columbia (panel 0 right).

#include "screens_fixture.h"

#include "listening/read_aloud.h"
#include "listening/reader_presence.h"
#include "listening/spoken_words.h"

#include <QEnterEvent>
#include <QLabel>
#include <QMouseEvent>
#include <QPushButton>
#include <QTest>

using namespace screens_test;

namespace {

const QString kTitle = listening::WindowWords(WindowId::frmHome);
const QString kParaguay = listening::QuestionWords(81);
const QString kColumbia = listening::QuestionWords(0);

// Waits longer than a window takes to say its words as it appears.
void WaitForAppearingWords() { QTest::qWait(400); }

void PointerOnto(QWidget* widget, QPointF at = {5, 5}) {
    QEnterEvent enter(at, widget->mapToGlobal(at), widget->mapToGlobal(at));
    QCoreApplication::sendEvent(widget, &enter);
}

void PointerMovesTo(QWidget* widget, QPointF at) {
    QMouseEvent move(QEvent::MouseMove, at, widget->mapToGlobal(at), Qt::NoButton, Qt::NoButton, Qt::NoModifier);
    QCoreApplication::sendEvent(widget, &move);
}

void PointerLeaves(QWidget* widget) {
    QEvent leave(QEvent::Leave);
    QCoreApplication::sendEvent(widget, &leave);
}

// The second click of a double click: the press, the double click, the release.
void SecondClick(QWidget* widget) {
    QTest::mousePress(widget, Qt::LeftButton);
    QTest::mouseDClick(widget, Qt::LeftButton);
    QTest::mouseRelease(widget, Qt::LeftButton);
}

void WaitForARest() { QTest::qWait(listening::PointerRest::kRestMs + 300); }

}  // namespace

class ReadAloudTest : public QObject {
    Q_OBJECT

private slots:
    void cleanup() { listening::AssumeScreenReaderListening(false); }
    void eachStepInOrder_data();
    void eachStepInOrder();
    void victoryAfterTheBellsAndTheTitleAfterIt();
    void inputThatChangesNothingCutsNothing_data();
    void inputThatChangesNothingCutsNothing();
    void pointerResting_data();
    void pointerResting();
    void pointerRestingOnACity();
    void silentWhileAScreenReaderListens();
};

void ReadAloudTest::eachStepInOrder_data() {
    QTest::addColumn<QString>("play");  // after the key that starts the game on Paraguay
    QTest::addColumn<QStringList>("spoken");
    QTest::newRow("right: the result after the bells, Next's question too")
        << "R N"
        << QStringList{"hush", "say after the bells: " + listening::ResultWords(81, true, 1),
                       "hush", "say after the bells: " + kColumbia};
    QTest::newRow("wrong: no bells to wait for")
        << "W N"
        << QStringList{"hush", "say: " + listening::ResultWords(81, false, 0), "hush", "say: " + kColumbia};
    QTest::newRow("sounds off: no bells, the voice speaks on")
        << "off R"
        << QStringList{"hush", "say: " + listening::ResultWords(81, true, 1)};
}

void ReadAloudTest::eachStepInOrder() {
    QFETCH(QString, play);
    QFETCH(QStringList, spoken);
    Screens s(true);
    s.DrawRows({81});
    QCOMPARE(s.Spoken(), QStringList{"say after a moment: " + kTitle});
    // The key cuts the title's words, said or waiting.
    s.StartGame();
    QCOMPARE(s.Spoken(), (QStringList{"say after a moment: " + kTitle, "hush", "say: " + kParaguay}));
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
             (QStringList{"hush", "say after the bells: " + listening::WindowWords(WindowId::frmSRight)}));
    const qsizetype before = s.Spoken().size();
    s.FireVictoryTimer();
    s.Settle();
    WaitForAppearingWords();
    // No input: the title's words follow the card's without cutting them (and, the card's
    // time cut short here, wait for the bells too).
    QCOMPARE(s.Spoken().mid(before), QStringList{"say after the bells: " + kTitle});
}

void ReadAloudTest::inputThatChangesNothingCutsNothing_data() {
    QTest::addColumn<QString>("input");  // on the quiz screen, Paraguay asked
    QTest::addColumn<QStringList>("spoken");
    const QStringList right{"hush", "say after the bells: " + listening::ResultWords(81, true, 1)};
    const QStringList wrong{"hush", "say: " + listening::ResultWords(81, false, 0)};
    QTest::newRow("double click on the right answer: the verdict waits on") << "double right" << right;
    QTest::newRow("double click on a wrong answer: the verdict goes on") << "double wrong" << wrong;
    QTest::newRow("a later click on an answered panel") << "right, then a click on it" << right;
    QTest::newRow("a click on the map") << "map" << QStringList{};
    QTest::newRow("a click on the question") << "question" << QStringList{};
    QTest::newRow("a letter typed") << "letter" << QStringList{};
    QTest::newRow("Home: the title's words cut the question")
        << "home" << QStringList{"hush", "say after a moment: " + kTitle};
}

void ReadAloudTest::inputThatChangesNothingCutsNothing() {
    QFETCH(QString, input);
    QFETCH(QStringList, spoken);
    Screens s(true);
    s.DrawRows({81});
    s.StartGame();
    const qsizetype before = s.Spoken().size();
    if (input == "double right" || input == "double wrong") {
        QWidget* panel = s.Panel(input == "double right" ? 2 : 0);
        QTest::mouseClick(panel, Qt::LeftButton);
        SecondClick(panel);
    } else if (input == "right, then a click on it") {
        s.Click(WindowId::frmCapitals, "lblAns(2)");
        QTest::qWait(100);
        s.Click(WindowId::frmCapitals, "lblAns(2)");
    } else if (input == "map") {
        QTest::mouseClick(s.Panel(0)->parentWidget(), Qt::LeftButton, {}, QPoint(100, 300));
    } else if (input == "question") {
        s.Click(WindowId::frmCapitals, "lblQuestion");
    } else if (input == "letter") {
        s.Key(WindowId::frmCapitals, Qt::Key_X, QStringLiteral("x"));
    } else if (input == "home") {
        s.Click(WindowId::frmCapitals, "cmdHome");
    }
    QCOMPARE(s.Spoken().mid(before), spoken);
}

void ReadAloudTest::pointerResting_data() {
    QTest::addColumn<QString>("control");
    QTest::addColumn<bool>("answered");  // first
    QTest::addColumn<QString>("words");  // remarked once; none for an empty one
    QTest::newRow("a city") << "lblAns(1)" << false << listening::CityWords(81, 1);
    QTest::newRow("the question's line: the question again") << "lblQuestion" << false << kParaguay;
    QTest::newRow("the country: the question again") << "lblQues" << false << kParaguay;
    QTest::newRow("Next") << "cmdNext" << true << listening::NextWords();
    QTest::newRow("Home") << "cmdHome" << false << listening::HomeWords();
    QTest::newRow("an answered panel") << "lblAns(2)" << true << QString();
}

void ReadAloudTest::pointerResting() {
    QFETCH(QString, control);
    QFETCH(bool, answered);
    QFETCH(QString, words);
    Screens s(true);
    s.DrawRows({81});
    s.StartGame();
    if (answered) s.Click(WindowId::frmCapitals, "lblAns(0)");
    const qsizetype before = s.Spoken().size();
    PointerOnto(s.Control(WindowId::frmCapitals, qPrintable(control)));
    WaitForARest();
    // Once per rest: the pointer stays, and nothing more is said; no cut.
    QCOMPARE(s.Spoken().mid(before), words.isEmpty() ? QStringList{} : QStringList{"remark: " + words});
}

void ReadAloudTest::pointerRestingOnACity() {
    Screens s(true);
    s.DrawRows({81});
    s.StartGame();
    QWidget* panel = s.Panel(1);
    const QString city = "remark: " + listening::CityWords(81, 1);
    qsizetype before = s.Spoken().size();
    PointerOnto(panel, {20, 10});
    WaitForARest();
    QCOMPARE(s.Spoken().mid(before), QStringList{city});

    // A hand that trembles, even out of the panel and back, is no new rest.
    before = s.Spoken().size();
    PointerMovesTo(panel, {21, 11});
    PointerMovesTo(panel, {22, 10});
    PointerLeaves(panel);
    PointerOnto(panel, {21, 10});
    WaitForARest();
    QCOMPARE(s.Spoken().mid(before), QStringList{});
    // A move of a few pixels more is, and the city is said again.
    PointerMovesTo(panel, {30, 10});
    WaitForARest();
    QCOMPARE(s.Spoken().mid(before), QStringList{city});

    // A press before the rest is over: the click's own words, and no city.
    before = s.Spoken().size();
    PointerOnto(s.Panel(3));
    s.Click(WindowId::frmCapitals, "lblAns(3)");
    WaitForARest();
    QCOMPARE(s.Spoken().mid(before), (QStringList{"hush", "say: " + listening::ResultWords(81, false, 0)}));
}

void ReadAloudTest::silentWhileAScreenReaderListens() {
    listening::AssumeScreenReaderListening(true);
    Screens s(true);
    s.StartGame();
    PointerOnto(s.Panel(1));
    s.Play("W N R");
    WaitForARest();
    const QString spoken = s.Spoken().join(u'\n');
    QVERIFY2(!spoken.contains(QLatin1String("say")) && !spoken.contains(QLatin1String("remark")),
             qPrintable(spoken));
}

QTEST_MAIN(ReadAloudTest)
#include "read_aloud_test.moc"
