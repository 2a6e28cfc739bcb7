#pragma once

#include "screens/form_window.h"

namespace screens {

// The About card: one picture with the maker's details, and the details again in words
// where it shows them, for a screen reader's review.
class frmAbout : public FormWindow {
public:
    static constexpr app::WindowId kId = app::WindowId::frmAbout;
    explicit frmAbout(app::WindowRegistry& registry);
};

}  // namespace screens
