#include "screens/frm_about.h"

#include "listening/spoken_words.h"

#include <QCoreApplication>
#include <QLabel>

namespace screens {
namespace {

//: The About card's title bar.
constexpr FormDesign kDesign{QT_TRANSLATE_NOOP("Captions", "About Brindlewood"), 9480, 4620, 0x000000, ":/artwork/about.jpg"};
// Where the picture shows the maker's details, in pixels.
constexpr QRect kDetailsArea(250, 18, 368, 258);

}  // namespace

frmAbout::frmAbout(app::WindowRegistry& registry) : FormWindow(registry, kId, kDesign) {
    // The details for a screen reader's review, where the picture shows them: a label whose
    // text is not drawn, as the picture draws it, and that leaves the mouse to the card.
    auto* details = new QLabel(listening::AboutDetailsWords(), Client());
    details->setObjectName(QStringLiteral("lblDetails"));
    details->setGeometry(kDetailsArea);
    details->setAttribute(Qt::WA_TransparentForMouseEvents);
    QPalette unseen = details->palette();
    for (QPalette::ColorGroup group : {QPalette::Active, QPalette::Inactive, QPalette::Disabled})
        unseen.setColor(group, QPalette::WindowText, Qt::transparent);
    details->setPalette(unseen);
    FitClientArea();
}

}  // namespace screens
