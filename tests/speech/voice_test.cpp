// The voice with no speech service to talk to: none listening, one refusing, one that never
// answers. Its calls return at once, it reports one line, and it stops promptly. And a
// service that goes away after the voice has connected, and comes back: the program lives
// on (no SIGPIPE), one line is reported, and the words after its return are heard. And a
// remark, which waits until the service says what was sent before it has been said.

#include "speech/voice.h"

#include <QElapsedTimer>
#include <QMutex>
#include <QMutexLocker>
#include <QStringList>
#include <QTemporaryDir>
#include <QTest>

#include <poll.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <atomic>
#include <memory>
#include <thread>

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

// The lines a voice reports, from whichever thread. Shared, as a voice left in a hung call
// may report after the test.
class Reports {
public:
    speech::Voice::Report Taker() const {
        return [lines = lines_](const QString& line) { lines->Add(line); };
    }
    QStringList Lines() const { return lines_->Get(); }

private:
    struct Kept {
        void Add(const QString& line) {
            QMutexLocker lock(&mutex);
            lines << line;
        }
        QStringList Get() {
            QMutexLocker lock(&mutex);
            return lines;
        }
        QMutex mutex;
        QStringList lines;
    };
    std::shared_ptr<Kept> lines_ = std::make_shared<Kept>();
};

sockaddr_un Address(const QString& path) {
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    qstrncpy(address.sun_path, path.toLocal8Bit().constData(), sizeof address.sun_path);
    return address;
}

// A speech service of the test's own, with as much of speech-dispatcher's protocol (SSIP) as
// the voice uses: it answers every command, keeps each message's text (and "cancel" for a
// cut), and tells the client when the messages so far have been said, when asked to. It can
// go away while a client is connected, and come back. All its sockets are its thread's.
class SmallService {
public:
    enum Command { None, GoAwayReadingNoMore, GoAwayClosing, ComeBack, EndAll, Stop };

    explicit SmallService(QString path) : path_(std::move(path)) {
        Listen();
        thread_ = std::thread([this] { Serve(); });
    }
    ~SmallService() {
        Ask(Stop);
        thread_.join();
    }

    // Going away, the service either reads no more of the client's socket, so that the
    // client's next write fails (EPIPE, and SIGPIPE unless blocked) and closes it a moment
    // later, or closes it at once; either way it listens no more.
    void Ask(Command command) {
        command_ = command;
        while (command_ != None && command != Stop) std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    QStringList Heard() const {
        QMutexLocker lock(&mutex_);
        return heard_;
    }

private:
    void Listen() {
        QFile::remove(path_);
        listening_ = socket(AF_UNIX, SOCK_STREAM, 0);
        const sockaddr_un address = Address(path_);
        if (bind(listening_, reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0 ||
            listen(listening_, 8) != 0)
            qFatal("listen");
    }
    static void Close(int& fd) {
        if (fd >= 0) close(fd);
        fd = -1;
    }
    void Send(const QByteArray& reply) { send(client_, reply.constData(), size_t(reply.size()), MSG_NOSIGNAL); }

    void Serve() {
        // When a client that reads no more is closed; never while none is pending. (A plain
        // time point: GCC 12 takes an optional one here for a maybe-uninitialised read.)
        constexpr auto kNever = std::chrono::steady_clock::time_point::max();
        auto closeAt = kNever;
        for (;;) {
            switch (command_.load()) {
            case Stop:
                Close(client_);
                Close(listening_);
                return;
            case GoAwayReadingNoMore:
                shutdown(client_, SHUT_RD);
                closeAt = std::chrono::steady_clock::now() + std::chrono::milliseconds(300);
                Close(listening_);
                break;
            case GoAwayClosing:
                Close(client_);
                Close(listening_);
                break;
            case ComeBack:
                Listen();
                break;
            case EndAll:
                Send(QByteArray::number(Heard().size()).prepend("702-") + "\r\n702-1\r\n702 END\r\n");
                break;
            case None:
                break;
            }
            command_ = None;
            if (closeAt != kNever && std::chrono::steady_clock::now() > closeAt) {
                Close(client_);
                closeAt = kNever;
            }
            pollfd fds[2] = {{listening_, POLLIN, 0}, {closeAt != kNever ? -1 : client_, POLLIN, 0}};
            if (poll(fds, 2, 10) <= 0) continue;
            if (fds[0].revents & POLLIN) {
                Close(client_);
                client_ = accept(listening_, nullptr, nullptr);
                input_.clear();
            }
            if (fds[1].revents & (POLLIN | POLLHUP)) {
                char buffer[4096];
                const ssize_t got = read(client_, buffer, sizeof buffer);
                if (got <= 0) Close(client_);
                else Answer(QByteArray(buffer, int(got)));
            }
        }
    }

    void Answer(const QByteArray& more) {
        input_ += more;
        for (qsizetype end; (end = input_.indexOf("\r\n")) >= 0;) {
            const QByteArray line = input_.left(end);
            input_.remove(0, end + 2);
            if (receiving_) {
                if (line != ".") {
                    text_ += QString::fromUtf8(line);
                    continue;
                }
                receiving_ = false;
                QMutexLocker lock(&mutex_);
                heard_ << std::exchange(text_, {});
                Send(QByteArray::number(heard_.size()).prepend("225-") + "\r\n225 OK MESSAGE QUEUED\r\n");
            } else if (line.toUpper() == "SPEAK") {
                receiving_ = true;
                Send("230 OK RECEIVING DATA\r\n");
            } else if (line.toUpper() == "CANCEL SELF") {
                QMutexLocker lock(&mutex_);
                heard_ << QStringLiteral("cancel");
                Send("210 OK CANCELED\r\n");
            } else if (line.toUpper() == "GET RATE") {
                Send("251-0\r\n251 OK GET RETURNED\r\n");
            } else {
                Send("200 OK\r\n");
            }
        }
    }

    const QString path_;
    std::atomic<Command> command_{None};
    int listening_ = -1;
    int client_ = -1;
    QByteArray input_;
    bool receiving_ = false;
    QString text_;
    mutable QMutex mutex_;
    QStringList heard_;
    std::thread thread_;
};

}  // namespace

class VoiceTest : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void noServiceNeverHoldsTheCaller_data();
    void noServiceNeverHoldsTheCaller();
    void serviceGoesAwayAndComesBack_data();
    void serviceGoesAwayAndComesBack();
    void remarkWaitsForWhatIsSaid();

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

