// Which windows come and go on which event (keys typed at the title screen's menus among
// them), when the program ends, and what every window looks like from outside: caption,
// client area, back colour, icon, menus, buttons.
#include "screens_fixture.h"

#include <QAbstractButton>
#include <QApplication>
#include <QIcon>
#include <QMainWindow>
#include <QMenu>
#include <QMenuBar>
#include <QPointer>
#include <QTest>
#include <QTimer>

using namespace screens_test;

namespace {

const QString kGameCaption = QStringLiteral(GAME_CAPTION);

// Carries out one event of the flow table on whichever window it belongs to.
void Do(Screens& s, const QString& event) {
    const bool onTitle = s.RegistryLoaded().startsWith(u'T');
    if (event == QLatin1String("none")) {
    } else if (event == QLatin1String("key")) {
        s.Key(WindowId::frmHome, Qt::Key_Return, QStringLiteral("\r"));
    } else if (event == QLatin1String("Enter twice")) {
        // The second Enter comes before anything queued has run, and reaches the quiz
        // screen, which is active by then.
        s.Key(WindowId::frmHome, Qt::Key_Return, QStringLiteral("\r"));
        s.Key(WindowId::frmCapitals, Qt::Key_Return, QStringLiteral("\r"));
    } else if (event == QLatin1String("Exit")) {
        s.Trigger(onTitle ? WindowId::frmHome : WindowId::frmCapitals,
                  onTitle ? "mnuExit" : "mnuFileExit");
    } else if (event == QLatin1String("About")) {
        s.Trigger(onTitle ? WindowId::frmHome : WindowId::frmCapitals,
                  onTitle ? "mnuAbout" : "mnuInfoAbout");
    } else if (event == QLatin1String("Home")) {
        s.Click(WindowId::frmCapitals, "cmdHome");
    } else if (event == QLatin1String("win")) {
        s.WinGame();
    } else if (event == QLatin1String("timer")) {
        s.FireVictoryTimer();
    } else if (event.startsWith(QLatin1String("close "))) {
        s.CloseByFrame(test_support::WindowOfLetter(event.back()));
    } else {
        qFatal("unknown event %s", qPrintable(event));
    }
    s.Settle();
}

// "File(Exit) Info(About)": the menu bar's captions, left to right, with their items.
QString Menus(QWidget* window) {
    auto* bar = qobject_cast<QMenuBar*>(static_cast<QMainWindow*>(window)->menuWidget());
    if (!bar) return {};
    QStringList menus;
    for (QAction* menu : bar->actions()) {
        QStringList items;
        for (QAction* item : menu->menu()->actions()) {
            QString text = item->text();
            if (item->isCheckable()) text += QLatin1String("[check]");
            if (!item->shortcut().isEmpty()) text += QLatin1String("[shortcut]");
            items << text;
        }
        menus << menu->text() + u'(' + items.join(u' ') + u')';
    }
    return menus.join(u' ');
}

}  // namespace

class ScreenFlowTest : public QObject {
    Q_OBJECT

private slots:
    void stateTable_data();
    void stateTable();
    void titleKeys_data();
    void titleKeys();
    void keysAtTheMenu_data();
    void keysAtTheMenu();
    void windowDesign_data();
    void windowDesign();
    void victoryCardTimer();
};

