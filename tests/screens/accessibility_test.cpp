// The windows as a screen reader reads them in process: the answer panels as push buttons
// whose action does what a click does, the question as one phrase, the right panel, the
// sleigh's progress and the cards' words; and, while a reader listens, the keys that reach
// and press the panels and the words said for each step. The offscreen platform has no
// accessibility bridge: listening is switched on by hand, and what Orca makes of it all is
// heard in the e2e games.
#include "screens_fixture.h"

#include "listening/reader_presence.h"
#include "listening/spoken_words.h"
#include "screens/windows.h"

#include <QAccessible>
#include <QAccessibleActionInterface>
#include <QAccessibleValueInterface>
#include <QLabel>
#include <QApplication>
#include <QMenu>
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

// "+" pressable, "-" disabled without an action; "*" marks the panel reported right. One
// pair of marks per panel: "+ + + + " before an answer, "-*- - - " after one on Columbia.
// (Marks, not letters: the letters are the play notation's.)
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
        text += pressable ? u'+' : disabledWithoutAction ? u'-' : u'?';
        text += right ? u'*' : u' ';
    }
    return text;
}

// The sleigh's value; -1 unless it is an unnamed picture (a reader's review passes it by)
// reading "N of 24".
int Sleigh(const Screens& s) {
    QAccessibleInterface* sleigh = Accessible(s.Control(WindowId::frmCapitals, "imgBus"));
    QAccessibleValueInterface* value = sleigh->valueInterface();
    if (!value || sleigh->role() != QAccessible::Graphic || !sleigh->text(QAccessible::Name).isEmpty() ||
        value->maximumValue() != 24 || value->minimumValue() != 0)
        return -1;
    const int right = value->currentValue().toInt();
    return sleigh->text(QAccessible::Value) == QStringLiteral("%1 of 24").arg(right) ? right : -1;
}

// What a reader hears as the focus lands: the focused control's name, news first.
QString Said(const Screens& s) {
    QWidget* focus = s.Window(WindowId::frmCapitals)->focusWidget();
    return focus ? Accessible(focus)->text(QAccessible::Name) : QStringLiteral("no focus");
}

QString FocusName(const Screens& s) {
    QWidget* focus = s.Window(WindowId::frmCapitals)->focusWidget();
    return focus ? focus->objectName() : QStringLiteral("none");
}

QImage Grab(const Screens& s) { return s.Window(WindowId::frmCapitals)->grab().toImage(); }

QString Question(const Screens& s) {
    return Accessible(s.Control(WindowId::frmCapitals, "lblQuestion"))->text(QAccessible::Name);
}

// What a reader says for a panel: its label where it has one, else its name.
QString SaidFor(QAccessibleInterface* panel) {
    const auto labels = panel->relations(QAccessible::Label);
    return labels.isEmpty() ? panel->text(QAccessible::Name) : labels.front().first->text(QAccessible::Name);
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
    void wordsAreForTheEar_data();
    void wordsAreForTheEar();
    void nothingSaysColonDashOrCopyright();
    void namesAreTheShownTexts_data();
    void namesAreTheShownTexts();
    void newsOfEachInput();
    void f10OpensTheFirstMenu_data();
    void f10OpensTheFirstMenu();

    // While a screen reader listens.
    void cleanup() { listening::AssumeScreenReaderListening(false); }
    void keysReachAndPressThePanels_data();
    void keysReachAndPressThePanels();
    void listenerHearsEachStep();
    void whereAmISaysTheQuestionAndThePlace();
    void theWinIsHeardOnTheCard();
    void focusMarksThePanelForAChildWhoSeesALittle();
    void listeningStartedMidGameReachesThePanelsAtTheNextQuestion();
    void listeningStartedHearsWhatIsOnScreen_data();
    void listeningStartedHearsWhatIsOnScreen();
    void soundsChoiceIsConfirmed();
};

