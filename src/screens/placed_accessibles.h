#pragma once

#include <QString>

class QAccessibleInterface;
class QObject;

namespace screens {

// The game's windows, labels and push buttons as Qt's own accessible objects present them,
// but placed where they are on screen (DevicePixels): Qt 6.4 reports their rectangles in
// unscaled units, so at a scale above 1 a screen reader's pointer and flat review would
// miss them. A factory for QAccessible::installFactory.
QAccessibleInterface* PlacedAccessible(const QString& className, QObject* object);

}  // namespace screens
