#pragma once

// The program's windows, declared once: everything that lists them (the registry's factories
// and preparations, the tests' window notation and its sizes) reads this table. Each window's
// caption and other design data are in its own unit.

#include "app/services.h"
#include "app/window_registry.h"
#include "screens/frm_about.h"
#include "screens/frm_capitals.h"
#include "screens/frm_home.h"
#include "screens/frm_sright.h"

#include <array>
#include <cstddef>
#include <memory>
#include <type_traits>

namespace screens {

struct WindowDeclaration {
    app::WindowId id;
    char letter;  // its name in the window notation of tests and logs: "T+A"
    std::unique_ptr<QWidget> (*make)(app::WindowRegistry& registry, const app::Services& services);
    void (*prepare)();  // done while the title screen waits, once; nullptr for nothing
    // For a window built ahead while the title screen waits: its load handler, run as it is
    // shown (the constructor then runs none); nullptr for a window that loads as it is built.
    void (*load)(QWidget& window);
};

// A window built with the services if it takes them.
template <class Window>
std::unique_ptr<QWidget> Make(app::WindowRegistry& registry, const app::Services& services) {
    if constexpr (std::is_constructible_v<Window, app::WindowRegistry&, const app::Services&>) {
        return std::make_unique<Window>(registry, services);
    } else {
        return std::make_unique<Window>(registry);
    }
}

// A window's row: its id as the class declares it, its PrepareFirstOpening and its Load if it
// has them.
template <class Window>
constexpr WindowDeclaration Declare(char letter) {
    void (*prepare)() = nullptr;
    if constexpr (requires { Window::PrepareFirstOpening(); }) prepare = &Window::PrepareFirstOpening;
    void (*load)(QWidget&) = nullptr;
    if constexpr (requires(Window& window) { window.Load(); })
        load = [](QWidget& window) { static_cast<Window&>(window).Load(); };
    return {Window::kId, letter, &Make<Window>, prepare, load};
}

// In the order of app::WindowId.
inline constexpr std::array kAllWindows{
    Declare<frmHome>('T'),
    Declare<frmCapitals>('Q'),
    Declare<frmSRight>('V'),
    Declare<frmAbout>('A'),
};

constexpr std::size_t Slot(app::WindowId id) { return static_cast<std::size_t>(id); }

constexpr const WindowDeclaration& Declared(app::WindowId id) { return kAllWindows[Slot(id)]; }

static_assert(kAllWindows.size() == Slot(app::WindowId::Count), "a row for each app::WindowId");
static_assert([] {
    for (std::size_t slot = 0; slot < kAllWindows.size(); ++slot) {
        if (Slot(kAllWindows[slot].id) != slot) return false;
        for (std::size_t other = 0; other < slot; ++other)
            if (kAllWindows[other].letter == kAllWindows[slot].letter) return false;
    }
    return true;
}(), "kAllWindows lists each window once, in the order of app::WindowId, each by a letter of its own");

}  // namespace screens
