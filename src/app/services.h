#pragma once

#include "quiz/pick_question.h"

#include <QString>

#include <chrono>
#include <functional>

namespace app {

// What the windows need from outside the window system, handed to each as the registry makes
// it; main() builds them, tests pass their own.
struct Services {
    quiz::UniformSource uniform;                      // for the question draw
    std::function<void(const QString& path)> playCue;     // rings the bells
    std::function<void(const QString& path)> prepareCue;  // readies them ahead of the first ring
    // The read-aloud mode's voice; empty while it is off. `say` queues words behind what is
    // being said, to start once `after` has passed; `hush` cuts what is said and what waits;
    // `remark` waits until what is being said has been said whole, and gives way to the next
    // remark (speech::Voice).
    std::function<void(const QString& words, std::chrono::milliseconds after)> say = {};
    std::function<void()> hush = {};
    std::function<void(const QString& words)> remark = {};
};

}  // namespace app
