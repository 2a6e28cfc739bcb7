#pragma once

#include <QDBusConnection>
#include <QObject>
#include <QStringView>

class QDBusMessage;
class QDBusPendingCallWatcher;

namespace listening {

// Whether a screen reader listens now: a client of the accessibility bus has asked the
// registry for focus events, as every screen reader does (Orca asks for "focus:" and
// "object:state-changed:focused"). A desktop that merely has accessibility on, or a tool
// that reads the tree or a few properties, is no reader.
bool ScreenReaderListening();
// For platforms without an accessibility bridge (tests on the offscreen platform): a reader
// counts as listening while this is set.
void AssumeScreenReaderListening(bool listening);

// Watches the session and accessibility buses for a screen reader that comes and goes while
// the program runs, and brings Qt's AT-SPI bridge onto the accessibility bus when a reader
// turns accessibility on after the program started (Qt 6.4 reads the bus's status once, at
// start). Never waits on a bus: every call is answered through the event loop.
class ReaderPresence : public QObject {
    Q_OBJECT
public:
    // The one watcher, made on first use (it needs the application) and started once the
    // event loop runs.
    static ReaderPresence* Instance();

    bool Listening() const { return assumed_ || listening_; }
    void Assume(bool listening);

    // Whether a listener for this AT-SPI event ("focus:", "object:state-changed:focused", or a
    // prefix of one such as "object:" or "") hears focus moves.
    static bool HearsFocus(QStringView event);

signals:
    // ScreenReaderListening() has changed.
    void changed(bool listening);

private slots:
    void StatusChanged(const QString& interface, const QVariantMap& changed,
                       const QStringList& invalidated);
    void ListenersChanged(const QDBusMessage& signal);

private:
    ReaderPresence();
    void Start();
    void AskStatus();
    void BringBridgeOn();
    void BridgeActive(bool active);
    void AskRegistry();
    void RegistryAnswered(QDBusPendingCallWatcher* call, quint64 question);
    void Set(bool listening);

    bool assumed_ = false;
    bool listening_ = false;
    QDBusConnection bus_{QString()};  // the accessibility bus, once Qt's bridge is on it
    quint64 question_ = 0;            // the newest question to the registry: older answers are stale
};

}  // namespace listening
