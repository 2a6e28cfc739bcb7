#pragma once

// The read-aloud mode's part of the screens: when the voice speaks, what cuts it, and the
// pointer resting on a city. The words themselves are the screen reader's (spoken_words.h);
// the voice is the Services' `say` and `hush` (services.h).

#include "app/window_registry.h"
#include "screens/services.h"

#include <QObject>
#include <QTimer>

#include <chrono>
#include <functional>
#include <vector>

class QWidget;

namespace screens {

// How long the bells the quiz screen rings are heard, from the click: nothing is said over
// them.
inline constexpr std::chrono::milliseconds kBellsHeard{1100};

// The services as the windows use them in the read-aloud mode: `say` keeps quiet while a
// screen reader listens (it speaks for the game then) and waits for the bells to end; every
// click and key anywhere in the program cuts what is being said, before it is handled, so
// what it causes is said next. Services without a voice come back as they are.
Services WithReadAloud(Services services, QObject& owner);

// Says what a window says as it appears (a card: its picture's words), the first time it is
// shown. The quiz screen says its question instead.
void SayOnAppearing(QWidget& window, app::WindowId id, const Services& services);

// Tells when the pointer has rested on one of some widgets for a moment, once per rest and
// only while that widget is enabled: the rest begins when the pointer comes or moves, and a
// press ends it unheard.
class PointerRest : public QObject {
public:
    PointerRest(std::vector<QWidget*> widgets, std::function<void(int index)> rested,
                QObject* parent);

    static constexpr int kRestMs = 600;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    std::vector<QWidget*> widgets_;
    std::function<void(int)> rested_;
    QTimer timer_;
    int index_ = -1;
};

}  // namespace screens
