#pragma once

#include "app/services.h"
#include "app/window_registry.h"

namespace screens {

// Teaches the registry how to build each window of screens/windows.h, and how to prepare it.
void RegisterScreens(app::WindowRegistry& registry, app::Services services);

}  // namespace screens
