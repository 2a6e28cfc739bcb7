#pragma once

#include "app/window_registry.h"
#include "app/services.h"

namespace screens {

// Teaches the registry how to build each window of screens/windows.h, and how to prepare it.
void RegisterScreens(app::WindowRegistry& registry, app::Services services);

}  // namespace screens
