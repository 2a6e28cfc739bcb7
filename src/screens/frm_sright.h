#pragma once

#include "screens/form_window.h"

class QTimer;

namespace screens {

// The victory card: shows for 2.5 seconds, then gives way to a fresh title screen.
class frmSRight : public FormWindow {
public:
    explicit frmSRight(app::WindowRegistry& registry);

private:
    void Timer1_Timer();

    QTimer* Timer1_ = nullptr;
};

}  // namespace screens
