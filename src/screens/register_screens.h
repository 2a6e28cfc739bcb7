#pragma once

#include "app/window_registry.h"
#include "quiz/pick_question.h"

#include <QString>

#include <functional>

namespace screens {

// What the windows need from outside the window system; tests pass their own.
struct Services {
    quiz::UniformSource uniform;                      // for the question draw
    std::function<void(const QString& path)> playCue;     // rings the bells
    std::function<void(const QString& path)> prepareCue;  // readies them ahead of the first ring
};

// Teaches the registry how to build each window of screens/windows.h, and how to prepare it.
void RegisterScreens(app::WindowRegistry& registry, Services services);

}  // namespace screens
