#include "quiz/pick_question.h"

#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <random>

namespace quiz {

double ClockSeededUniform() {
    const auto ticks = std::chrono::high_resolution_clock::now().time_since_epoch().count();
    std::seed_seq seed{static_cast<std::uint32_t>(ticks), static_cast<std::uint32_t>(ticks >> 32)};
    std::mt19937_64 generator(seed);
    // The top 53 bits scaled by 2^-53 are exact in a double and at most 1 - 2^-53, never 1.0
    // (std::generate_canonical may round up to 1.0).
    return static_cast<double>(generator() >> 11) * 0x1.0p-53;
}

Row PickQuestion(const UniformSource& uniform) {
    const double u = uniform();
    if (!(u >= 0.0 && u < 1.0)) {
        std::fprintf(stderr, "globetrek: uniform value %.17g is outside [0, 1)\n", u);
        std::abort();
    }
    // For u <= 1 - 2^-53 the product rounds to less than RowCount, so the floor is at most
    // RowCount - 1.
    return static_cast<Row>(std::floor(u * QuestionBank::RowCount));
}

}  // namespace quiz
