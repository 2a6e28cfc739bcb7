#include "screens/frm_about.h"

#include <QCoreApplication>

namespace screens {
namespace {

//: The About card's title bar.
constexpr FormDesign kDesign{QT_TRANSLATE_NOOP("Captions", "About Brindlewood"), 9480, 4620, 0x000000, ":/artwork/about.jpg"};

}  // namespace

frmAbout::frmAbout(app::WindowRegistry& registry) : FormWindow(registry, kId, kDesign) {
    FitClientArea();
}

}  // namespace screens
