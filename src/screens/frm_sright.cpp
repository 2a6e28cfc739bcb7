#include "screens/frm_sright.h"

#include "screens/design.h"

#include <QTimer>
#include <QToolButton>

namespace screens {
namespace {

constexpr FormDesign kDesign{kGameCaption, 9480, 6795, 0xFF0000, ":/artwork/victory.jpg"};
constexpr int kShowMilliseconds = 2500;

}  // namespace

frmSRight::frmSRight(app::WindowRegistry& registry) : FormWindow(registry, kId, kDesign) {
    // The card's media control: visible in the corner, but no device is ever opened on it,
    // so its button does nothing.
    auto* MMControl1 = new QToolButton(Client());
    MMControl1->setObjectName(QStringLiteral("MMControl1"));
    MMControl1->setArrowType(Qt::LeftArrow);
    MMControl1->setGeometry(TwipsRect(0, 0, 390, 330));
    MMControl1->setEnabled(false);

    FitClientArea();

    // A precise timer: the default coarse one may fire up to 5 % early or late.
    auto* Timer1 = new QTimer(this);
    Timer1->setObjectName(QStringLiteral("Timer1"));
    Timer1->setTimerType(Qt::PreciseTimer);
    Timer1->setInterval(kShowMilliseconds);
    connect(Timer1, &QTimer::timeout, this, &frmSRight::Timer1_Timer);
    Timer1->start();
}

void frmSRight::Timer1_Timer() {
    registry_.Unload(app::WindowId::frmSRight);
    registry_.Show(app::WindowId::frmHome);
}

}  // namespace screens
