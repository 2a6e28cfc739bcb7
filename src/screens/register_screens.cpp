#include "screens/register_screens.h"

#include "screens/frm_about.h"
#include "screens/frm_capitals.h"
#include "screens/frm_home.h"
#include "screens/frm_sright.h"

namespace screens {

void RegisterScreens(app::WindowRegistry& registry, Services services) {
    using app::WindowId;
    registry.SetFactory(WindowId::frmHome, [](app::WindowRegistry& r) {
        return std::make_unique<frmHome>(r);
    });
    registry.SetFactory(WindowId::frmCapitals, [services](app::WindowRegistry& r) {
        return std::make_unique<frmCapitals>(r, services);
    });
    registry.SetFactory(WindowId::frmSRight, [](app::WindowRegistry& r) {
        return std::make_unique<frmSRight>(r);
    });
    registry.SetFactory(WindowId::frmAbout, [](app::WindowRegistry& r) {
        return std::make_unique<frmAbout>(r);
    });
}

}  // namespace screens
