#pragma once

#include <QAccessibleTextInterface>
#include <QString>

class QAccessibleInterface;
class QObject;

namespace screens {

// A text that a reader's review and say-all read in place of a name, the name as spoken,
// read only and never selected: each character where the control draws it
// (characterRect), or nowhere for words that are not drawn.
class SpokenText : public QAccessibleTextInterface {
public:
    virtual QString Spoken() const = 0;

    QString text(int start, int end) const override { return Spoken().mid(start, end - start); }
    int characterCount() const override { return static_cast<int>(Spoken().size()); }
    int offsetAtPoint(const QPoint& point) const override;
    int cursorPosition() const override { return 0; }
    void setCursorPosition(int) override {}
    void selection(int, int* start, int* end) const override { *start = *end = 0; }
    int selectionCount() const override { return 0; }
    void addSelection(int, int) override {}
    void removeSelection(int) override {}
    void setSelection(int, int, int) override {}
    void scrollToSubstring(int, int) override {}
    QString attributes(int offset, int* start, int* end) const override;
};

// The game's windows, labels and push buttons as Qt's own accessible objects present them,
// but placed where they are on screen (DevicePixels): Qt 6.4 reports their rectangles in
// unscaled units, so at a scale above 1 a screen reader's pointer and flat review would
// miss them. A factory for QAccessible::installFactory.
QAccessibleInterface* PlacedAccessible(const QString& className, QObject* object);

}  // namespace screens