void AccessibilityTest::freshQuestion() {
    Screens s;
    s.DrawRows({81});  // Paraguay
    s.StartGame();
    QCOMPARE(Question(s), QStringLiteral("What is the capital of Paraguay?"));
    QCOMPARE(Panels(s), QStringLiteral("+ + + + "));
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
    QTest::newRow("right") << 0 << "-*- - - " << 1;
    QTest::newRow("wrong") << 2 << "-*- - - " << 0;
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
    QCOMPARE(Panels(s), QStringLiteral("+ + + + "));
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
        QTRY_COMPARE(Panels(s), QStringLiteral("+ + + + "));
    }
    s.Settle();
    QCOMPARE(s.Loaded(), QStringLiteral("V"));
}

void AccessibilityTest::cardsSayWhatTheirPicturesSay_data() {
    QTest::addColumn<QString>("state");
    QTest::addColumn<int>("card");
    QTest::addColumn<QStringList>("words");
    QTest::addColumn<QStringList>("onRequest");  // in the card's review, not said as it appears
    QTest::newRow("title") << "T" << int(WindowId::frmHome)
                           << QStringList{"Globetrek", "Press any key to fly round the world!"} << QStringList{};
    QTest::newRow("victory") << "V" << int(WindowId::frmSRight) << QStringList{"You won!"} << QStringList{};
    QTest::newRow("About") << "A" << int(WindowId::frmAbout) << QStringList{"About Globetrek", "Alt F4"}
                           << QStringList{"Brindlewood", "7 Tinsel Lane, Snowdrift Hollow",
                                          "Frostmarch FM1 2XM", "hello@brindlewood.example.org",
                                          "Telephone 555 0142", "the Globetrek team"};
    // The quiz screen is named briefly, and heard through its controls.
    RequireRowForEachWindow({WindowId::frmHome, WindowId::frmSRight, WindowId::frmAbout},
                            {WindowId::frmCapitals});
}

void AccessibilityTest::cardsSayWhatTheirPicturesSay() {
    QFETCH(QString, state);
    QFETCH(int, card);
    QFETCH(QStringList, words);
    QFETCH(QStringList, onRequest);
    Screens s;
    s.Reach(state);
    QWidget* window = s.Window(static_cast<WindowId>(card));
    const QString name = Accessible(window)->text(QAccessible::Name);
    for (const QString& phrase : words) QVERIFY2(name.contains(phrase), qPrintable(name));
    QString review;
    for (QLabel* label : window->findChildren<QLabel*>()) review += Accessible(label)->text(QAccessible::Name);
    for (const QString& phrase : onRequest) {
        QVERIFY2(review.contains(phrase), qPrintable(review));
        QVERIFY2(!name.contains(phrase), qPrintable(name));
    }
}

void AccessibilityTest::wordsAreForTheEar_data() {
    QTest::addColumn<QString>("words");
    QTest::addColumn<QString>("heard");
    QTest::newRow("a hyphen in a city") << listening::QuestionWords(72)
                                        << "What is the capital of Benin? Cotonou, Porto Novo, Save, Kandi.";
    QTest::newRow("a hyphen in a country") << listening::ResultWords(75, false, 3)
                                           << "The capital of Guinea Bissau is Bissau.";
    QTest::newRow("right") << listening::ResultWords(81, true, 5) << "Right! Asuncion. 5 of 24.";
    QTest::newRow("the last right answer") << listening::ResultWords(78, true, 24)
                                           << "Right! Port au Prince. 24 of 24.";
    QTest::newRow("a place") << listening::PlaceWords(111, 0) << "Fort Sibut, 1 of 4";
    QTest::newRow("colon, dash, copyright")
        << listening::ForTheEar(QStringLiteral("Acme: Games \u00A9 2026 - Snow-day  Co"))
        << "Acme, Games 2026 Snow day Co";
}

void AccessibilityTest::wordsAreForTheEar() {
    QFETCH(QString, words);
    QFETCH(QString, heard);
    QCOMPARE(words, heard);
}

