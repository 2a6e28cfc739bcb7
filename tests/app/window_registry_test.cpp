// Input that reaches a window after it was unloaded, and a loaded window shown again.
#include "app/window_registry.h"

#include <QApplication>
#include <QKeyEvent>
#include <QTest>

#include <functional>
#include <map>
#include <memory>
#include <utility>
#include <vector>

using app::WindowId;

namespace {

// A window that counts what reaches it, and may act on a key as a window's handler would.
class Pane : public QWidget {
public:
    int keys = 0;
    int clicks = 0;
    int closes = 0;
    std::function<void(QKeyEvent*)> onKey;

protected:
    void keyPressEvent(QKeyEvent* event) override {
        ++keys;
        if (onKey) onKey(event);
    }
    void mousePressEvent(QMouseEvent*) override { ++clicks; }
    void closeEvent(QCloseEvent*) override { ++closes; }
};

// This layer's own window table: panes in the slots of four windows, each named by a letter
// of the window notation. The registry knows nothing of what a window shows, so any four do.
constexpr std::pair<char, WindowId> kPanes[] = {
    {'T', WindowId::frmHome}, {'Q', WindowId::frmCapitals}, {'V', WindowId::frmSRight},
    {'A', WindowId::frmAbout}};

WindowId PaneOfLetter(QChar letter) {
    for (const auto& [name, id] : kPanes)
        if (letter == QLatin1Char(name)) return id;
    qFatal("no pane has the letter %c", letter.toLatin1());
}

struct Layer {
    app::WindowRegistry registry;
    Layer() {
        QApplication::setQuitOnLastWindowClosed(false);
        for (const auto& [name, id] : kPanes)
            registry.SetFactory(id, [](app::WindowRegistry&) { return std::make_unique<Pane>(); });
    }
    ~Layer() { QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete); }
    Pane* Show(QChar w) { return static_cast<Pane*>(registry.Show(PaneOfLetter(w))); }
    void Unload(QChar w) { registry.Unload(PaneOfLetter(w)); }
};

void Press(QWidget* window) { QTest::keyClick(window, Qt::Key_A, Qt::NoModifier); }

}  // namespace

class WindowRegistryTest : public QObject {
    Q_OBJECT

private slots:
    void keyIntoLeavingWindow_data();
    void keyIntoLeavingWindow();
    void keyHandedBackIntoLeavingWindowIsDropped();
    void otherInputToLeavingWindowIsDropped();
    void showRestoresMinimisedWindow();
    void preparationRunsOnce();
    void windowBuiltAheadIsLoadedAsItOpens();
};

void WindowRegistryTest::keyIntoLeavingWindow_data() {
    QTest::addColumn<QString>("shown");      // windows shown, in order
    QTest::addColumn<QString>("minimised");  // of those, minimised afterwards
    QTest::addColumn<QString>("unloaded");   // then unloaded, in order
    QTest::addColumn<QChar>("typedInto");    // the leaving window the key reaches
    QTest::addColumn<QString>("receives");   // the window that gets it, "" if none

    QTest::newRow("the title going: the quiz shown in its place") << "TQ" << "" << "T" << QChar(u'T') << "Q";
    QTest::newRow("the About card closing, shown last: the title, not the card itself")
        << "TA" << "" << "A" << QChar(u'A') << "T";
    QTest::newRow("the card shown last and the quiz both going: the victory card")
        << "VQA" << "" << "QA" << QChar(u'A') << "V";
    QTest::newRow("the window in front minimised: the live one shown before it")
        << "TAQ" << "Q" << "T" << QChar(u'T') << "A";
    QTest::newRow("every live window minimised: dropped") << "TA" << "A" << "T" << QChar(u'T') << "";
    QTest::newRow("no live window left: dropped") << "TA" << "" << "TA" << QChar(u'A') << "";
}

void WindowRegistryTest::keyIntoLeavingWindow() {
    QFETCH(QString, shown);
    QFETCH(QString, minimised);
    QFETCH(QString, unloaded);
    QFETCH(QChar, typedInto);
    QFETCH(QString, receives);

    Layer layer;
    std::map<QChar, QPointer<Pane>> panes;
    for (QChar w : shown) panes[w] = layer.Show(w);
    for (QChar w : minimised) panes[w]->setWindowState(Qt::WindowMinimized);
    for (QChar w : unloaded) layer.Unload(w);

    Press(panes[typedInto]);

    for (QChar w : shown)
        QCOMPARE(panes[w]->keys, receives == QString(w) ? 1 : 0);
}

