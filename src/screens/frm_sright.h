#pragma once

#include "screens/form_window.h"

namespace screens {

// The victory card: shows for 2.5 seconds, then gives way to a fresh title screen.
class frmSRight : public FormWindow {
public:
    static constexpr app::WindowId kId = app::WindowId::frmSRight;
    explicit frmSRight(app::WindowRegistry& registry);

private:
    void Timer1_Timer();
};

}  // namespace screens
