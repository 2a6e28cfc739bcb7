#pragma once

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

}  // namespace screens
