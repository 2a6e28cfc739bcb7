#include "screens/accessibility.h"

#include <QAccessible>

namespace screens {
namespace {

bool assumedListening = false;

}  // namespace

bool ScreenReaderListening() { return assumedListening || QAccessible::isActive(); }

void AssumeScreenReaderListening(bool listening) { assumedListening = listening; }

}  // namespace screens
