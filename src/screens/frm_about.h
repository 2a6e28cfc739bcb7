#pragma once

#include "screens/form_window.h"

namespace screens {

// The About card: one picture with the maker's details, and nothing else.
class frmAbout : public FormWindow {
public:
    explicit frmAbout(app::WindowRegistry& registry);
};

}  // namespace screens