void AccessibilityTest::nothingSaysColonDashOrCopyright() {
    QStringList said;
    for (quiz::Row row = 0; row < quiz::QuestionBank::RowCount; ++row)
        said << listening::QuestionWords(row) << listening::ResultWords(row, false, 0)
             << listening::WonWords();
    for (const auto& window : screens::kAllWindows) said << listening::WindowWords(window.id);
    said << listening::AboutDetailsWords();
    for (const QString& words : said)
        for (QChar c : {QChar(u':'), QChar(u'-'), QChar(0x00A9)})
            QVERIFY2(!words.contains(c), qPrintable(words));
}

void AccessibilityTest::namesAreTheShownTexts_data() {
    QTest::addColumn<bool>("listening");
    QTest::newRow("no reader") << false;
    QTest::newRow("a reader listens: the first city carries the question") << true;
}

void AccessibilityTest::namesAreTheShownTexts() {
    // Every row of the bank in turn: each panel is named by the text it shows, for a braille
    // line and voice control, and what is said for it, as the focus lands on it and in a
    // review, has no hyphen.
    QFETCH(bool, listening);
    listening::AssumeScreenReaderListening(listening);
    Screens s;
    s.StartGame();  // row 0 first: the draw gives it while no row is asked for
    int hyphens = 0;
    for (int row = 0; row < quiz::QuestionBank::RowCount; ++row) {
        for (int k = 0; k < 4; ++k) {
            QAccessibleInterface* panel = Accessible(s.Panel(k));
            const QString shown = QString::fromLatin1(quiz::QuestionBank::Answer(row, k));
            QCOMPARE(s.Panel(k)->text(), shown);
            const QString name = panel->text(QAccessible::Name);
            if (listening && k == 0) {
                QCOMPARE(name, listening::QuestionWords(row) + u' ' + shown);
            } else {
                QCOMPARE(name, shown);
            }
            QCOMPARE(SaidFor(panel), listening::ForTheEar(name));
            // A review and say-all read the text: the name as spoken, the city where the panel
            // shows it, the news nowhere.
            QAccessibleTextInterface* text = panel->textInterface();
            QVERIFY(text);
            QCOMPARE(text->text(0, text->characterCount()), listening::ForTheEar(name));
            const int city = text->characterCount() - static_cast<int>(shown.size());
            QVERIFY(panel->rect().contains(text->characterRect(city)));
            QVERIFY(panel->rect().contains(text->characterRect(text->characterCount() - 1)));
            if (city > 0) QVERIFY(text->characterRect(city - 1).isEmpty());
            hyphens += shown.contains(u'-');
        }
        // The country: named as shown, reviewed as spoken where a hyphen would be said.
        QWidget* country = s.Control(WindowId::frmCapitals, "lblQues");
        QAccessibleInterface* label = Accessible(country);
        const QString shown = QString::fromLatin1(quiz::QuestionBank::Country(row));
        QCOMPARE(label->text(QAccessible::Name), shown);
        if (shown.contains(u'-')) {
            QAccessibleTextInterface* text = label->textInterface();
            QVERIFY(text);
            QCOMPARE(text->text(0, text->characterCount()), listening::ForTheEar(shown));
            for (int k = 0; k < text->characterCount(); ++k)
                QVERIFY(label->rect().contains(text->characterRect(k)));
        }
        if (row + 1 < quiz::QuestionBank::RowCount) {
            s.DrawRows({row + 1});
            // A wrong answer, so that a game of every row is never won, then Next.
            const int wrong = (quiz::QuestionBank::RightColumn(row) + 1) % 4;
            s.Click(WindowId::frmCapitals, qPrintable(QStringLiteral("lblAns(%1)").arg(wrong)));
            s.Click(WindowId::frmCapitals, "cmdNext");
        }
    }
    QCOMPARE(hyphens, 4);
}

