#pragma once

#include <QProxyStyle>

namespace screens {

// The style the windows were designed in, whatever style the desktop sets (QT_STYLE_OVERRIDE,
// a platform theme): Fusion draws the menu bar, the menus and the buttons, while their colours
// and fonts stay the desktop's. Less the menu bar's overflow arrow: it shows only on a menu
// bar too narrow for its menus, never here, yet loading its picture makes Qt load every image
// plug-in installed just to find the one for PNG, which slows start-up.
class DesignedStyle : public QProxyStyle {
public:
    DesignedStyle();

    QIcon standardIcon(StandardPixmap icon, const QStyleOption* option = nullptr,
                       const QWidget* widget = nullptr) const override;
};

}  // namespace screens
