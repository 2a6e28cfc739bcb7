// A stand-in for the language layer until it is built: the cards in English. The language
// layer's own language::Code() replaces this file.
#include "language/language.h"

namespace language {

QString Code() { return QStringLiteral("en"); }

}  // namespace language
