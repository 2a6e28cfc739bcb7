#pragma once

// The read-aloud mode, as the windows use it: when the voice speaks, what cuts it, and the
// pointer resting on a city. The words themselves are the screen reader's (spoken_words.h);
// the voice is the Services' `say` and `hush` (app/services.h).

#include "app/services.h"
#include "app/window_registry.h"

#include <QObject>
#include <QTimer>

#include <chrono>
#include <functional>
#include <vector>

class QWidget;

namespace listening {

// How long the bells the quiz screen rings are heard, from the click: nothing is said over
// them.
inline constexpr std::chrono::milliseconds kBellsHeard{1100};

// The services as the windows use them in the read-aloud mode: `say` and `remark` keep quiet
// while a screen reader listens (it speaks for the game then), and `say` waits for the bells
// to end. A click or key cuts what is being said when what it does has words of its own
// (words said, or a window shown that says some), once, so what it causes is said next; one
// that changes nothing (a second click on an answered panel, a click on the map) cuts
// nothing. Services without a voice come back as they are.
app::Services WithReadAloud(app::Services services, QObject& owner);

// Says what a window says as it appears (a card: its picture's words), the first time it is
// shown, a moment later. The quiz screen says its question instead.
void SayOnAppearing(QWidget& window, app::WindowId id, const app::Services& services);

// Tells when the pointer has rested on one of some widgets for a moment, once per rest and
// only while that widget is enabled and shown: the rest begins when the pointer comes or
// moves, and a press ends it unheard. A hand that trembles makes no new rest: a move within
// kStillPixels of where the rest began, even out of the widget and back, is the same rest.
class PointerRest : public QObject {
public:
    PointerRest(std::vector<QWidget*> widgets, std::function<void(int index)> rested,
                QObject* parent);

    static constexpr int kRestMs = 600;
    static constexpr int kStillPixels = 3;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void Moved(int index, QPoint onScreen);

    std::vector<QWidget*> widgets_;
    std::function<void(int)> rested_;
    QTimer timer_;
    int index_ = -1;     // the widget of the last rest, -1 for none
    QPoint anchor_;      // where on the screen it began
    bool over_ = false;  // said, or ended by a press
};

}  // namespace listening
