#include "screens/register_screens.h"

#include "screens/windows.h"

namespace screens {

void RegisterScreens(app::WindowRegistry& registry, Services services) {
    for (const WindowDeclaration& window : kAllWindows) {
        registry.SetFactory(
            window.id,
            [make = window.make, services](app::WindowRegistry& r) { return make(r, services); },
            window.prepare);
    }
}

}  // namespace screens
