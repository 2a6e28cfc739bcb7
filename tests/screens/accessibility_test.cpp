// The windows as a screen reader reads them in process: the answer panels as push buttons
// whose action does what a click does, the question as one phrase, the right panel, the
// sleigh's progress and the cards' words. The offscreen platform has no accessibility
// bridge, so the events that announce each change are heard by the e2e game on AT-SPI.
#include "screens_fixture.h"

#include <QAccessible>
#include <QAccessibleActionInterface>
#include <QAccessibleValueInterface>
#include <QLabel>
#include <QTest>

using namespace screens_test;

namespace {

QAccessibleInterface* Accessible(QObject* object) {
    QAccessibleInterface* iface = QAccessible::queryAccessibleInterface(object);
    if (!iface) qFatal("no accessible interface for %s", qPrintable(object->objectName()));
    return iface;
}

QStringList Actions(QObject* object) { return Accessible(object)->actionInterface()->actionNames(); }

void Press(QObject* object) {
    Accessible(object)->actionInterface()->doAction(QAccessibleActionInterface::pressAction());
}

// "P" pressable, "-" disabled without an action; "R" marks the panel reported right. One
// letter pair per panel: "P P P P " before an answer, "-R- - - " after one on Columbia.
QString Panels(const Screens& s) {
    QString text;
    for (int k = 0; k < 4; ++k) {
        QAccessibleInterface* panel = Accessible(s.Panel(k));
        const bool pressable = !panel->state().disabled &&
                               Actions(s.Panel(k)) == QStringList{QAccessibleActionInterface::pressAction()};
        const bool disabledWithoutAction = panel->state().disabled && Actions(s.Panel(k)).isEmpty();
        const bool right = panel->state().checked;
        if (right != (panel->text(QAccessible::Description) == QLatin1String("the right answer")))
            return QStringLiteral("panel %1 disagrees with itself").arg(k);
        text += pressable ? u'P' : disabledWithoutAction ? u'-' : u'?';
        text += right ? u'R' : u' ';
    }
    return text;
}

int Sleigh(const Screens& s) {
    QAccessibleInterface* sleigh = Accessible(s.Control(WindowId::frmCapitals, "imgBus"));
    QAccessibleValueInterface* value = sleigh->valueInterface();
    if (!value || sleigh->role() != QAccessible::ProgressBar || value->maximumValue() != 24 ||
        value->minimumValue() != 0)
        return -1;
    return value->currentValue().toInt();
}

QString Question(const Screens& s) {
    return Accessible(s.Control(WindowId::frmCapitals, "lblQuestion"))->text(QAccessible::Name);
}

}  // namespace

class AccessibilityTest : public QObject {
    Q_OBJECT

private slots:
    void freshQuestion();
    void pressActsLikeAClick_data();
    void pressActsLikeAClick();
    void nextBringsTheNewQuestion();
    void wholeGameByActions();
    void cardsSayWhatTheirPicturesSay_data();
    void cardsSayWhatTheirPicturesSay();
};

void AccessibilityTest::freshQuestion() {
    Screens s;
    s.DrawRows({81});  // Paraguay
    s.StartGame();
    QCOMPARE(Question(s), QStringLiteral("What is the capital of Paraguay?"));
    QCOMPARE(Panels(s), QStringLiteral("P P P P "));
    for (int k = 0; k < 4; ++k) {
        QAccessibleInterface* panel = Accessible(s.Panel(k));
        QCOMPARE(panel->role(), QAccessible::Button);
        QCOMPARE(panel->text(QAccessible::Name), s.Panel(k)->text());
        QVERIFY(!panel->state().focusable);  // the tab order stays Next, Home
    }
    QCOMPARE(Sleigh(s), 0);
}

void AccessibilityTest::pressActsLikeAClick_data() {
    QTest::addColumn<int>("pressed");
    QTest::addColumn<QString>("panels");
    QTest::addColumn<int>("sleigh");
    // Row 0 is Columbia: panel 0 right.
    QTest::newRow("right") << 0 << "-R- - - " << 1;
    QTest::newRow("wrong") << 2 << "-R- - - " << 0;
}

void AccessibilityTest::pressActsLikeAClick() {
    QFETCH(int, pressed);
    QFETCH(QString, panels);
    QFETCH(int, sleigh);
    Screens s;
    s.StartGame();
    const QPoint start = s.SleighAt();
    Press(s.Panel(pressed));
    QCOMPARE(Panels(s), panels);
    QCOMPARE(Sleigh(s), sleigh);
    QCOMPARE(s.SleighAt() != start, sleigh == 1);
    QVERIFY(s.Control(WindowId::frmCapitals, "cmdNext")->isEnabled());

    // A disabled panel has no action, and asking for one anyway does nothing.
    Press(s.Panel(0));
    QCOMPARE(Panels(s), panels);
    QCOMPARE(Sleigh(s), sleigh);
    QCOMPARE(s.Cues().size(), std::size_t(sleigh));
}

void AccessibilityTest::nextBringsTheNewQuestion() {
    Screens s;
    s.DrawRows({0, 121});  // Columbia, then Bolivia
    s.StartGame();
    Press(s.Panel(1));
    s.Click(WindowId::frmCapitals, "cmdNext");
    QCOMPARE(Question(s), QStringLiteral("What is the capital of Bolivia?"));
    QCOMPARE(Panels(s), QStringLiteral("P P P P "));
}

void AccessibilityTest::wholeGameByActions() {
    Screens s;
    s.StartGame();
    for (int right = 1; right <= 24; ++right) {
        Press(s.Panel(0));  // every draw is Columbia, panel 0 right
        if (right == 24) break;
        QCOMPARE(Sleigh(s), right);
        // Next's own action clicks it after a short animation.
        Press(s.Control(WindowId::frmCapitals, "cmdNext"));
        QTRY_COMPARE(Panels(s), QStringLiteral("P P P P "));
    }
    s.Settle();
    QCOMPARE(s.Loaded(), QStringLiteral("V"));
}

void AccessibilityTest::cardsSayWhatTheirPicturesSay_data() {
    QTest::addColumn<QString>("state");
    QTest::addColumn<int>("card");
    QTest::addColumn<QStringList>("words");
    QTest::newRow("title") << "T" << int(WindowId::frmHome)
                           << QStringList{"Globetrek", "Press any key to fly round the world!",
                                          "No snowmen were melted in making this game."};
    QTest::newRow("victory") << "V" << int(WindowId::frmSRight)
                             << QStringList{"Well done! You flew round the world!"};
    QTest::newRow("About") << "A" << int(WindowId::frmAbout)
                           << QStringList{"Brindlewood", "7 Tinsel Lane, Snowdrift Hollow",
                                          "Frostmarch FM1 2XM", "hello@brindlewood.example.org",
                                          "Telephone 555-0142", "Programming: the Globetrek team"};
}

void AccessibilityTest::cardsSayWhatTheirPicturesSay() {
    QFETCH(QString, state);
    QFETCH(int, card);
    QFETCH(QStringList, words);
    Screens s;
    s.Reach(state);
    const QString description = Accessible(s.Window(static_cast<WindowId>(card)))->text(QAccessible::Description);
    for (const QString& phrase : words) QVERIFY2(description.contains(phrase), qPrintable(description));
}

QTEST_MAIN(AccessibilityTest)
#include "accessibility_test.moc"
