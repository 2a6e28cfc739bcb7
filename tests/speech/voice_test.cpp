// The voice with no speech service to talk to: none listening, one refusing, one that never
// answers. Its calls return at once, it reports one line, and it stops promptly.

#include "speech/voice.h"

#include <QElapsedTimer>
#include <QMutex>
#include <QMutexLocker>
#include <QStringList>
#include <QTemporaryDir>
#include <QTest>

#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <memory>

namespace {

enum class Service { Nothing, Refusing, NeverAnswers };

// A socket at `path` that refuses connections (bound, not listening) or takes them into its
// backlog and never answers (listening, never accepting).
int FakeService(const QString& path, Service service) {
    if (service == Service::Nothing) return -1;
    const int fd = socket(AF_UNIX, SOCK_STREAM, 0);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    qstrncpy(address.sun_path, path.toLocal8Bit().constData(), sizeof address.sun_path);
    if (bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0) qFatal("bind");
    if (service == Service::NeverAnswers && listen(fd, 8) != 0) qFatal("listen");
    return fd;
}

}  // namespace

class VoiceTest : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void noServiceNeverHoldsTheCaller_data();
    void noServiceNeverHoldsTheCaller();

private:
    QTemporaryDir home_;
};

void VoiceTest::initTestCase() {
    // The client library would start a service of its own where none listens; the user's
    // configuration says not to, so the test never leaves one running.
    QVERIFY(home_.isValid());
    QDir(home_.path()).mkpath(QStringLiteral("speech-dispatcher"));
    QFile config(home_.filePath(QStringLiteral("speech-dispatcher/speechd.conf")));
    QVERIFY(config.open(QIODevice::WriteOnly));
    config.write("DisableAutoSpawn\n");
    config.close();
    qputenv("XDG_CONFIG_HOME", home_.path().toLocal8Bit());
}

void VoiceTest::noServiceNeverHoldsTheCaller_data() {
    QTest::addColumn<int>("service");
    QTest::addColumn<QString>("reported");
    QTest::newRow("nothing listens") << int(Service::Nothing) << "no speech service";
    QTest::newRow("refusing") << int(Service::Refusing) << "no speech service";
    QTest::newRow("never answers") << int(Service::NeverAnswers) << "does not answer";
}

void VoiceTest::noServiceNeverHoldsTheCaller() {
    QFETCH(int, service);
    QFETCH(QString, reported);
    const QString socketPath = home_.filePath(QStringLiteral("speechd-%1.sock").arg(service));
    QFile::remove(socketPath);
    const int fd = FakeService(socketPath, Service(service));
    qputenv("SPEECHD_ADDRESS", ("unix_socket:" + socketPath).toLocal8Bit());

    auto lines = std::make_shared<QStringList>();
    auto mutex = std::make_shared<QMutex>();
    QElapsedTimer stopping;
    {
        speech::Voice voice([lines, mutex](const QString& line) {
            QMutexLocker lock(mutex.get());
            *lines << line;
        });
        // Calls that would wait for the service would never end with one that never
        // answers; a second is far more than handing over a request takes.
        QElapsedTimer calls;
        calls.start();
        for (int i = 0; i < 50; ++i) {
            voice.Say(QStringLiteral("What is the capital of Austria?"));
            if (i % 10 == 0) voice.Hush();
        }
        QVERIFY2(calls.elapsed() < 1000, qPrintable(QString::number(calls.elapsed())));
        // A hung service is told from its silence: a call unanswered for a while.
        if (Service(service) == Service::NeverAnswers) {
            QTest::qWait(int(std::chrono::milliseconds(speech::Voice::kNoAnswer).count()) + 200);
            voice.Say(QStringLiteral("Vienna"));
        }
        QTRY_COMPARE_WITH_TIMEOUT(
            [&] {
                QMutexLocker lock(mutex.get());
                return lines->size();
            }(),
            qsizetype(1), 5000);
        stopping.start();
    }
    // The thread stops, or is left in its call, within its bound.
    QVERIFY2(stopping.elapsed() < speech::Voice::kStopWaitMs + 500,
             qPrintable(QString::number(stopping.elapsed())));
    QMutexLocker lock(mutex.get());
    QCOMPARE(lines->size(), 1);
    QVERIFY2(lines->front().contains(reported), qPrintable(lines->front()));
    if (fd >= 0) close(fd);
}

QTEST_GUILESS_MAIN(VoiceTest)
#include "voice_test.moc"
