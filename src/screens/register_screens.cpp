#include "screens/register_screens.h"

#include "listening/read_aloud.h"
#include "screens/windows.h"

namespace screens {

void RegisterScreens(app::WindowRegistry& registry, app::Services services) {
    services = listening::WithReadAloud(std::move(services), registry);
    for (const WindowDeclaration& window : kAllWindows) {
        registry.SetFactory(
            window.id,
            [make = window.make, id = window.id, services](app::WindowRegistry& r) {
                std::unique_ptr<QWidget> made = make(r, services);
                listening::SayOnAppearing(*made, id, services);
                return made;
            },
            window.prepare, window.load);
    }
}

}  // namespace screens
