/*
 * Builds a window entirely from one constant design.
 */
#include "screens/frm_about.h"

namespace screens {
namespace {

constexpr FormDesign kDesign{"About Brindlewood", 9480, 4620, 0x000000, ":/artwork/about.jpg"};

}  // namespace

frmAbout::frmAbout(app::WindowRegistry& registry) : FormWindow(registry, kId, kDesign) {
    // Can run straight away, since this window adds no menus.
    FitClientArea();
}

}  // namespace screens
