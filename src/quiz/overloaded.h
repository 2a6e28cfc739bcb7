#pragma once

namespace quiz {

// Builds one visitor from several lambdas, so std::visit reports an alternative left unhandled.
template <class... Ts>
struct Overloaded : Ts... {
    using Ts::operator()...;
};

}  // namespace quiz
