#pragma once

#include <QColor>
#include <QFont>
#include <QRect>

#include <cmath>
#include <cstdint>

// Design data is written in twips, as the windows were laid out; Qt works in pixels.
namespace screens {

inline constexpr double kTwipsPerPixel = 15.0;

// The pixel nearest a position in twips.
inline int Px(double twips) { return static_cast<int>(std::lround(twips / kTwipsPerPixel)); }

inline QRect TwipsRect(double left, double top, double width, double height) {
    return {Px(left), Px(top), Px(width), Px(height)};
}

// Colours are written as stored values, 0x00BBGGRR.
inline QColor FromColourValue(std::uint32_t bgr) {
    return QColor(static_cast<int>(bgr & 0xFF), static_cast<int>((bgr >> 8) & 0xFF),
                  static_cast<int>((bgr >> 16) & 0xFF));
}

// Sizes in points at the 96 dots per inch the layout was drawn for, so texts keep their
// size relative to the pictures whatever the screen reports. Arial is matched by
// fontconfig to the metric-compatible Liberation Sans.
inline QFont ArialFont(double points, bool bold) {
    QFont font(QStringLiteral("Arial"));
    font.setPixelSize(static_cast<int>(std::lround(points * 96.0 / 72.0)));
    font.setBold(bold);
    return font;
}

}  // namespace screens
