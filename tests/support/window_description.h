#pragma once

// One description of the program's windows for every test: each window's letter, kind,
// caption, client size, menus and their items, read from the program itself (screens/windows.h,
// the windows as their designs build them, the menus as built). tests/support/describe_windows
// prints it as JSON at build time; the in-process harnesses and the scripts that drive the
// built program from outside read that file, so none of them is taught the windows by hand.

#include "app/window_registry.h"

#include <QByteArray>
#include <QSize>
#include <QString>

#include <optional>
#include <vector>

namespace test_support {

struct DescribedItem {
    QString name;   // its object name, e.g. "mnuAbout"
    QString text;   // as the menu shows it
    QString shows;  // the windows choosing it shows, in the window notation; "" for none
};

struct DescribedMenu {
    QString name;
    QString text;
    std::vector<DescribedItem> items;  // top to bottom
};

struct DescribedWindow {
    QChar letter;  // screens/windows.h
    QString kind;  // its class
    QString caption;
    QSize client;  // pixels below the menu bar
    std::vector<DescribedMenu> menus;  // left to right

    // The item of that name; nullptr when this window has none.
    const DescribedItem* Item(const QString& name) const;
    // "File(mnuExit) Info(mnuAbout)": the menus by text, their items by name.
    QString MenuOutline() const;
};

// The description, built afresh from the program: each window shown by its registry, and each
// menu item chosen once in a program of its own to see what it shows.
std::vector<DescribedWindow> DescribeWindows();
QByteArray ToJson(const std::vector<DescribedWindow>& windows);

// The description the build printed (describe_windows), read once; a window of
// screens/windows.h that it lacks stops the run, naming the window.
const std::vector<DescribedWindow>& Described();
const DescribedWindow& Described(app::WindowId id);
// The item of window `from` that shows window `shown` (and nothing else); none when no item does.
std::optional<QString> ItemShowing(app::WindowId from, app::WindowId shown);

}  // namespace test_support
