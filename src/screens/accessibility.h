#pragma once

#include "screens/reader_presence.h"

#include <QWidget>

namespace screens {

// What a screen reader says by itself, without a key and without moving the focus: a
// notification object shown afresh. Orca speaks such an object's name whenever it is shown,
// and ignores changes to objects that do not have the focus. It draws nothing, takes no
// input and has no size, so a sighted player sees nothing of it and a screen reader's review
// of the window finds no line of its own for it.
class Announcer : public QWidget {
    Q_OBJECT
public:
    explicit Announcer(QWidget* parent);

    // Says words once the window is active: a reader presents the window first, and cuts
    // off whatever it was saying as it does. Silent while no reader listens.
    void Say(const QString& words);
    QString Words() const { return words_; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void paintEvent(QPaintEvent*) override {}

private:
    void ShowAfresh();

    QString words_;
    bool pending_ = false;
};

}  // namespace screens
