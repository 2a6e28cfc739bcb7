#pragma once

#include "app/window_registry.h"

#include <QAction>
#include <QCoreApplication>
#include <QColor>
#include <QMainWindow>
#include <QMenu>
#include <QPixmap>

namespace screens {

// The caption the title screen, the quiz screen and the victory card share.
//: The window's title bar on the title screen, the quiz screen and the victory card. The
//: names stay as they are.
inline constexpr const char* kGameCaption =
    QT_TRANSLATE_NOOP("Captions", "Brindlewood Presents   -   Frostmarch   -   Globetrek");

// What every window is built from: its caption, a client area below the menu bar, a back
// colour, and one picture drawn at its natural size at the client area's top-left.
struct FormDesign {
    const char* caption;  // in the context "Captions", translated as the window is built
    double clientWidthTwips;
    double clientHeightTwips;
    std::uint32_t backColour;  // 0x00BBGGRR
    const char* picture;  // resource path in English; the child's language's version (PictureIn)
                          // and an @2x version are used where there are
};

// The client area: back colour everywhere, picture at the top-left, never scaled.
class Canvas : public QWidget {
public:
    Canvas(std::uint32_t backColour, const QString& picture, QWidget* parent);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QColor back_;
    QPixmap picture_;
};

// A top-level window of the program. Closing it through its frame unloads it.
class FormWindow : public QMainWindow {
public:
    // `id` is the subclass's kId, which its row in screens/windows.h reads too.
    FormWindow(app::WindowRegistry& registry, app::WindowId id, const FormDesign& design);

    QWidget* Client() const { return centralWidget(); }
    app::WindowId Id() const { return id_; }

protected:
    // A menu on the menu bar, and an item in it that calls `handler` when chosen. Captions
    // mark no access key; they are texts of the context "Menus" (QT_TRANSLATE_NOOP), shown
    // in the child's language.
    QMenu* AddMenu(const char* caption, const char* name);
    template <class Handler>
    QAction* AddItem(QMenu* menu, const char* caption, const char* name, Handler handler) {
        QAction* item = menu->addAction(QCoreApplication::translate("Menus", caption));
        item->setObjectName(QString::fromLatin1(name));
        connect(item, &QAction::triggered, this, handler);
        return item;
    }

    // Sizes the window so the client area below the menu bar has its design size.
    // Call once the menus are in place.
    void FitClientArea();
    // Keeps the outer top-left corner (frame included) at the screen's top-left, also when a
    // window manager adds its frame only after the window is mapped.
    void PlaceAtScreenTopLeft();

    void closeEvent(QCloseEvent* event) override;
    bool event(QEvent* event) override;
    // F10 opens the first menu, as GTK desktops do.
    void keyPressEvent(QKeyEvent* event) override;

    app::WindowRegistry& registry_;

private:
    app::WindowId id_;
    FormDesign design_;
    bool pinnedTopLeft_ = false;
};

// A picture from the resources, decoded once per run (QPixmap::load keeps it in QPixmapCache).
QPixmap Picture(const QString& path);

// The picture in a language: a card's words are drawn into it, so each language has its own
// in cards/<code>/ beside the English one (":/artwork/title.jpg" in German is
// ":/artwork/cards/de/title.jpg"). English, and a picture a language has no version of (the
// world map: it has no words), keep `path`.
QString PictureIn(const QString& path, const QString& code);

}  // namespace screens
