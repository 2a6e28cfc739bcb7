#include "frm_home.h"

#include <QKeyEvent>

namespace screens {
namespace {

constexpr FormDesign kDesign{app::WindowId::frmHome, kGameCaption, 9480, 6510, 0x000000,
                             ":/artwork/title.jpg"};

}  // namespace

frmHome::frmHome(app::WindowRegistry& registry) : FormWindow(registry, kDesign) {
    QMenu* mnuFile = AddMenu("File", "mnuFile");
    AddItem(mnuFile, "Exit", "mnuExit", [this] { mnuExit_Click(); });
    QMenu* mnuInfo = AddMenu("Info", "mnuInfo");
    AddItem(mnuInfo, "About", "mnuAbout", [this] { mnuAbout_Click(); });

    FitClientArea();
    PlaceAtScreenTopLeft();
}

bool frmHome::TypesCharacter(const QKeyEvent& event) {
    // Alt combinations belong to the menu bar, and Delete types nothing, although X reports
    // it as the DEL character.
    if (event.modifiers() & Qt::AltModifier) return false;
    if (event.key() == Qt::Key_Delete) return false;
    return !event.text().isEmpty();
}

void frmHome::keyPressEvent(QKeyEvent* event) {
    if (TypesCharacter(*event)) {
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
