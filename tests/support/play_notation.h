#pragma once

// The play notation of every test and benchmark that scripts a game, one letter a step
// (spaces only separate):
//
//   R  answer right      W  answer wrong      N  Next
//   O  Sounds -> Off     S  Sounds -> On      H  Home, then a key on the title: a new game
//
// "RNWN" is a right answer, Next, a wrong answer and Next again. A letter that is no step
// stops the run, and so does a step the harness reading the script cannot give.

#include <QtGlobal>

#include <string_view>
#include <vector>

namespace test_support {

enum class Step { Right, Wrong, Next, SoundsOff, SoundsOn, Home };

inline std::vector<Step> Steps(std::string_view script) {
    std::vector<Step> steps;
    for (char letter : script) {
        switch (letter) {
        case 'R': steps.push_back(Step::Right); break;
        case 'W': steps.push_back(Step::Wrong); break;
        case 'N': steps.push_back(Step::Next); break;
        case 'O': steps.push_back(Step::SoundsOff); break;
        case 'S': steps.push_back(Step::SoundsOn); break;
        case 'H': steps.push_back(Step::Home); break;
        case ' ': break;
        default: qFatal("'%c' in \"%.*s\" is no step of the play notation", letter,
                        static_cast<int>(script.size()), script.data());
        }
    }
    return steps;
}

}  // namespace test_support
