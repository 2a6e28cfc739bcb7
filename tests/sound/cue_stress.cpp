// Rings thousands of cues through one player into the sound server, then waits for them all
// to end, to show that finished cues are let go and memory stays flat.
//
//   cue_stress COUNT INTERVAL_MS PATH
//
// Prints "<cues played> <1 if a cue rings, else 0> <cues started> <cues dropped>
// <resident KiB>" after every tenth of the cues and once all have ended; exits 1 if a cue
// still rings by then.

#include "sound/cue_player.h"

#include <QCoreApplication>
#include <QFile>
#include <QTimer>

#include <cstdio>

namespace {

long ResidentKiB() {
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly)) return -1;
    for (const QByteArray& line : status.readAll().split('\n'))
        if (line.startsWith("VmRSS:")) return line.mid(6).trimmed().split(' ').value(0).toLong();
    return -1;
}

}  // namespace

int main(int argc, char* argv[]) {
    QCoreApplication application(argc, argv);
    const QStringList args = QCoreApplication::arguments();
    if (args.size() != 4) {
        std::fputs("usage: cue_stress COUNT INTERVAL_MS PATH\n", stderr);
        return 2;
    }
    const int count = args[1].toInt();
    const int interval = args[2].toInt();
    const QString path = args[3];

    sound::CuePlayer player;
    auto print = [&](int played) {
        const sound::CueState state = player.Snapshot();
        std::printf("%d %d %lld %lld %ld\n", played, int(state.ringing), state.started,
                    state.dropped, ResidentKiB());
        std::fflush(stdout);
    };
    player.Prepare(path);
    int played = 0;
    QTimer ring;
    ring.setTimerType(Qt::PreciseTimer);
    QObject::connect(&ring, &QTimer::timeout, [&] {
        player.Play(path);
        if (++played % std::max(1, count / 10) == 0) print(played);
        if (played == count) {
            ring.stop();
            // Wait for the last ones to ring out and be freed.
            auto* wait = new QTimer(&application);
            QObject::connect(wait, &QTimer::timeout, [&, wait] {
                const sound::CueState state = player.Snapshot();
                if (!state.ringing && state.started + state.dropped == count)
                    application.exit(0);
            });
            wait->start(50);
            QTimer::singleShot(10000, &application, [&] { application.exit(1); });
        }
    });
    ring.start(interval);
    const int status = application.exec();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    print(played);
    return status;
}
