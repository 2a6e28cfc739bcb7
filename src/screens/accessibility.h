#pragma once

#include "app/window_registry.h"
#include "quiz/rule_of_play.h"

class QWidget;

namespace screens {

class frmCapitals;

// What a screen reader needs beyond what Qt already tells it: answer panels that can be
// pressed, the question as one phrase, which panel is right, the sleigh's progress, and
// what the pictures say. Nothing here changes what is drawn or where the focus goes.

// Installs the game's accessible interfaces (once per run) and describes the window by the
// words its picture shows, which no widget holds as text.
void DescribeForScreenReaders(QWidget& window, app::WindowId id);

// Announces what an input changed on the quiz screen, once its effects are applied: the
// new question (NameChanged), the panel marked right or unmarked (StateChanged and
// DescriptionChanged), and the sleigh's progress (ValueChanged).
void AnnounceEffects(const frmCapitals& quiz, const quiz::Effects& effects);

}  // namespace screens