void ScreenFlowTest::stateTable_data() {
    QTest::addColumn<QString>("start");
    QTest::addColumn<QString>("event");
    QTest::addColumn<QString>("after");
    QTest::addColumn<bool>("ended");

    QTest::newRow("the program opens on the title screen alone") << "T" << "none" << "T" << false;

    QTest::newRow("T: a key starts a game") << "T" << "key" << "Q" << false;
    QTest::newRow("T+A: a key starts a game beside the card") << "T+A" << "key" << "Q+A" << false;
    QTest::newRow("T: Enter twice leads back to a title screen") << "T" << "Enter twice" << "T" << false;
    QTest::newRow("T+A: Enter twice leads back to a title screen") << "T+A" << "Enter twice" << "T+A" << false;

    QTest::newRow("T: title File>Exit ends by the last-window rule") << "T" << "Exit" << "" << true;
    QTest::newRow("T+A: title File>Exit leaves the About card") << "T+A" << "Exit" << "A" << false;
    QTest::newRow("T: title closed through its frame") << "T" << "close T" << "" << true;
    QTest::newRow("T+A: title closed through its frame") << "T+A" << "close T" << "A" << false;

    QTest::newRow("T: Info>About") << "T" << "About" << "T+A" << false;
    QTest::newRow("Q: Info>About") << "Q" << "About" << "Q+A" << false;
    QTest::newRow("T+A: Info>About again, still one card") << "T+A" << "About" << "T+A" << false;
    QTest::newRow("Q+A: Info>About again, still one card") << "Q+A" << "About" << "Q+A" << false;

    QTest::newRow("Q: Home") << "Q" << "Home" << "T" << false;
    QTest::newRow("Q+A: Home") << "Q+A" << "Home" << "T+A" << false;
    QTest::newRow("Q: quiz File>Exit ends the program") << "Q" << "Exit" << "" << true;
    QTest::newRow("Q+A: quiz File>Exit takes the About card too") << "Q+A" << "Exit" << "" << true;
    QTest::newRow("Q: the winning answer") << "Q" << "win" << "V" << false;
    QTest::newRow("Q+A: the winning answer") << "Q+A" << "win" << "V+A" << false;
    QTest::newRow("Q: quiz closed through its frame") << "Q" << "close Q" << "" << true;
    QTest::newRow("Q+A: quiz closed through its frame") << "Q+A" << "close Q" << "A" << false;

    QTest::newRow("V: the timer brings a fresh title screen") << "V" << "timer" << "T" << false;
    QTest::newRow("V+A: the timer brings a fresh title screen") << "V+A" << "timer" << "T+A" << false;
    QTest::newRow("V: card closed before its timer") << "V" << "close V" << "" << true;
    QTest::newRow("V+A: card closed before its timer") << "V+A" << "close V" << "A" << false;

    QTest::newRow("T+A: About card closed") << "T+A" << "close A" << "T" << false;
    QTest::newRow("Q+A: About card closed") << "Q+A" << "close A" << "Q" << false;
    QTest::newRow("V+A: About card closed") << "V+A" << "close A" << "V" << false;
    QTest::newRow("A: the last window closed") << "A" << "close A" << "" << true;
}

void ScreenFlowTest::stateTable() {
    QFETCH(QString, start);
    QFETCH(QString, event);
    QFETCH(QString, after);
    QFETCH(bool, ended);

    Screens s;
    s.Reach(start);
    QCOMPARE(s.Loaded(), start);
    QCOMPARE(s.Ended(), false);
    const QPointer<QWidget> about = s.RegistryLoaded().contains(u'A') ? s.Window(WindowId::frmAbout) : nullptr;
    const QPointer<QWidget> title = s.RegistryLoaded().startsWith(u'T') ? s.Window(WindowId::frmHome) : nullptr;

    Do(s, event);

    QCOMPARE(s.Loaded(), after);
    QCOMPARE(s.RegistryLoaded(), after);
    QCOMPARE(s.Ended(), ended);
    QCOMPARE(s.EndedSignals(), ended ? 1 : 0);
    // An About card open before and after is the same card; a title screen that went was
    // destroyed, so the one that comes back is built afresh.
    if (start.contains(u'A')) {
        QCOMPARE(about.isNull(), !after.contains(u'A'));
        if (!about.isNull()) QVERIFY(s.Window(WindowId::frmAbout) == about);
    }
    if (start.startsWith(u'T')) {
        const bool keepsTitle = event == QLatin1String("none") || event == QLatin1String("About") ||
                                event == QLatin1String("close A");
        QCOMPARE(title.isNull(), !keepsTitle);
    }
}

