#include "screens/frm_home.h"

#include <QApplication>
#include <QKeyEvent>
#include <QMenuBar>
#include <QTimer>

namespace screens {
namespace {

constexpr FormDesign kDesign{kGameCaption, 9480, 6510, 0x000000, ":/artwork/title.jpg"};

// Long after the event loop has waited once, long before any child's key.
constexpr int kPrepareAfterPaintMs = 50;

}  // namespace

frmHome::frmHome(app::WindowRegistry& registry) : FormWindow(registry, kId, kDesign) {
    QMenu* mnuFile = AddMenu(QT_TRANSLATE_NOOP("Menus", "File"), "mnuFile");
    AddItem(mnuFile, QT_TRANSLATE_NOOP("Menus", "Exit"), "mnuExit", [this] { mnuExit_Click(); });
    QMenu* mnuInfo = AddMenu(QT_TRANSLATE_NOOP("Menus", "Info"), "mnuInfo");
    AddItem(mnuInfo, QT_TRANSLATE_NOOP("Menus", "About"), "mnuAbout", [this] { mnuAbout_Click(); });

    FitClientArea();
    PlaceAtScreenTopLeft();
    Client()->installEventFilter(this);
}

bool frmHome::eventFilter(QObject* watched, QEvent* event) {
    // Once the title is painted, the other windows' openings are prepared in the idle time
    // before the key, so the next screen shows within a frame of it. Not at once: the
    // title's pixels, and the window's mapping, reach the display only when the event loop
    // next waits, which a zero timer would put off until the preparation is done.
    if (watched == Client() && event->type() == QEvent::Paint) {
        Client()->removeEventFilter(this);
        QTimer::singleShot(kPrepareAfterPaintMs, this,
                           [this] { registry_.PrepareOpenings(); });
    }
    return FormWindow::eventFilter(watched, event);
}

bool frmHome::TypesCharacter(const QKeyEvent& event) {
    // Alt combinations belong to the menu bar, and Delete types nothing, although X reports
    // it as the DEL character. Shift+Tab is the Tab key, which types a tab whatever the Shift
    // key, as Shift with any other key types a character; Qt alone gives it no text.
    if (event.modifiers() & Qt::AltModifier) return false;
    if (event.key() == Qt::Key_Delete) return false;
    if (event.key() == Qt::Key_Backtab) return true;
    return !event.text().isEmpty();
}

void frmHome::keyPressEvent(QKeyEvent* event) {
    // A key that an open menu, or the menu bar after Alt, does not take comes on to the
    // window; it was typed at the menus all the same. The menu bar has the keyboard while it
    // has both the focus and an active item: the focus may stay after Escape, and the mouse
    // alone makes an item active.
    const bool atMenu = QApplication::activePopupWidget() ||
                        (menuBar()->hasFocus() && menuBar()->activeAction());
    if (!atMenu && TypesCharacter(*event)) {
        Form_KeyPress();
    } else {
        FormWindow::keyPressEvent(event);
    }
}

void frmHome::Form_KeyPress() {
    registry_.Show(app::WindowId::frmCapitals);
    registry_.Unload(app::WindowId::frmHome);
}

void frmHome::mnuExit_Click() { registry_.Unload(app::WindowId::frmHome); }

void frmHome::mnuAbout_Click() { registry_.Show(app::WindowId::frmAbout); }

}  // namespace screens
