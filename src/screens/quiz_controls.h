#pragma once

#include <QLabel>

#include <optional>

class QKeyEvent;

namespace screens {

// An answer panel: a label that reports clicks while it is enabled. When it has the focus,
// which only a screen reader's listener gives it, Space and Enter press it as they press a
// button, and the arrow keys move on as Tab does.
class AnswerPanel : public QLabel {
    Q_OBJECT
public:
    using QLabel::QLabel;

signals:
    void clicked();

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
};

// The sleigh's picture, told the right answers whose progress it shows whenever it moves.
class SleighPicture : public QLabel {
    Q_OBJECT
public:
    using QLabel::QLabel;

    int RightAnswers() const { return rightAnswers_; }
    void SetRightAnswers(int rightAnswers) { rightAnswers_ = rightAnswers; }

private:
    int rightAnswers_ = 0;
};

// Which way a key steps through the tab order, as the arrow keys do for a listener (true for
// forward); none for a key that does not step.
std::optional<bool> StepsFocus(const QKeyEvent& event);

}  // namespace screens
