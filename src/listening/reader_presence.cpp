#include "listening/reader_presence.h"

#include <QAccessible>
#include <QDBusArgument>
#include <QDBusMessage>
#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>
#include <QGuiApplication>
#include <QMetaObject>
#include <QTimer>

#include <functional>

// Qt's own AT-SPI bridge (qt6-base-private-dev): Qt 6.4 gives no public way to bring it
// onto the bus once the program runs.
#include <QtGui/private/dbusconnection_p.h>
#include <QtGui/private/qspiaccessiblebridge_p.h>

namespace listening {
namespace {

const QString kRegistry = QStringLiteral("org.a11y.atspi.Registry");
const QString kRegistryPath = QStringLiteral("/org/a11y/atspi/registry");

// The bridge keeps the object that reads the bus's status in a private member. An explicit
// instantiation may name a private member, so this hands out a pointer to it, checked
// against Qt's header by the compiler.
struct BridgeStatus {
    using Member = DBusConnection* QSpiAccessibleBridge::*;
    friend Member Get(BridgeStatus);
};
template <typename Tag, typename Tag::Member member>
struct Expose {
    friend typename Tag::Member Get(Tag) { return member; }
};
template struct Expose<BridgeStatus, &QSpiAccessibleBridge::dbusConnection>;

QSpiAccessibleBridge* Bridge() {
    // Only a platform with an AT-SPI bridge has an accessibility object (xcb, Wayland); the
    // offscreen platform has none.
    const QString platform = QGuiApplication::platformName();
    if (!platform.startsWith(QLatin1String("xcb")) && !platform.startsWith(QLatin1String("wayland")))
        return nullptr;
    return QSpiAccessibleBridge::instance();
}

class Observer : public QAccessible::ActivationObserver {
public:
    explicit Observer(std::function<void(bool)> changed) : changed_(std::move(changed)) {}
    void accessibilityActiveChanged(bool active) override { changed_(active); }

private:
    std::function<void(bool)> changed_;
};

}  // namespace

bool ScreenReaderListening() { return ReaderPresence::Instance()->Listening(); }

void AssumeScreenReaderListening(bool listening) { ReaderPresence::Instance()->Assume(listening); }

ReaderPresence* ReaderPresence::Instance() {
    static ReaderPresence* const presence = [] {
        auto* p = new ReaderPresence;  // lives as long as the program
        // Once the event loop runs: Qt makes its bridge as the first window shows, reading
        // the bus as it does (milliseconds), and the watcher adds nothing before that.
        QTimer::singleShot(0, p, [p] { p->Start(); });
        return p;
    }();
    return presence;
}

ReaderPresence::ReaderPresence() = default;

void ReaderPresence::Assume(bool listening) {
    const bool before = Listening();
    assumed_ = listening;
    if (Listening() != before) emit changed(Listening());
}

bool ReaderPresence::HearsFocus(QStringView event) {
    // The registry keeps what a client asked for in either spelling ("object:state-changed:
    // focused" or "Object:StateChanged:Focused"); a listener for a prefix hears all below it.
    QString asked = event.toString().toLower().remove(QLatin1Char('-'));
    while (asked.endsWith(QLatin1Char(':'))) asked.chop(1);
    for (const QString& focus : {QStringLiteral("object:statechanged:focused"), QStringLiteral("focus")}) {
        if (asked.isEmpty() || focus == asked ||
            focus.startsWith(asked + QLatin1Char(':')))
            return true;
    }
    return false;
}

void ReaderPresence::Start() {
    QSpiAccessibleBridge* bridge = Bridge();
    if (!bridge) return;
    // The session bus is Qt's bridge's own, connected already. A signal watched with no
    // sender named costs no call to the bus (a named one would ask for its owner and wait).
    QDBusConnection::sessionBus().connect(
        QString(), QStringLiteral("/org/a11y/bus"), QStringLiteral("org.freedesktop.DBus.Properties"),
        QStringLiteral("PropertiesChanged"), this,
        SLOT(StatusChanged(QString, QVariantMap, QStringList)));
    // Once per run (the watcher is the program's one); a static, since Qt's list of observers
    // is gone before LeakSanitizer looks at the end.
    static Observer observer([this](bool active) { BridgeActive(active); });
    QAccessible::installActivationObserver(&observer);
    if (QAccessible::isActive())
        BridgeActive(true);
    else
        AskStatus();  // it may have changed since Qt read it
}

void ReaderPresence::StatusChanged(const QString& interface, const QVariantMap& changed,
                                   const QStringList& invalidated) {
    if (interface != QLatin1String("org.a11y.Status") || QAccessible::isActive()) return;
    bool relevant = false;
    for (const QString& name : {QStringLiteral("IsEnabled"), QStringLiteral("ScreenReaderEnabled")})
        relevant = relevant || changed.contains(name) || invalidated.contains(name);
    if (relevant) AskStatus();
}

void ReaderPresence::AskStatus() {
    // Both properties, asked without waiting: the signal names only what changed.
    QDBusMessage ask = QDBusMessage::createMethodCall(
        QStringLiteral("org.a11y.Bus"), QStringLiteral("/org/a11y/bus"),
        QStringLiteral("org.freedesktop.DBus.Properties"), QStringLiteral("GetAll"));
    ask << QStringLiteral("org.a11y.Status");
    auto* call = new QDBusPendingCallWatcher(QDBusConnection::sessionBus().asyncCall(ask), this);
    connect(call, &QDBusPendingCallWatcher::finished, this, [this](QDBusPendingCallWatcher* c) {
        c->deleteLater();
        const QDBusPendingReply<QVariantMap> reply = *c;
        if (reply.isError()) return;
        const QVariantMap status = reply.value();
        if (status.value(QStringLiteral("IsEnabled")).toBool() ||
            status.value(QStringLiteral("ScreenReaderEnabled")).toBool())
            BringBridgeOn();
    });
}

void ReaderPresence::BringBridgeOn() {
    QSpiAccessibleBridge* bridge = Bridge();
    if (!bridge || QAccessible::isActive()) return;
    if (bridge->dBusConnection().isConnected()) {
        // On X11 Qt 6.4 connects to the accessibility bus at start whatever the status, through
        // the address the bus's launcher leaves on the root window, but tells the bridge so
        // before the bridge listens: the bridge only needs telling.
        bridge->enabledChanged(true);
        return;
    }
    // Elsewhere it reads the status once, when the bus's launcher appears. Reading it again
    // is what it does then: it connects to the accessibility bus if accessibility is on now,
    // and tells the bridge, which registers the program with the registry.
    QObject* statusReader = bridge->*Get(BridgeStatus{});
    QMetaObject::invokeMethod(statusReader, "serviceRegistered", Qt::QueuedConnection);
}

void ReaderPresence::BridgeActive(bool active) {
    if (!active) {
        ++question_;  // an answer still on its way is stale
        Set(false);
        return;
    }
    QSpiAccessibleBridge* bridge = Bridge();
    if (!bridge) return;
    const QDBusConnection bus = bridge->dBusConnection();
    if (!bus.isConnected()) return;
    if (bus.baseService() != bus_.baseService()) {
        bus_ = bus;
        for (const QString& signal : {QStringLiteral("EventListenerRegistered"),
                                      QStringLiteral("EventListenerDeregistered")}) {
            bus_.connect(QString(), kRegistryPath, kRegistry, signal, this,
                         SLOT(ListenersChanged(QDBusMessage)));
        }
    }
    AskRegistry();
}

void ReaderPresence::ListenersChanged(const QDBusMessage& signal) {
    const QList<QVariant> arguments = signal.arguments();
    // A reader that asks for focus events listens from that moment; no need to wait for the
    // registry's whole list.
    if (signal.member() == QLatin1String("EventListenerRegistered") && arguments.size() >= 2 &&
        arguments.at(0).toString() != bus_.baseService() && HearsFocus(arguments.at(1).toString())) {
        ++question_;
        Set(true);
        return;
    }
    if (signal.member() == QLatin1String("EventListenerDeregistered")) AskRegistry();
}

void ReaderPresence::AskRegistry() {
    if (!bus_.isConnected()) return;
    const QDBusMessage ask = QDBusMessage::createMethodCall(kRegistry, kRegistryPath, kRegistry,
                                                            QStringLiteral("GetRegisteredEvents"));
    const quint64 question = ++question_;
    auto* call = new QDBusPendingCallWatcher(bus_.asyncCall(ask), this);
    connect(call, &QDBusPendingCallWatcher::finished, this,
            [this, question](QDBusPendingCallWatcher* c) { RegistryAnswered(c, question); });
}

void ReaderPresence::RegistryAnswered(QDBusPendingCallWatcher* call, quint64 question) {
    call->deleteLater();
    const QDBusMessage reply = call->reply();
    if (question != question_ || reply.type() != QDBusMessage::ReplyMessage ||
        reply.arguments().isEmpty())
        return;
    // a(ss): each listener's bus name and the event it asked for.
    const QDBusArgument listeners = reply.arguments().at(0).value<QDBusArgument>();
    bool hears = false;
    listeners.beginArray();
    while (!listeners.atEnd()) {
        QString name, event;
        listeners.beginStructure();
        listeners >> name >> event;
        listeners.endStructure();
        hears = hears || (name != bus_.baseService() && HearsFocus(event));
    }
    listeners.endArray();
    Set(hears);
}

void ReaderPresence::Set(bool listening) {
    const bool before = Listening();
    listening_ = listening;
    if (Listening() != before) emit changed(Listening());
}

}  // namespace listening