    const Reports reports;
    QElapsedTimer stopping;
    {
        speech::Voice voice(reports.Taker());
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
        QTRY_COMPARE_WITH_TIMEOUT(reports.Lines().size(), qsizetype(1), 5000);
        stopping.start();
    }
    // The thread stops, or is left in its call, within its bound.
    QVERIFY2(stopping.elapsed() < speech::Voice::kStopWaitMs + 500,
             qPrintable(QString::number(stopping.elapsed())));
    const QStringList lines = reports.Lines();
    QCOMPARE(lines.size(), 1);
    QVERIFY2(lines.front().contains(reported), qPrintable(lines.front()));
    if (fd >= 0) close(fd);
}

void VoiceTest::serviceGoesAwayAndComesBack_data() {
    QTest::addColumn<int>("goAway");
    QTest::newRow("reads no more, then closes: the next write fails")
        << int(SmallService::GoAwayReadingNoMore);
    QTest::newRow("closes") << int(SmallService::GoAwayClosing);
}

void VoiceTest::serviceGoesAwayAndComesBack() {
    QFETCH(int, goAway);
    const QString socketPath = home_.filePath(QStringLiteral("coming-and-going-%1.sock").arg(goAway));
    qputenv("SPEECHD_ADDRESS", ("unix_socket:" + socketPath).toLocal8Bit());
    SmallService service(socketPath);
    const Reports reports;
    const auto reported = [&] { return reports.Lines(); };
    speech::Voice voice(reports.Taker());
    voice.Say(QStringLiteral("What is the capital of Austria?"));
    QTRY_COMPARE(service.Heard(), QStringList{"What is the capital of Austria?"});

    service.Ask(SmallService::Command(goAway));
    voice.Hush();
    voice.Say(QStringLiteral("Vienna"));  // lost: the service is gone
    QTRY_COMPARE_WITH_TIMEOUT(reported().size(), qsizetype(1), 5000);
    QVERIFY2(reported().front().contains(QLatin1String("went away")), qPrintable(reported().front()));
    voice.Say(QStringLiteral("Graz"));  // lost too, and not reported again
    QTest::qWait(200);

    service.Ask(SmallService::ComeBack);
    voice.Say(QStringLiteral("What is the capital of Senegal?"));
    QTRY_COMPARE(service.Heard().last(), QStringLiteral("What is the capital of Senegal?"));
    QCOMPARE(service.Heard().size(), 2);
    QCOMPARE(reported().size(), 1);
}

void VoiceTest::remarkWaitsForWhatIsSaid() {
    const QString socketPath = home_.filePath(QStringLiteral("remarks.sock"));
    qputenv("SPEECHD_ADDRESS", ("unix_socket:" + socketPath).toLocal8Bit());
    SmallService service(socketPath);
    const Reports reports;
    speech::Voice voice(reports.Taker());
    const QString question = QStringLiteral("What is the capital of Austria? Graz, Vienna.");
    voice.Say(question);
    QTRY_COMPARE(service.Heard(), QStringList{question});
    // The remark waits while the question is being said, and the next takes its place.
    voice.Remark(QStringLiteral("Graz"));
    voice.Remark(QStringLiteral("Vienna"));
    QTest::qWait(300);
    QCOMPARE(service.Heard(), QStringList{question});
    service.Ask(SmallService::EndAll);
    QTRY_COMPARE(service.Heard(), (QStringList{question, "Vienna"}));
    // A remark being said is cut by the next, but not by the same words.
    voice.Remark(QStringLiteral("Graz"));
    QTRY_COMPARE(service.Heard(), (QStringList{question, "Vienna", "cancel", "Graz"}));
    voice.Remark(QStringLiteral("Graz"));
    QTest::qWait(300);
    QCOMPARE(service.Heard(), (QStringList{question, "Vienna", "cancel", "Graz"}));
    QCOMPARE(reports.Lines(), QStringList{});
}

QTEST_GUILESS_MAIN(VoiceTest)
#include "voice_test.moc"
