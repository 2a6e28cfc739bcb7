#include "support/window_description.h"

#include "support/program_under_test.h"

#include <QAction>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QMainWindow>
#include <QMenu>
#include <QMenuBar>

#include <cxxabi.h>

#include <cstdlib>
#include <memory>
#include <typeinfo>

namespace test_support {
namespace {

// The class of a window without its namespace: "frmHome".
QString ClassOf(const QWidget& window) {
    int status = 0;
    const std::unique_ptr<char, void (*)(void*)> name(
        abi::__cxa_demangle(typeid(window).name(), nullptr, nullptr, &status), std::free);
    const QString full = QString::fromLatin1(status == 0 ? name.get() : typeid(window).name());
    return full.section(QStringLiteral("::"), -1);
}

// The windows loaded now, in the window notation.
QString LoadedIn(const app::WindowRegistry& registry) {
    PerWindow<int> loaded;
    for (const screens::WindowDeclaration& window : screens::kAllWindows)
        loaded[window.id] = registry.IsLoaded(window.id) ? 1 : 0;
    return Notation(loaded);
}

// What choosing one item shows: a program of its own, opened on the title, with the item's
// window shown beside it, then the item chosen.
QString WhatItemShows(app::WindowId window, const QString& item) {
    ProgramUnderTest program([] { return 0.5; }, [](const QString&) {});
    app::WindowRegistry& registry = program.Registry();
    QWidget* shown = registry.IsLoaded(window) ? registry.Window(window) : registry.Show(window);
    Settle();
    const QString before = LoadedIn(registry);
    if (auto* action = shown->findChild<QAction*>(item)) action->trigger();
    Settle();
    QString shows;
    for (const screens::WindowDeclaration& declared : screens::kAllWindows)
        if (registry.IsLoaded(declared.id) && !before.contains(QLatin1Char(declared.letter)))
            shows += shows.isEmpty() ? Letter(declared.id) : u'+' + Letter(declared.id);
    return shows;
}

QString JsonPath() { return QStringLiteral(GLOBETREK_WINDOWS_JSON); }

std::vector<DescribedWindow> FromJson(const QByteArray& json) {
    std::vector<DescribedWindow> windows;
    for (const QJsonValue w : QJsonDocument::fromJson(json).object().value(QLatin1String("windows")).toArray()) {
        const QJsonObject o = w.toObject();
        DescribedWindow window;
        window.letter = o.value(QLatin1String("letter")).toString().at(0);
        window.kind = o.value(QLatin1String("kind")).toString();
        window.caption = o.value(QLatin1String("caption")).toString();
        const QJsonArray client = o.value(QLatin1String("client")).toArray();
        window.client = QSize(client.at(0).toInt(), client.at(1).toInt());
        for (const QJsonValue m : o.value(QLatin1String("menus")).toArray()) {
            DescribedMenu menu{m[QLatin1String("name")].toString(), m[QLatin1String("text")].toString(), {}};
            for (const QJsonValue i : m[QLatin1String("items")].toArray())
                menu.items.push_back({i[QLatin1String("name")].toString(), i[QLatin1String("text")].toString(),
                                      i[QLatin1String("shows")].toString()});
            window.menus.push_back(menu);
        }
        windows.push_back(window);
    }
    return windows;
}

}  // namespace

const DescribedItem* DescribedWindow::Item(const QString& name) const {
    for (const DescribedMenu& menu : menus)
        for (const DescribedItem& item : menu.items)
            if (item.name == name) return &item;
    return nullptr;
}

QString DescribedWindow::MenuOutline() const {
    QStringList outline;
    for (const DescribedMenu& menu : menus) {
        QStringList items;
        for (const DescribedItem& item : menu.items) items << item.name;
        outline << QStringLiteral("%1(%2)").arg(menu.text, items.join(u' '));
    }
    return outline.isEmpty() ? QStringLiteral("no menus") : outline.join(u' ');
}

std::vector<DescribedWindow> DescribeWindows() {
    std::vector<DescribedWindow> windows;
    for (const screens::WindowDeclaration& declared : screens::kAllWindows) {
        DescribedWindow window;
        {
            ProgramUnderTest program([] { return 0.5; }, [](const QString&) {});
            app::WindowRegistry& registry = program.Registry();
            auto* shown = static_cast<QMainWindow*>(registry.IsLoaded(declared.id) ? registry.Window(declared.id)
                                                                                   : registry.Show(declared.id));
            Settle();
            window.letter = QLatin1Char(declared.letter);
            window.kind = ClassOf(*shown);
            window.caption = shown->windowTitle();
            window.client = shown->centralWidget()->size();
            if (shown->menuWidget()) {
                for (QAction* title : shown->menuBar()->actions()) {
                    const QMenu* menu = title->menu();
                    if (!menu) continue;
                    DescribedMenu described{menu->objectName(), menu->title(), {}};
                    for (QAction* item : menu->actions())
                        if (!item->isSeparator()) described.items.push_back({item->objectName(), item->text(), {}});
                    window.menus.push_back(described);
                }
            }
        }
        for (DescribedMenu& menu : window.menus)
            for (DescribedItem& item : menu.items) item.shows = WhatItemShows(declared.id, item.name);
        windows.push_back(window);
    }
    return windows;
}

QByteArray ToJson(const std::vector<DescribedWindow>& windows) {
    QJsonArray list;
    for (const DescribedWindow& window : windows) {
        QJsonArray menus;
        for (const DescribedMenu& menu : window.menus) {
            QJsonArray items;
            for (const DescribedItem& item : menu.items)
                items.append(QJsonObject{{QStringLiteral("name"), item.name},
                                         {QStringLiteral("text"), item.text},
                                         {QStringLiteral("shows"), item.shows}});
            menus.append(QJsonObject{{QStringLiteral("name"), menu.name},
                                     {QStringLiteral("text"), menu.text},
                                     {QStringLiteral("items"), items}});
        }
        list.append(QJsonObject{{QStringLiteral("letter"), QString(window.letter)},
                                {QStringLiteral("kind"), window.kind},
                                {QStringLiteral("caption"), window.caption},
                                {QStringLiteral("client"), QJsonArray{window.client.width(), window.client.height()}},
                                {QStringLiteral("menus"), menus}});
    }
    return QJsonDocument(QJsonObject{{QStringLiteral("windows"), list}}).toJson(QJsonDocument::Indented);
}

const std::vector<DescribedWindow>& Described() {
    static const std::vector<DescribedWindow> windows = [] {
        QFile file(JsonPath());
        if (!file.open(QIODevice::ReadOnly))
            qFatal("no description of the windows at %s: build the target globetrek_windows", qPrintable(JsonPath()));
        return FromJson(file.readAll());
    }();
    return windows;
}

const DescribedWindow& Described(app::WindowId id) {
    const QString letter = Letter(id);
    for (const DescribedWindow& window : Described())
        if (window.letter == letter.at(0)) return window;
    qFatal("the description of the windows (%s) has no window %s: build it again",
           qPrintable(JsonPath()), qPrintable(letter));
}

std::optional<QString> ItemShowing(app::WindowId from, app::WindowId shown) {
    for (const DescribedMenu& menu : Described(from).menus)
        for (const DescribedItem& item : menu.items)
            if (item.shows == Letter(shown)) return item.name;
    return std::nullopt;
}

}  // namespace test_support
