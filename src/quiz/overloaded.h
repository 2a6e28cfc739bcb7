#pragma once

#include <type_traits>
#include <variant>

namespace quiz {

// Builds one visitor from several lambdas, so std::visit reports an alternative left unhandled.
template <class... Ts>
struct Overloaded : Ts... {
    using Ts::operator()...;
};

// False for every type; a static_assert on it names, in the compiler's message, the
// alternative a visitor has no arm for.
template <class Alternative>
inline constexpr bool kVisitorHasAnArmFor = false;

template <class Visitor, class Alternative>
constexpr bool HasArm() {
    if constexpr (std::is_invocable_v<const Visitor&, const Alternative&>) {
        return true;
    } else {
        static_assert(kVisitorHasAnArmFor<Alternative>, "the visitor has no arm for this alternative");
        return false;
    }
}

// std::visit for a visitor that must take every alternative: one that lacks an arm fails the
// build with one message naming the alternative, instead of std::visit's pages.
template <class Visitor, class... Alternatives>
decltype(auto) VisitEach(const Visitor& visitor, const std::variant<Alternatives...>& value) {
    if constexpr ((HasArm<Visitor, Alternatives>() && ...)) return std::visit(visitor, value);
}

}  // namespace quiz