void AccessibilityTest::newsOfEachInput() {
    // The news the quiz screen gathers from each input's effects, as the voice is asked to
    // say it. Row 81 is Paraguay, panel 2 right; every question after it row 0, Columbia,
    // panel 0 right.
    Screens s(true);
    s.DrawRows({81});
    s.StartGame();
    const auto heard = [&s] { return s.Spoken().last(); };
    QCOMPARE(heard(), "say: What is the capital of Paraguay? Villarrica, Luque, Asuncion, Concepcion.");
    s.Click(WindowId::frmCapitals, "lblAns(0)");
    QCOMPARE(heard(), QStringLiteral("say: The capital of Paraguay is Asuncion."));
    const qsizetype answered = s.Spoken().size();
    s.Click(WindowId::frmCapitals, "lblAns(2)");  // answered already: no news
    QCOMPARE(s.Spoken().size(), answered);
    s.Click(WindowId::frmCapitals, "cmdNext");
    QCOMPARE(heard(), "say: " + listening::QuestionWords(0));
    for (int right = 1; right < quiz::kRightAnswersToWin; ++right) {
        s.Click(WindowId::frmCapitals, "lblAns(0)");
        QCOMPARE(heard(), QStringLiteral("say after the bells: Right! Bogota. %1 of 24.").arg(right));
        s.Click(WindowId::frmCapitals, "cmdNext");
    }
    // The win is the card's news, which it says as it appears: the quiz screen says no result.
    s.Click(WindowId::frmCapitals, "lblAns(0)");
    QCOMPARE(s.Spoken().mid(s.Spoken().size() - 2),
             (QStringList{"hush", "say after the bells: " + listening::WindowWords(WindowId::frmSRight)}));
    s.Settle();
    QCOMPARE(s.Loaded(), QStringLiteral("V"));
}

void AccessibilityTest::f10OpensTheFirstMenu_data() {
    QTest::addColumn<QString>("state");
    QTest::addColumn<int>("window");
    QTest::newRow("title") << "T" << int(WindowId::frmHome);
    QTest::newRow("quiz") << "Q" << int(WindowId::frmCapitals);
}

void AccessibilityTest::f10OpensTheFirstMenu() {
    // The File menu open with no item chosen, so a reader says the menu's name; Down chooses
    // its first item; Escape closes it and a second Escape leaves the menu bar, the screen as
    // it was.
    QFETCH(QString, state);
    QFETCH(int, window);
    const auto id = static_cast<WindowId>(window);
    Screens s;
    s.Reach(state);
    s.Key(id, Qt::Key_F10, {});
    auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
    QVERIFY(menu);
    QCOMPARE(menu->objectName(), QStringLiteral("mnuFile"));
    QVERIFY(!menu->activeAction());
    QCOMPARE(Accessible(menu)->text(QAccessible::Name), QStringLiteral("File"));
    QTest::keyClick(menu, Qt::Key_Down);
    QVERIFY(menu->activeAction());
    QCOMPARE(menu->activeAction()->text(), QStringLiteral("Exit"));
    QTest::keyClick(menu, Qt::Key_Escape);
    QVERIFY(!QApplication::activePopupWidget());
    s.Key(id, Qt::Key_Escape, QStringLiteral("\x1b"));
    s.Settle();
    QCOMPARE(s.Loaded(), state);
}

void AccessibilityTest::keysReachAndPressThePanels_data() {
    QTest::addColumn<QList<int>>("keys");  // after the quiz screen opens, focus on the first city
    QTest::addColumn<QString>("focused");  // the control with the focus after them
    QTest::addColumn<QString>("panels");   // then, after Space on it if it is a panel
    QTest::addColumn<int>("sleigh");
    const int tab = Qt::Key_Tab, backtab = Qt::Key_Backtab, down = Qt::Key_Down, up = Qt::Key_Up,
              right = Qt::Key_Right, left = Qt::Key_Left;
    // Row 0 is Columbia: panel 0 right.
    QTest::newRow("the first city has the focus") << QList<int>{} << "lblAns(0)" << "-*- - - " << 1;
    QTest::newRow("Down moves on") << QList{down, down} << "lblAns(2)" << "-*- - - " << 0;
    QTest::newRow("Right moves on, Left back") << QList{right, right, left} << "lblAns(1)"
                                                << "-*- - - " << 0;
    QTest::newRow("Tab after the last city reaches Home")
        << QList{tab, tab, tab, tab} << "cmdHome" << "+ + + + " << 0;
    QTest::newRow("Home, then Tab, reaches the first city")
        << QList{up, tab} << "lblAns(0)" << "-*- - - " << 1;
    QTest::newRow("Shift+Tab from Home reaches the last city") << QList{up, backtab} << "lblAns(3)"
                                                               << "-*- - - " << 0;
    QTest::newRow("Up from the first city reaches Home") << QList{up} << "cmdHome" << "+ + + + " << 0;
}

