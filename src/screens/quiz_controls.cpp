#include "screens/quiz_controls.h"

#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QStyle>

#include <algorithm>
#include <cmath>

namespace screens {

std::optional<bool> StepsFocus(const QKeyEvent& event) {
    switch (event.key()) {
    case Qt::Key_Down:
    case Qt::Key_Right:
        return true;
    case Qt::Key_Up:
    case Qt::Key_Left:
        return false;
    default:
        return std::nullopt;
    }
}

void AnswerPanel::mousePressEvent(QMouseEvent* event) {
    event->accept();  // so the release comes back here
}

void AnswerPanel::mouseReleaseEvent(QMouseEvent* event) {
    // A click is a press and release inside the panel, with the left button.
    if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint()))
        emit clicked();
}

void AnswerPanel::keyPressEvent(QKeyEvent* event) {
    switch (event->key()) {
    case Qt::Key_Space:
    case Qt::Key_Return:
    case Qt::Key_Enter:
        if (!event->isAutoRepeat()) emit clicked();
        return;
    default:
        if (const std::optional<bool> forward = StepsFocus(*event)) {
            focusNextPrevChild(*forward);
            return;
        }
        QLabel::keyPressEvent(event);
    }
}

namespace {

// A frame `width` device pixels wide just inside `pixels`, in device pixels: a frame drawn in
// the widget's own units at a scale of 1.5 or 2 would come out thinner on one side than on
// the other, with a seam of the panel's colour beyond it.
void DrawFrame(QPainter& painter, const QRect& pixels, int width, const QColor& colour) {
    const QRect inner = pixels.adjusted(width, width, -width, -width);
    painter.fillRect(QRect(pixels.left(), pixels.top(), pixels.width(), width), colour);
    painter.fillRect(QRect(pixels.left(), inner.bottom() + 1, pixels.width(), width), colour);
    painter.fillRect(QRect(pixels.left(), inner.top(), width, inner.height()), colour);
    painter.fillRect(QRect(inner.right() + 1, inner.top(), width, inner.height()), colour);
}

// The device pixels a widget's rectangle fills, as the raster engine rounds its edges.
QRect FilledPixels(const QRectF& device) {
    const auto edge = [](qreal x) { return static_cast<int>(std::floor(x + 0.5)); };
    return QRect(QPoint(edge(device.left()), edge(device.top())),
                 QPoint(edge(device.right()) - 1, edge(device.bottom()) - 1));
}

}  // namespace

void AnswerPanel::paintEvent(QPaintEvent*) {
    // The text as QLabel draws it while it takes no focus (once it may take the focus, which
    // it does while a screen reader listens, QLabel lays the text out a pixel higher), and
    // drawn flat whether or not the panel is enabled: an answered panel keeps its look
    // whatever a desktop style does with disabled text.
    QPainter painter(this);
    painter.setPen(palette().color(foregroundRole()));
    painter.drawText(contentsRect(),
                     static_cast<int>(QStyle::visualAlignment(layoutDirection(), alignment())) |
                         Qt::TextForceLeftToRight,
                     text());

    // The border and the focus mark in whole device pixels, as wide on every side.
    const QRect pixels = FilledPixels(painter.deviceTransform().mapRect(QRectF(rect())));
    const int line = std::max(1, qRound(devicePixelRatioF()));
    painter.setWorldTransform(painter.deviceTransform().inverted());
    DrawFrame(painter, pixels, line, Qt::black);
    if (hasFocus())  // for a child who sees a little: a bright frame inside the border
        DrawFrame(painter, pixels.adjusted(line, line, -line, -line), 2 * line, Qt::yellow);
}

}  // namespace screens
