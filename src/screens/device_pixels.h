#pragma once

#include <QRect>

class QWidget;

namespace screens {

// The screen pixels a widget fills, in the screen's own pixels: at a scale above 1 (Qt's
// QT_SCALE_FACTOR, or a dense screen's) these are not the widget's own units. A screen
// reader points and clicks with them, and Qt 6.4's accessibility bridge reports a widget's
// rectangle in its own units unscaled, so the game's accessible objects answer with these.
// Each edge is where the raster engine rounds it. Empty for a widget not on screen.
QRect DevicePixels(const QWidget* widget);
// The same for a part of it, in its own units.
QRect DevicePixels(const QWidget* widget, const QRect& part);

}  // namespace screens
