#pragma once

#include <QProxyStyle>

namespace screens {

// The platform style, less the menu bar's overflow arrow. The arrow shows only on a menu bar
// too narrow for its menus, never here, yet loading its picture makes Qt load every image
// plug-in installed just to find the one for PNG, which slows start-up.
class MenuBarStyle : public QProxyStyle {
public:
    QIcon standardIcon(StandardPixmap icon, const QStyleOption* option = nullptr,
                       const QWidget* widget = nullptr) const override;
};

}  // namespace screens
