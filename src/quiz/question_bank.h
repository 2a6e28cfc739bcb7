#pragma once

#include <array>
#include <cstdint>
#include <string_view>

namespace quiz {

// Row numbers are 16-bit, like every index the quiz screen keeps.
using Row = std::int16_t;

// The constant table of questions: a country and four candidate cities per row.
// No row records its right answer; the column follows from the row number (RightColumn).
class QuestionBank {
public:
    static constexpr Row RowCount = 161;
    static constexpr int AnswerCount = 4;

    // Every read checks 0 <= row < RowCount; a bad row is a programming error
    // and stops the program with a message naming the row.
    static std::string_view Country(Row row);
    static std::string_view Answer(Row row, int column);

    // The band rule: rows 0-40 column 0, 41-80 column 1, 81-120 column 2, from 121 to the
    // last row column 3.
    static int RightColumn(Row row);
};

}  // namespace quiz
