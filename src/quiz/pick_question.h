#pragma once

#include "quiz/question_bank.h"

#include <functional>

namespace quiz {

// A source of uniform values u with 0 <= u < 1.
using UniformSource = std::function<double()>;

// The production source: reseeds from a high-resolution clock before every value, so no
// sequence is carried from one pick to the next.
double ClockSeededUniform();

// A random row: the whole part of u * RowCount. Every row is equally likely.
Row PickQuestion(const UniformSource& uniform);

}  // namespace quiz