void WindowRegistryTest::keyHandedBackIntoLeavingWindowIsDropped() {
    // A live window that passes the key on into the leaving one: the hand-over does not take
    // it a second time, so the key is neither lost in a loop nor delivered twice.
    Layer layer;
    QPointer<Pane> title = layer.Show(u'T');
    Pane* about = layer.Show(u'A');
    about->onKey = [&title](QKeyEvent* event) { QCoreApplication::sendEvent(title, event); };
    layer.Unload(u'T');

    Press(title);

    QCOMPARE(about->keys, 1);
    QCOMPARE(title->keys, 0);
}

void WindowRegistryTest::otherInputToLeavingWindowIsDropped() {
    Layer layer;
    QPointer<Pane> title = layer.Show(u'T');
    Pane* quiz = layer.Show(u'Q');
    layer.Unload(u'T');

    QTest::mouseClick(title, Qt::LeftButton);
    QCloseEvent close;
    QCoreApplication::sendEvent(title, &close);

    QCOMPARE(title->clicks + title->closes, 0);
    QCOMPARE(quiz->clicks + quiz->closes, 0);
}

void WindowRegistryTest::showRestoresMinimisedWindow() {
    Layer layer;
    layer.Show(u'T');
    Pane* about = layer.Show(u'A');
    about->setWindowState(Qt::WindowMinimized);
    layer.Show(u'T');

    QCOMPARE(layer.Show(u'A'), about);
    QVERIFY(!about->isMinimized());
    QVERIFY(about->isVisible());
}

// Every title screen shown asks for the preparations once it is painted; only the first
// request does them.
void WindowRegistryTest::preparationRunsOnce() {
    Layer layer;
    int prepared = 0;
    layer.registry.SetFactory(WindowId::frmCapitals,
                              [](app::WindowRegistry&) { return std::make_unique<Pane>(); },
                              [&prepared] { ++prepared; });
    layer.registry.PrepareOpenings();
    layer.registry.PrepareOpenings();

    QCOMPARE(prepared, 1);
}

// A window with a loader is built while the title waits and loaded only as it opens: each
// game gets a fresh one, and one built ahead is no window of the program's until then.
void WindowRegistryTest::windowBuiltAheadIsLoadedAsItOpens() {
    Layer layer;
    int built = 0;
    std::vector<QWidget*> loaded;
    layer.registry.SetFactory(
        WindowId::frmCapitals,
        [&built](app::WindowRegistry&) {
            ++built;
            return std::make_unique<Pane>();
        },
        {}, [&loaded](QWidget& window) { loaded.push_back(&window); });

    layer.registry.PrepareOpenings();
    layer.registry.PrepareOpenings();
    QCOMPARE(built, 1);
    QVERIFY(loaded.empty());
    QVERIFY(!layer.registry.IsLoaded(WindowId::frmCapitals));
    const QWidget* kept = layer.registry.BuiltAhead(WindowId::frmCapitals);
    QVERIFY(kept);
    QVERIFY2(!kept->windowHandle(), "a window built ahead is no window on the desktop yet");

    Pane* first = layer.Show(u'Q');
    QCOMPARE(first, kept);
    QVERIFY(!layer.registry.BuiltAhead(WindowId::frmCapitals));
    QCOMPARE(built, 1);
    QCOMPARE(loaded, std::vector<QWidget*>{first});
    layer.registry.PrepareOpenings();  // loaded: none is built beside it
    QCOMPARE(built, 1);

    layer.Show(u'T');
    layer.Unload(u'Q');
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    layer.registry.PrepareOpenings();
    QCOMPARE(built, 2);
    layer.Unload(u'T');
    layer.registry.End();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QVERIFY(!layer.registry.BuiltAhead(WindowId::frmCapitals));
    QVERIFY2(QApplication::topLevelWidgets().isEmpty(), "the window built ahead ends with the program");

    // Without one built ahead, it is built as it opens, and loaded all the same.
    Layer again;
    again.registry.SetFactory(WindowId::frmCapitals,
                              [](app::WindowRegistry&) { return std::make_unique<Pane>(); }, {},
                              [&loaded](QWidget& window) { loaded.push_back(&window); });
    loaded.clear();
    QWidget* opened = again.Show(u'Q');
    QCOMPARE(loaded, std::vector<QWidget*>{opened});
}

QTEST_MAIN(WindowRegistryTest)
#include "window_registry_test.moc"
