#include "screens/device_pixels.h"

#include <QWidget>
#include <QWindow>
#include <qpa/qplatformwindow.h>

#include <cmath>

namespace screens {

QRect DevicePixels(const QWidget* widget) { return DevicePixels(widget, widget->rect()); }

QRect DevicePixels(const QWidget* widget, const QRect& part) {
    const QWidget* top = widget->window();
    const QWindow* window = top->windowHandle();
    if (!window || !window->handle() || !widget->isVisible()) return {};
    // The window's corner in screen pixels, from the platform, which places it; the widget's
    // edges within it at the window's pixel ratio, rounded as they are painted.
    const QPoint corner = window->handle()->mapToGlobal(QPoint(0, 0));
    const qreal ratio = window->devicePixelRatio();
    const QRect own = part.translated(widget->mapTo(top, QPoint(0, 0)));
    const auto edge = [ratio](int x) { return static_cast<int>(std::floor(x * ratio + 0.5)); };
    return QRect(QPoint(edge(own.left()), edge(own.top())),
                 QPoint(edge(own.right() + 1) - 1, edge(own.bottom() + 1) - 1))
        .translated(corner);
}

}  // namespace screens
