#pragma once

// The program's windows, declared once: everything that lists them (the registry's factories,
// the captions, the tests' window notation and its sizes) reads this table.

#include "app/window_registry.h"
#include "screens/frm_about.h"
#include "screens/frm_capitals.h"
#include "screens/frm_home.h"
#include "screens/frm_sright.h"
#include "screens/register_screens.h"

#include <array>
#include <cstddef>
#include <memory>
#include <type_traits>

namespace screens {

inline constexpr const char* kGameCaption = "Brindlewood Presents   -   Frostmarch   -   Globetrek";

struct WindowDeclaration {
    app::WindowId id;
    char letter;  // its name in the window notation of tests and logs: "T+A"
    const char* caption;
    std::unique_ptr<QWidget> (*make)(app::WindowRegistry& registry, const Services& services);
    void (*prepare)();  // done while the title screen waits, once per run; nullptr for nothing
};

// A window built with the services if it takes them.
template <class Window>
std::unique_ptr<QWidget> Make(app::WindowRegistry& registry, const Services& services) {
    if constexpr (std::is_constructible_v<Window, app::WindowRegistry&, const Services&>) {
        return std::make_unique<Window>(registry, services);
    } else {
        return std::make_unique<Window>(registry);
    }
}

// In the order of app::WindowId.
inline constexpr std::array kAllWindows{
    WindowDeclaration{app::WindowId::frmHome, 'T', kGameCaption, Make<frmHome>, nullptr},
    WindowDeclaration{app::WindowId::frmCapitals, 'Q', kGameCaption, Make<frmCapitals>,
                      frmCapitals::PrepareFirstOpening},
    WindowDeclaration{app::WindowId::frmSRight, 'V', kGameCaption, Make<frmSRight>, nullptr},
    WindowDeclaration{app::WindowId::frmAbout, 'A', "About Brindlewood", Make<frmAbout>, nullptr},
};

constexpr std::size_t Slot(app::WindowId id) { return static_cast<std::size_t>(id); }

constexpr const WindowDeclaration& Declared(app::WindowId id) { return kAllWindows[Slot(id)]; }

static_assert([] {
    for (std::size_t slot = 0; slot < kAllWindows.size(); ++slot)
        if (Slot(kAllWindows[slot].id) != slot) return false;
    return true;
}(), "kAllWindows lists the windows in the order of app::WindowId");

}  // namespace screens
