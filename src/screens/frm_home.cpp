#include "frm_home.h"

#include <QAction>
#include <QKeyEvent>
#include <QMenuBar>

namespace screens {
namespace {

constexpr FormDesign kDesign{app::WindowId::frmHome, kGameCaption, 9480, 6510, 0x000000,
                             ":/artwork/title.jpg"};

}  // namespace

frmHome::frmHome(app::WindowRegistry& registry) : FormWindow(registry, kDesign) {
    QMenu* mnuFile = menuBar()->addMenu(QStringLiteral("File"));
    mnuFile->setObjectName(QStringLiteral("mnuFile"));
    QAction* mnuExit = mnuFile->addAction(QStringLiteral("Exit"));
    mnuExit->setObjectName(QStringLiteral("mnuExit"));
    connect(mnuExit, &QAction::triggered, this, &frmHome::mnuExit_Click);

    QMenu* mnuInfo = menuBar()->addMenu(QStringLiteral("Info"));
    mnuInfo->setObjectName(QStringLiteral("mnuInfo"));
    QAction* mnuAbout = mnuInfo->addAction(QStringLiteral("About"));
    mnuAbout->setObjectName(QStringLiteral("mnuAbout"));
    connect(mnuAbout, &QAction::triggered, this, &frmHome::mnuAbout_Click);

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
