// Whether a screen reader listens, as the program decides it, and the quiz screen following a
// reader that comes and goes mid-question. Which bus clients count as readers is read from
// the events they asked the registry for; what Orca itself makes of it is heard in the e2e
// rows (tests/e2e/orca_late.py). The offscreen platform has no bus: listening is switched by
// hand, as the watcher switches it.
#include "screens_fixture.h"

#include "listening/reader_presence.h"

#include <QSignalSpy>
#include <QTest>
#include <QWidget>

using namespace screens_test;

namespace {

QString FocusName(const Screens& s) {
    QWidget* focus = s.Window(WindowId::frmCapitals)->focusWidget();
    return focus ? focus->objectName() : QStringLiteral("none");
}

void Tab(Screens& s) { s.Key(WindowId::frmCapitals, Qt::Key_Tab, {}); }

}  // namespace

class ReaderPresenceTest : public QObject {
    Q_OBJECT
private slots:
    void cleanup() { listening::AssumeScreenReaderListening(false); }
    void readerIsAClientThatHearsFocus_data();
    void readerIsAClientThatHearsFocus();
    void changesAreSignalledOnce();
    void readerComingAndGoingMidQuestion();
};

void ReaderPresenceTest::readerIsAClientThatHearsFocus_data() {
    QTest::addColumn<QString>("event");
    QTest::addColumn<bool>("hears");
    // What Orca 43 asks for, in the registry's two spellings.
    QTest::newRow("focus:") << "focus:" << true;
    QTest::newRow("state-changed:focused") << "object:state-changed:focused" << true;
    QTest::newRow("StateChanged:Focused") << "Object:StateChanged:Focused" << true;
    // A listener for a class of events hears those below it.
    QTest::newRow("every state change") << "object:state-changed:" << true;
    QTest::newRow("every object event") << "object:" << true;
    QTest::newRow("everything") << "" << true;
    // A tool that follows properties, a window list, a near miss.
    QTest::newRow("checked") << "object:state-changed:checked" << false;
    QTest::newRow("name changes") << "object:property-change:accessible-name" << false;
    QTest::newRow("windows") << "window:activate" << false;
    QTest::newRow("focusable is not focused") << "object:state-changed:focusable" << false;
    QTest::newRow("half a word") << "object:state" << false;
}

void ReaderPresenceTest::readerIsAClientThatHearsFocus() {
    QFETCH(QString, event);
    QFETCH(bool, hears);
    QCOMPARE(listening::ReaderPresence::HearsFocus(event), hears);
}

void ReaderPresenceTest::changesAreSignalledOnce() {
    QSignalSpy spy(listening::ReaderPresence::Instance(), &listening::ReaderPresence::changed);
    listening::AssumeScreenReaderListening(true);
    listening::AssumeScreenReaderListening(true);
    QVERIFY(listening::ScreenReaderListening());
    listening::AssumeScreenReaderListening(false);
    QVERIFY(!listening::ScreenReaderListening());
    QCOMPARE(spy.size(), 2);
    QCOMPARE(spy.at(0).at(0).toBool(), true);
    QCOMPARE(spy.at(1).at(0).toBool(), false);
}

void ReaderPresenceTest::readerComingAndGoingMidQuestion() {
    Screens s;
    s.StartGame();
    Tab(s);
    QCOMPARE(FocusName(s), QStringLiteral("cmdHome"));  // Next waits for an answer
    // A reader starts: the focus goes to the first city at once, with the question, and the
    // cities take the focus from now on, not from the next question on.
    listening::AssumeScreenReaderListening(true);
    QCOMPARE(FocusName(s), QStringLiteral("lblAns(0)"));
    Tab(s);
    QCOMPARE(FocusName(s), QStringLiteral("lblAns(1)"));
    // It quits with the focus on a city: the focus goes back where keys reach without one.
    listening::AssumeScreenReaderListening(false);
    QCOMPARE(FocusName(s), QStringLiteral("cmdHome"));
    Tab(s);
    QCOMPARE(FocusName(s), QStringLiteral("cmdHome"));
    // Back again after an answer: Next has the focus and keeps it.
    s.Click(WindowId::frmCapitals, "lblAns(1)");
    listening::AssumeScreenReaderListening(true);
    listening::AssumeScreenReaderListening(false);
    QVERIFY(FocusName(s) != QLatin1String("lblAns(1)"));
    Tab(s);
    const QString first = FocusName(s);
    Tab(s);
    QCOMPARE(QSet<QString>({first, FocusName(s)}), QSet<QString>({"cmdHome", "cmdNext"}));
}

QTEST_MAIN(ReaderPresenceTest)
#include "reader_presence_test.moc"
