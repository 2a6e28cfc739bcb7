#pragma once

#include <chrono>

namespace sound {

// The one clock of the sound layer: a click's time, the player's read wait and the output's
// start deadline are all measured on it.
using Clock = std::chrono::steady_clock;

}  // namespace sound