void AccessibilityTest::keysReachAndPressThePanels() {
    QFETCH(QList<int>, keys);
    QFETCH(QString, focused);
    QFETCH(QString, panels);
    QFETCH(int, sleigh);
    listening::AssumeScreenReaderListening(true);
    Screens s;
    s.StartGame();
    QCOMPARE(FocusName(s), QStringLiteral("lblAns(0)"));
    for (int key : keys) s.Key(WindowId::frmCapitals, static_cast<Qt::Key>(key), {});
    QCOMPARE(FocusName(s), focused);
    if (!focused.startsWith(QLatin1String("lblAns"))) return;

    s.Key(WindowId::frmCapitals, Qt::Key_Space, QStringLiteral(" "));
    QCOMPARE(Panels(s), panels);
    QCOMPARE(Sleigh(s), sleigh);
    QCOMPARE(s.Cues().size(), std::size_t(sleigh));
    QCOMPARE(FocusName(s), QStringLiteral("cmdNext"));  // the next step is one key away
    s.Key(WindowId::frmCapitals, Qt::Key_Return, QStringLiteral("\r"));
    QCOMPARE(Panels(s), QStringLiteral("+ + + + "));
    QCOMPARE(FocusName(s), QStringLiteral("lblAns(0)"));
    s.Key(WindowId::frmCapitals, Qt::Key_Enter, QStringLiteral("\r"));  // the keypad's Enter
    QCOMPARE(Panels(s), QStringLiteral("-*- - - "));
}

void AccessibilityTest::listenerHearsEachStep() {
    // However the answer is given, the focus brings the news, and it is old once the focus
    // has moved on.
    listening::AssumeScreenReaderListening(true);
    Screens s;
    s.DrawRows({81, 72, 0});  // Paraguay, Benin, Columbia
    s.StartGame();
    QCOMPARE(Said(s), QStringLiteral("What is the capital of Paraguay? Villarrica, Luque, Asuncion, "
                                     "Concepcion. Villarrica"));
    s.Key(WindowId::frmCapitals, Qt::Key_Down, {});
    QCOMPARE(Said(s), QStringLiteral("Luque"));
    s.Settle();
    s.Key(WindowId::frmCapitals, Qt::Key_Up, {});
    QCOMPARE(Said(s), QStringLiteral("Villarrica"));
    s.Click(WindowId::frmCapitals, "lblAns(0)");  // the mouse
    QCOMPARE(Said(s), QStringLiteral("The capital of Paraguay is Asuncion. Next"));
    s.Click(WindowId::frmCapitals, "cmdNext");
    QCOMPARE(Said(s), QStringLiteral("What is the capital of Benin? Cotonou, Porto Novo, Save, Kandi. Cotonou"));
    s.Settle();
    QCOMPARE(Accessible(s.Control(WindowId::frmCapitals, "cmdNext"))->text(QAccessible::Name),
             QStringLiteral("Next"));
    Press(s.Panel(1));  // the reader's own action
    QCOMPARE(Said(s), QStringLiteral("Right! Porto Novo. 1 of 24. Next"));
    s.Key(WindowId::frmCapitals, Qt::Key_Return, QStringLiteral("\r"));
    s.Key(WindowId::frmCapitals, Qt::Key_Space, QStringLiteral(" "));
    QCOMPARE(Said(s), QStringLiteral("Right! Bogota. 2 of 24. Next"));
}

