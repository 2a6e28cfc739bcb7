#include "screens/frm_about.h"

namespace screens {
namespace {

constexpr FormDesign kDesign{"About Brindlewood", 9480, 4620, 0x000000,
                             ":/artwork/about.jpg",
                             "Brindlewood, 7 Tinsel Lane, Snowdrift Hollow, Frostmarch FM1 2XM. "
                             "hello@brindlewood.example.org. Telephone 555-0142. "
                             "Programming: the Globetrek team."};

}  // namespace

frmAbout::frmAbout(app::WindowRegistry& registry) : FormWindow(registry, kId, kDesign) {
    FitClientArea();
}

}  // namespace screens
