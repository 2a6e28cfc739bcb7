#include "screens/form_window.h"

#include "language/language.h"
#include "listening/spoken_words.h"
#include "screens/design.h"
#include "screens/placed_accessibles.h"

#include <QAccessible>
#include <QApplication>
#include <QCloseEvent>
#include <QFile>
#include <QGuiApplication>
#include <QIcon>
#include <QKeyEvent>
#include <QMenuBar>
#include <QPainter>
#include <QTimer>

namespace screens {

QPixmap Picture(const QString& path) {
    // Qt reads the pixel ratio 2 from a file named @2x.
    const QString dense = QString(path).insert(path.lastIndexOf(u'.'), QStringLiteral("@2x"));
    QPixmap pixmap;
    if (qApp->devicePixelRatio() > 1.0 && QFile::exists(dense) && pixmap.load(dense)) return pixmap;
    pixmap.load(path);
    return pixmap;
}

QString PictureIn(const QString& path, const QString& code) {
    const qsizetype folder = path.lastIndexOf(u'/') + 1;
    const QString local = QString(path).insert(folder, QStringLiteral("cards/%1/").arg(code));
    return code != QLatin1String("en") && QFile::exists(local) ? local : path;
}

Canvas::Canvas(std::uint32_t backColour, const QString& picture, QWidget* parent)
    : QWidget(parent), back_(FromColourValue(backColour)),
      picture_(Picture(PictureIn(picture, language::Code()))) {
    // Painted, not set in the palette: the controls on it would take the colour for their
    // frames, and buttons are the system's grey whatever the window's colour.
    setAttribute(Qt::WA_OpaquePaintEvent);
    // Its look is the same whether the window is active or not, so the window's activation
    // repaints the controls that change with it, not the whole picture again.
    QPalette same = palette();
    for (int role = 0; role < QPalette::NColorRoles; ++role) {
        const auto r = static_cast<QPalette::ColorRole>(role);
        same.setBrush(QPalette::Inactive, r, same.brush(QPalette::Active, r));
    }
    setPalette(same);
}

void Canvas::paintEvent(QPaintEvent* event) {
    QPainter painter(this);
    // The colour only where an opaque picture leaves room: a new window's first paint is the
    // first touch of its pixels, and once over them is enough.
    QRegion back(event->rect());
    if (!picture_.hasAlphaChannel())
        back -= QRect(QPoint(0, 0), picture_.deviceIndependentSize().toSize());
    for (const QRect& part : back) painter.fillRect(part, back_);
    painter.drawPixmap(0, 0, picture_);
}

FormWindow::FormWindow(app::WindowRegistry& registry, app::WindowId id, const FormDesign& design)
    : registry_(registry), id_(id), design_(design) {
    // Before any accessible object of a window is asked for: each is made once.
    static const bool placed = (QAccessible::installFactory(&PlacedAccessible), true);
    Q_UNUSED(placed);
    setWindowTitle(QCoreApplication::translate("Captions", design.caption));
    setWindowIcon(QIcon(QStringLiteral(":/artwork/globe.ico")));
    setCentralWidget(new Canvas(design.backColour, QString::fromLatin1(design.picture), this));
    setAttribute(Qt::WA_DeleteOnClose, false);
    // A screen reader names the window as it appears, before anything else: for a card, by
    // the words its picture shows, written for the ear; the quiz screen briefly, instead of
    // its long caption.
    const QString words = listening::WindowWords(id);
    if (!words.isEmpty()) setAccessibleName(words);
}

QMenu* FormWindow::AddMenu(const char* caption, const char* name) {
    QMenu* menu = menuBar()->addMenu(QCoreApplication::translate("Menus", caption));
    menu->setObjectName(QString::fromLatin1(name));
    // A screen reader names an open menu by its title as a window, "File menu": Qt gives
    // a menu none of its own.
    menu->setWindowTitle(menu->title());
    return menu;
}

void FormWindow::FitClientArea() {
    const QSize client(Px(design_.clientWidthTwips), Px(design_.clientHeightTwips));
    const int menuHeight = menuWidget() ? menuWidget()->sizeHint().height() : 0;
    resize(client.width(), client.height() + menuHeight);
}

void FormWindow::PlaceAtScreenTopLeft() {
    move(0, 0);
    pinnedTopLeft_ = true;
}

bool FormWindow::event(QEvent* event) {
    if (pinnedTopLeft_ && event->type() == QEvent::Move && isVisible()) {
        // A reparenting window manager reports its frame only after mapping the window; put
        // the frame, not just the client area, at the corner once, then leave the window to
        // the player.
        if (frameGeometry().topLeft() != QPoint(0, 0)) {
            move(0, 0);
        } else if (frameGeometry() != geometry()) {
            pinnedTopLeft_ = false;
        }
    } else if (pinnedTopLeft_ && event->type() == QEvent::Show) {
        QTimer::singleShot(1000, this, [this] { pinnedTopLeft_ = false; });
    }
    return QMainWindow::event(event);
}

void FormWindow::keyPressEvent(QKeyEvent* event) {
    auto* bar = qobject_cast<QMenuBar*>(menuWidget());
    if (event->key() == Qt::Key_F10 && !(event->modifiers() & ~Qt::KeypadModifier) && bar &&
        !bar->actions().isEmpty()) {
        // The menu bar takes the keyboard as Alt gives it to it (Qt has no call for that), then
        // opens its first menu with no item chosen yet, so that a screen reader says the
        // menu's name ("File."), not its first item's, and the arrows and Escape work as they
        // do after Alt.
        // (An Alt key's event holds the modifiers before it: its own is added as it is read.)
        QKeyEvent altDown(QEvent::ShortcutOverride, Qt::Key_Alt, Qt::NoModifier);
        QCoreApplication::sendEvent(this, &altDown);
        QKeyEvent altUp(QEvent::KeyRelease, Qt::Key_Alt, Qt::AltModifier);
        QCoreApplication::sendEvent(this, &altUp);
        bar->setActiveAction(bar->actions().first());
        return;
    }
    QMainWindow::keyPressEvent(event);
}

void FormWindow::closeEvent(QCloseEvent* event) {
    // Closed through the frame: the window goes, as if unloaded by its own handler.
    event->accept();
    registry_.ClosedByFrame(id_, this);
}

}  // namespace screens