void AccessibilityTest::whereAmISaysTheQuestionAndThePlace() {
    listening::AssumeScreenReaderListening(true);
    Screens s;
    s.DrawRows({81});
    s.StartGame();
    // A reader says the shortcut, the middle of three parts, only when asked where it is.
    QCOMPARE(Accessible(s.Panel(3))->actionInterface()->keyBindingsForAction(
                 QAccessibleActionInterface::pressAction()),
             (QStringList{"", "What is the capital of Paraguay? Concepcion, 4 of 4", ""}));
    QCOMPARE(Accessible(s.Window(WindowId::frmCapitals))->text(QAccessible::Name),
             QStringLiteral("Globetrek quiz"));
}

void AccessibilityTest::theWinIsHeardOnTheCard() {
    listening::AssumeScreenReaderListening(true);
    Screens s;
    s.StartGame();
    s.WinGame();
    QCOMPARE(s.Loaded(), QStringLiteral("V"));
    QCOMPARE(Accessible(s.Window(WindowId::frmSRight))->text(QAccessible::Name),
             QStringLiteral("24 of 24. You won!"));
}

void AccessibilityTest::focusMarksThePanelForAChildWhoSeesALittle() {
    listening::AssumeScreenReaderListening(true);
    Screens s;
    s.StartGame();
    const QImage focused = Grab(s);
    s.Key(WindowId::frmCapitals, Qt::Key_Up, {});
    QCOMPARE(FocusName(s), QStringLiteral("cmdHome"));
    QVERIFY2(Grab(s) != focused, "the focused panel shows no mark");
}

void AccessibilityTest::listeningStartedMidGameReachesThePanelsAtTheNextQuestion() {
    Screens s;
    s.StartGame();
    s.Key(WindowId::frmCapitals, Qt::Key_Tab, {});
    QCOMPARE(FocusName(s), QStringLiteral("cmdHome"));  // Next is hidden: Tab stays on Home
    s.Click(WindowId::frmCapitals, "lblAns(0)");
    QCOMPARE(FocusName(s), QStringLiteral("cmdHome"));  // a click moves no focus
    listening::AssumeScreenReaderListening(true);
    s.Click(WindowId::frmCapitals, "cmdNext");
    QCOMPARE(FocusName(s), QStringLiteral("lblAns(0)"));
    s.Key(WindowId::frmCapitals, Qt::Key_Tab, {});
    QCOMPARE(FocusName(s), QStringLiteral("lblAns(1)"));
}

void AccessibilityTest::listeningStartedHearsWhatIsOnScreen_data() {
    QTest::addColumn<QString>("play");
    QTest::addColumn<QString>("focused");
    QTest::addColumn<QString>("said");
    QTest::newRow("a question") << "" << "lblAns(0)"
                                << "What is the capital of Columbia? Bogota, Tunja, Medellin, Cartagena. Bogota";
    QTest::newRow("an answer") << "W" << "cmdNext" << "The capital of Columbia is Bogota. Next";
}

void AccessibilityTest::listeningStartedHearsWhatIsOnScreen() {
    // A reader started in the middle of a question (or after its answer) hears it as the
    // focus is put on the control that carries it.
    QFETCH(QString, play);
    QFETCH(QString, focused);
    QFETCH(QString, said);
    Screens s;
    s.StartGame();
    s.Play(play.toStdString());
    QCOMPARE(FocusName(s), QStringLiteral("cmdHome"));
    listening::AssumeScreenReaderListening(true);
    QCOMPARE(FocusName(s), focused);
    QCOMPARE(Said(s), said);
}

void AccessibilityTest::soundsChoiceIsConfirmed() {
    listening::AssumeScreenReaderListening(true);
    Screens s;
    s.StartGame();
    s.Key(WindowId::frmCapitals, Qt::Key_Down, {});
    s.Settle();
    s.Trigger(WindowId::frmCapitals, "mnuSoundsOff");
    QCOMPARE(Said(s), QStringLiteral("Sounds off. Tunja"));
    s.Trigger(WindowId::frmCapitals, "mnuSoundsOn");
    QCOMPARE(Said(s), QStringLiteral("Sounds on. Tunja"));
}

QTEST_MAIN(AccessibilityTest)
#include "accessibility_test.moc"
