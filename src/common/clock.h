#pragma once

#include <chrono>

namespace common {

// The program's one clock for what it times itself: a click's time, the sound layer's read
// wait and start deadline, the voice's queue and retries, and the bells the voice waits for.
using Clock = std::chrono::steady_clock;

}  // namespace common
