#include "screens/frm_about.h"

namespace screens {
namespace {

constexpr FormDesign kDesign{app::WindowId::frmAbout, 9480, 4620, 0x000000,
                             ":/artwork/about.jpg"};

}  // namespace

frmAbout::frmAbout(app::WindowRegistry& registry) : FormWindow(registry, kDesign) {
    FitClientArea();
}

}  // namespace screens
