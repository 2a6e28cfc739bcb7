#include "screens/quiz_controls.h"

#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QStyle>

namespace screens {

bool StepsFocus(const QKeyEvent& event, bool* forward) {
    switch (event.key()) {
    case Qt::Key_Down:
    case Qt::Key_Right:
        *forward = true;
        return true;
    case Qt::Key_Up:
    case Qt::Key_Left:
        *forward = false;
        return true;
    default:
        return false;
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
    bool forward = true;
    switch (event->key()) {
    case Qt::Key_Space:
    case Qt::Key_Return:
    case Qt::Key_Enter:
        if (!event->isAutoRepeat()) emit clicked();
        return;
    default:
        if (StepsFocus(*event, &forward)) {
            focusNextPrevChild(forward);
            return;
        }
        QLabel::keyPressEvent(event);
    }
}

void AnswerPanel::paintEvent(QPaintEvent*) {
    // The text as QLabel draws it while it takes no focus: once it may take the focus, which
    // it does while a screen reader listens, QLabel lays the text out a pixel higher.
    QPainter painter(this);
    style()->drawItemText(&painter, contentsRect(),
                          QStyle::visualAlignment(layoutDirection(), alignment()) | Qt::TextForceLeftToRight,
                          palette(), isEnabled(), text(), foregroundRole());
    painter.setPen(Qt::black);
    painter.drawRect(rect().adjusted(0, 0, -1, -1));
    if (hasFocus()) {  // for a child who sees a little: a bright frame inside the border
        painter.setPen(QPen(Qt::yellow, 2));
        painter.drawRect(rect().adjusted(2, 2, -2, -2));
    }
}

}  // namespace screens
