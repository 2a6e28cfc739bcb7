#pragma once

#include "app/window_registry.h"
#include "screens/services.h"

namespace screens {

// Teaches the registry how to build each window of screens/windows.h, and how to prepare it.
void RegisterScreens(app::WindowRegistry& registry, Services services);

}  // namespace screens