void ScreenFlowTest::titleKeys_data() {
    QTest::addColumn<QString>("start");
    QTest::addColumn<WindowId>("target");
    QTest::addColumn<int>("key");
    QTest::addColumn<QString>("text");  // what X gives for the key
    QTest::addColumn<Qt::KeyboardModifiers>("modifiers");
    QTest::addColumn<bool>("starts");

    const auto row = [](const char* name, int key, const char* text, Qt::KeyboardModifiers mods,
                        bool starts) {
        QTest::newRow(name) << "T" << WindowId::frmHome << key << QString::fromLatin1(text) << mods
                            << starts;
    };
    const Qt::KeyboardModifiers none;
    row("Enter", Qt::Key_Return, "\r", none, true);
    row("keypad Enter", Qt::Key_Enter, "\r", Qt::KeypadModifier, true);
    row("Space", Qt::Key_Space, " ", none, true);
    row("letter", Qt::Key_Q, "q", none, true);
    row("capital letter", Qt::Key_Q, "Q", Qt::ShiftModifier, true);
    row("digit", Qt::Key_7, "7", none, true);
    row("punctuation", Qt::Key_Comma, ",", none, true);
    row("shifted punctuation", Qt::Key_Question, "?", Qt::ShiftModifier, true);
    row("Backspace", Qt::Key_Backspace, "\b", none, true);
    row("Escape", Qt::Key_Escape, "\x1b", none, true);
    row("Tab", Qt::Key_Tab, "\t", none, true);
    row("Shift+Tab, for which Qt gives no text", Qt::Key_Backtab, "", Qt::ShiftModifier, true);
    row("Ctrl+A", Qt::Key_A, "\x01", Qt::ControlModifier, true);

    row("arrow left", Qt::Key_Left, "", none, false);
    row("arrow down", Qt::Key_Down, "", none, false);
    row("F1", Qt::Key_F1, "", none, false);
    row("F12", Qt::Key_F12, "", none, false);
    row("Insert", Qt::Key_Insert, "", none, false);
    row("Delete, although X gives it DEL", Qt::Key_Delete, "\x7f", none, false);
    row("Home", Qt::Key_Home, "", none, false);
    row("End", Qt::Key_End, "", none, false);
    row("Page Up", Qt::Key_PageUp, "", none, false);
    row("Page Down", Qt::Key_PageDown, "", none, false);
    row("Shift alone", Qt::Key_Shift, "", Qt::ShiftModifier, false);
    row("Ctrl alone", Qt::Key_Control, "", Qt::ControlModifier, false);
    row("Alt alone", Qt::Key_Alt, "", Qt::AltModifier, false);
    row("Alt with a letter belongs to the menu bar", Qt::Key_F, "f", Qt::AltModifier, false);

    QTest::newRow("Enter on the About card") << "T+A" << WindowId::frmAbout << int(Qt::Key_Return)
                                             << "\r" << none << false;
    QTest::newRow("letter on the About card") << "T+A" << WindowId::frmAbout << int(Qt::Key_Q)
                                              << "q" << none << false;
}

void ScreenFlowTest::titleKeys() {
    QFETCH(QString, start);
    QFETCH(WindowId, target);
    QFETCH(int, key);
    QFETCH(QString, text);
    QFETCH(Qt::KeyboardModifiers, modifiers);
    QFETCH(bool, starts);

    Screens s;
    s.Reach(start);
    s.Key(target, Qt::Key(key), text, modifiers);
    s.Settle();

    QCOMPARE(s.Loaded(), starts ? QString(start).replace(u'T', u'Q') : start);
}

void ScreenFlowTest::keysAtTheMenu_data() {
    QTest::addColumn<QString>("opened");  // a menu opened by the mouse, or "Alt" pressed alone
    QTest::addColumn<int>("key");
    QTest::addColumn<QString>("text");
    QTest::newRow("File open, a letter") << "File" << int(Qt::Key_Q) << "q";
    QTest::newRow("Info open, a digit") << "Info" << int(Qt::Key_7) << "7";
    QTest::newRow("Info open, Space") << "Info" << int(Qt::Key_Space) << " ";
    QTest::newRow("Alt, then a letter") << "Alt" << int(Qt::Key_Q) << "q";
    QTest::newRow("Alt, then Tab") << "Alt" << int(Qt::Key_Tab) << "\t";
}

// A key typed while the title screen's menu bar has the keyboard goes to the menus.
void ScreenFlowTest::keysAtTheMenu() {
    QFETCH(QString, opened);
    QFETCH(int, key);
    QFETCH(QString, text);

    Screens s;
    auto* title = static_cast<QMainWindow*>(s.Window(WindowId::frmHome));
    title->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(title));
    auto* bar = qobject_cast<QMenuBar*>(title->menuWidget());
    QVERIFY(bar);
    if (opened == QLatin1String("Alt")) {
        s.Key(WindowId::frmHome, Qt::Key_Alt, QString(), Qt::AltModifier);
        QVERIFY(bar->hasFocus() && bar->activeAction());
    } else {
        QAction* menu = nullptr;
        for (QAction* action : bar->actions())
            if (action->text() == opened) menu = action;
        QVERIFY(menu);
        QTest::mouseClick(bar, Qt::LeftButton, {}, bar->actionGeometry(menu).center());
        QTRY_VERIFY(QApplication::activePopupWidget());
    }
    s.Key(WindowId::frmHome, Qt::Key(key), text);
    s.Settle();
    QCOMPARE(s.Loaded(), QStringLiteral("T"));

    // Once the menus let the keyboard go, the same key starts a game.
    while (QWidget* popup = QApplication::activePopupWidget()) popup->close();
    if (bar->activeAction()) s.Key(WindowId::frmHome, Qt::Key_Escape, QStringLiteral("\x1b"));
    s.Settle();
    QCOMPARE(s.Loaded(), QStringLiteral("T"));
    s.Key(WindowId::frmHome, Qt::Key(key), text);
    s.Settle();
    QCOMPARE(s.Loaded(), QStringLiteral("Q"));
}

