#pragma once

#include <QString>

class QAccessibleInterface;
class QObject;

namespace screens {

// The quiz screen's own controls as a screen reader finds them: an answer panel as a push
// button named by its city, which its one action presses, and the sleigh as a picture whose
// value is the right answers so far. A factory for QAccessible::installFactory.
QAccessibleInterface* QuizAccessible(const QString& className, QObject* object);

// The property of an answer panel that holds its question and place, which a reader's
// Where am I says.
inline constexpr char kWhereAmI[] = "whereAmI";

}  // namespace screens
