#pragma once

#include "screens/form_window.h"

namespace screens {

// The title screen: any key that types a character starts a game.
class frmHome : public FormWindow {
public:
    static constexpr app::WindowId kId = app::WindowId::frmHome;
    explicit frmHome(app::WindowRegistry& registry);

    // Whether a key press types a character, and so starts a game.
    static bool TypesCharacter(const QKeyEvent& event);

protected:
    void keyPressEvent(QKeyEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void Form_KeyPress();
    void mnuExit_Click();
    void mnuAbout_Click();
};

}  // namespace screens