void ScreenFlowTest::windowDesign_data() {
    QTest::addColumn<QString>("reach");
    QTest::addColumn<WindowId>("id");
    QTest::addColumn<QString>("caption");
    QTest::addColumn<QSize>("client");
    QTest::addColumn<QColor>("back");
    QTest::addColumn<QString>("menus");
    QTest::addColumn<bool>("atTopLeft");

    QTest::newRow("title screen") << "T" << WindowId::frmHome << kGameCaption << QSize(632, 434)
                                  << QColor(0, 0, 0) << "File(Exit) Info(About)" << true;
    QTest::newRow("quiz screen") << "Q" << WindowId::frmCapitals << kGameCaption << QSize(632, 434)
                                 << QColor(0, 255, 255) << "File(Exit) Sounds(On Off) Info(About)"
                                 << true;
    QTest::newRow("victory card") << "V" << WindowId::frmSRight << kGameCaption << QSize(632, 453)
                                  << QColor(0, 0, 255) << "" << false;
    QTest::newRow("About card") << "T+A" << WindowId::frmAbout << QStringLiteral(ABOUT_CAPTION)
                                << QSize(632, 308) << QColor(0, 0, 0) << "" << false;
    RequireRowForEachWindow({WindowId::frmHome, WindowId::frmCapitals, WindowId::frmSRight,
                             WindowId::frmAbout});
}

void ScreenFlowTest::windowDesign() {
    QFETCH(QString, reach);
    QFETCH(WindowId, id);
    QFETCH(QString, caption);
    QFETCH(QSize, client);
    QFETCH(QColor, back);
    QFETCH(QString, menus);
    QFETCH(bool, atTopLeft);

    Screens s;
    s.Reach(reach);
    QCOMPARE(s.Loaded(), reach);
    auto* window = static_cast<QMainWindow*>(s.Window(id));

    QCOMPARE(window->windowTitle(), caption);
    QCOMPARE(Menus(window), menus);

    // The client area lies wholly below the menu bar and has the design size.
    const int menuHeight = window->menuWidget() ? window->menuWidget()->height() : 0;
    QCOMPARE(window->centralWidget()->geometry(), QRect(QPoint(0, menuHeight), client));
    QCOMPARE(window->size(), client + QSize(0, menuHeight));
    if (atTopLeft) QCOMPARE(window->frameGeometry().topLeft(), QPoint(0, 0));

    // Its own icon, not one borrowed from the application.
    const QImage globe = QIcon(QStringLiteral(":/artwork/globe.ico")).pixmap(32, 32).toImage();
    QVERIFY(!globe.isNull());
    QVERIFY(!window->windowIcon().isNull());
    QCOMPARE(window->windowIcon().pixmap(32, 32).toImage(), globe);

    // The menu bar is the desktop's ordinary one, in its font whatever the window's controls
    // use; and buttons are the system's grey, whatever the window's back colour.
    if (QWidget* bar = window->menuWidget()) QCOMPARE(bar->font(), QApplication::font("QMenuBar"));
    for (QAbstractButton* button : window->findChildren<QAbstractButton*>()) {
        for (QPalette::ColorGroup group : {QPalette::Active, QPalette::Inactive, QPalette::Disabled})
            for (QPalette::ColorRole role : {QPalette::Window, QPalette::Button, QPalette::Light,
                                             QPalette::Dark, QPalette::Mid, QPalette::Shadow})
                QCOMPARE(button->palette().color(group, role),
                         QApplication::palette(button).color(group, role));
    }

    // The back colour shows wherever the picture does not reach.
    window->resize(1000, 800);
    const QImage drawn = window->centralWidget()->grab().toImage();
    QCOMPARE(drawn.pixelColor(drawn.width() - 1, drawn.height() - 1), back);
}

void ScreenFlowTest::victoryCardTimer() {
    Screens s;
    s.Reach(QStringLiteral("V"));
    QCOMPARE(s.Loaded(), QStringLiteral("V"));
    QWidget* card = s.Window(WindowId::frmSRight);
    auto* timer = card->findChild<QTimer*>(QStringLiteral("Timer1"));
    QVERIFY(timer);
    QVERIFY(timer->isActive());
    QCOMPARE(timer->interval(), 2500);
    QCOMPARE(timer->timerType(), Qt::PreciseTimer);
    QWidget* media = s.Control(WindowId::frmSRight, "MMControl1");
    QVERIFY(media->isVisible());
    QCOMPARE(media->geometry(), QRect(0, 0, 26, 22));
}

QTEST_MAIN(ScreenFlowTest)
#include "screen_flow_test.moc"
