#include "screens/accessibility.h"

#include <QAccessible>
#include <QAccessibleWidget>
#include <QEvent>

namespace screens {
namespace {

class AnnouncerAccessible : public QAccessibleWidget {
public:
    explicit AnnouncerAccessible(Announcer* announcer)
        : QAccessibleWidget(announcer, QAccessible::Notification) {}

    QString text(QAccessible::Text t) const override {
        if (t == QAccessible::Name) return static_cast<Announcer*>(widget())->Words();
        return QAccessibleWidget::text(t);
    }
};

QAccessibleInterface* AnnouncerFactory(const QString& className, QObject* object) {
    if (className == QLatin1String("screens::Announcer"))
        return new AnnouncerAccessible(static_cast<Announcer*>(object));
    return nullptr;
}

}  // namespace

Announcer::Announcer(QWidget* parent) : QWidget(parent) {
    static const bool installed = (QAccessible::installFactory(&AnnouncerFactory), true);
    Q_UNUSED(installed);
    setObjectName(QStringLiteral("announcer"));
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setFocusPolicy(Qt::NoFocus);
    setGeometry(0, 0, 0, 0);
    hide();
    window()->installEventFilter(this);
}

void Announcer::Say(const QString& words) {
    words_ = words;
    // Kept until the window is active whether or not a reader listens yet: one may begin to
    // listen meanwhile.
    pending_ = !window()->isActiveWindow();
    if (!pending_ && ScreenReaderListening()) ShowAfresh();
}

bool Announcer::eventFilter(QObject* watched, QEvent* event) {
    if (pending_ && watched == window() && event->type() == QEvent::WindowActivate) {
        pending_ = false;
        if (ScreenReaderListening()) ShowAfresh();
    }
    return QWidget::eventFilter(watched, event);
}

void Announcer::ShowAfresh() {
    // After what the handler, or the activation, is still doing: a reader says the words in
    // turn, and the window takes its focus only after the event that activates it, so the
    // words come after what the reader says of the window and its focus.
    QMetaObject::invokeMethod(
        this,
        [this] {
            hide();
            show();
        },
        Qt::QueuedConnection);
}

}  // namespace screens
