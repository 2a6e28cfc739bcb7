// Which sound a cue comes from: the file in the working directory when it can be trusted,
// else the bells built into the program; and never more than one line about it on stderr.
// Runs with no sound server, so nothing is heard and the no-output path is taken too.

#include "sound/cue_player.h"
#include "sound/cue_source.h"
#include "sound/wav_check.h"

#include <QBuffer>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTemporaryFile>
#include <QTest>
#include <QtEndian>

#include <cstdio>
#include <random>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// A small WAV writer for fixtures: the format fields, then chunks in the order given.
struct Fmt {
    quint16 tag = 1, channels = 1;
    quint32 rate = 44100;
    quint16 bits = 16;
};

QByteArray Le16(quint16 v) {
    QByteArray b(2, '\0');
    qToLittleEndian(v, b.data());
    return b;
}
QByteArray Le32(quint32 v) {
    QByteArray b(4, '\0');
    qToLittleEndian(v, b.data());
    return b;
}

QByteArray Chunk(const char* id, const QByteArray& body) {
    QByteArray chunk = QByteArray(id, 4) + Le32(quint32(body.size())) + body;
    if (body.size() % 2) chunk += '\0';
    return chunk;
}

QByteArray FmtChunk(Fmt f) {
    const quint16 block = quint16(f.channels * f.bits / 8);
    return Chunk("fmt ", Le16(f.tag) + Le16(f.channels) + Le32(f.rate) + Le32(f.rate * block) +
                             Le16(block) + Le16(f.bits));
}

QByteArray Riff(const QByteArray& chunks) {
    return "RIFF" + Le32(quint32(chunks.size() + 4)) + "WAVE" + chunks;
}

QByteArray Samples(int bytes) {
    QByteArray data(bytes, '\0');
    for (int i = 0; i < bytes; ++i) data[i] = char(i * 37);
    return data;
}

QByteArray GoodWav() { return Riff(FmtChunk({}) + Chunk("data", Samples(8820))); }

// Collects what is written to file descriptor 2 while it lives.
class StderrCapture {
public:
    StderrCapture() {
        file_.open();
        std::fflush(stderr);
        saved_ = dup(2);
        dup2(file_.handle(), 2);
    }
    ~StderrCapture() { Restore(); }
    QStringList Lines() {
        Restore();
        return Peek();
    }
    // What has been written so far, still capturing.
    QStringList Peek() {
        std::fflush(stderr);
        QFile written(file_.fileName());
        if (!written.open(QIODevice::ReadOnly)) return {};
        return QString::fromLocal8Bit(written.readAll()).split(u'\n', Qt::SkipEmptyParts);
    }

private:
    void Restore() {
        if (saved_ < 0) return;
        std::fflush(stderr);
        dup2(saved_, 2);
        close(saved_);
        saved_ = -1;
    }
    QTemporaryFile file_;
    int saved_ = -1;
};

}  // namespace

class CueSourceTest : public QObject {
    Q_OBJECT
private slots:
    // Qt's own warnings go to the test log rather than to stderr; any of them fails the test.
    void init() { QTest::failOnWarning(QRegularExpression(QStringLiteral(".*"))); }

    void chooses_the_file_only_when_it_can_be_played_data();
    void chooses_the_file_only_when_it_can_be_played();
    void the_wav_facts_are_read_from_the_file();
    void the_cue_holds_the_samples_of_the_data_chunk_data();
    void the_cue_holds_the_samples_of_the_data_chunk();
    void the_built_in_bells_are_a_playable_cue_with_a_silent_tail();
    void cues_without_a_sound_output_return_at_once();
    void every_cue_reaches_the_sound_thread_whenever_it_comes();
};

void CueSourceTest::chooses_the_file_only_when_it_can_be_played_data() {
    QTest::addColumn<QByteArray>("content");   // what sound/sbells.wav holds
    QTest::addColumn<QString>("kind");         // "file", "none" (no sound folder), "fifo",
                                               // "folder", "device", "sparse" (2 GiB of
                                               // empty chunks after the format)
    QTest::addColumn<QString>("path");         // as the quiz screen names it
    QTest::addColumn<bool>("fileChosen");
    QTest::addColumn<QString>("said");         // a word of the one stderr line

    const QString backslash = QStringLiteral("sound\\sbells.wav");
    const QByteArray good = GoodWav();
    std::mt19937 noise(5);
    QByteArray garbage(4000, '\0');
    for (char& c : garbage) c = char(noise());

    // The line for a good file is about the missing sound server of this test run.
    QTest::newRow("a good file, named with a backslash")
        << good << "file" << backslash << true << "no sound output";
    QTest::newRow("a good file, named with a slash")
        << good << "file" << "sound/sbells.wav" << true << "no sound output";
    QTest::newRow("8-bit stereo at 22050 Hz is fine")
        << Riff(FmtChunk({1, 2, 22050, 8}) + Chunk("data", Samples(4410))) << "file" << backslash
        << true << "no sound output";
    QTest::newRow("a list chunk before the format is fine")
        << Riff(Chunk("LIST", QByteArray("INFOISFT\x04\0\0\0abc\0", 16)) + FmtChunk({}) +
                Chunk("data", Samples(400)))
        << "file" << backslash << true << "no sound output";
    QTest::newRow("no sound folder") << QByteArray() << "none" << backslash << false << "missing";
    QTest::newRow("an empty file") << QByteArray() << "file" << backslash << false << "empty";
    QTest::newRow("a text file")
        << QByteArray("These are not the bells you are looking for.\n") << "file" << backslash
        << false << "RIFF/WAVE";
    QTest::newRow("random bytes") << garbage << "file" << backslash << false << "RIFF/WAVE";
    QTest::newRow("cut inside the RIFF header") << good.left(10) << "file" << backslash << false
                                               << "too short";
    QTest::newRow("cut inside the format") << good.left(30) << "file" << backslash << false
                                          << "format cut short";
    QTest::newRow("cut after the format, before any data") << good.left(40) << "file" << backslash
                                                          << false << "no sound";
    QTest::newRow("cut inside the data: a bell cut off is no bell")
        << good.left(good.size() - 100) << "file" << backslash << false << "cut short";
    QTest::newRow("a data chunk of no samples")
        << Riff(FmtChunk({}) + Chunk("data", {})) << "file" << backslash << false << "no sound";
    QTest::newRow("data ending inside a sample")
        << Riff(FmtChunk({}) + Chunk("data", Samples(801))) << "file" << backslash << false
        << "inside a sample";
    QTest::newRow("an odd-sized chunk before the format, padded as RIFF says, is fine")
        << Riff(Chunk("JUNK", "abc") + FmtChunk({}) + Chunk("data", Samples(400))) << "file"
        << backslash << true << "no sound output";
    // Qt 6.4's reader played this silently; the chunk is skipped, not read.
    QTest::newRow("a 16 KiB unknown chunk before the data is fine")
        << Riff(FmtChunk({}) + Chunk("junk", QByteArray(16 * 1024, 'j')) +
                Chunk("data", Samples(400)))
        << "file" << backslash << true << "no sound output";
    QTest::newRow("more chunks than any cue has")
        << Riff(FmtChunk({}) + Chunk("pad ", {}).repeated(sound::kMaxChunks) +
                Chunk("data", Samples(400)))
        << "file" << backslash << false << "too many chunks";
    // Used to take minutes, walking 2^28 empty chunks.
    QTest::newRow("2 GiB of empty chunks after the format")
        << Riff(FmtChunk({})) << "sparse" << backslash << false << "too many chunks";
    // None of these may be opened: a FIFO would block the open, a device never ends.
    QTest::newRow("a FIFO") << QByteArray() << "fifo" << backslash << false << "not a regular file";
    QTest::newRow("a folder") << QByteArray() << "folder" << backslash << false
                              << "not a regular file";
    QTest::newRow("a link to /dev/zero") << QByteArray() << "device" << backslash << false
                                         << "not a regular file";
    QTest::newRow("data before the format")
        << Riff(Chunk("data", Samples(400)) + FmtChunk({})) << "file" << backslash << false
        << "no format before";
    QTest::newRow("24-bit samples")
        << Riff(FmtChunk({1, 1, 44100, 24}) + Chunk("data", Samples(3000))) << "file" << backslash
        << false << "8 nor 16";
    QTest::newRow("floating-point samples")
        << Riff(FmtChunk({3, 1, 44100, 16}) + Chunk("data", Samples(400))) << "file" << backslash
        << false << "PCM";
    QTest::newRow("three channels")
        << Riff(FmtChunk({1, 3, 44100, 16}) + Chunk("data", Samples(600))) << "file" << backslash
        << false << "channels";
    QTest::newRow("a rate of zero")
        << Riff(FmtChunk({1, 1, 0, 16}) + Chunk("data", Samples(400))) << "file" << backslash
        << false << "rate";
}

void CueSourceTest::chooses_the_file_only_when_it_can_be_played() {
    QFETCH(QByteArray, content);
    QFETCH(QString, kind);
    QFETCH(QString, path);
    QFETCH(bool, fileChosen);
    QFETCH(QString, said);

    QTemporaryDir work;
    QVERIFY(work.isValid());
    const QString file = work.filePath(QStringLiteral("sound/sbells.wav"));
    const QByteArray name = QFile::encodeName(file);
    if (kind != u"none") QVERIFY(QDir(work.path()).mkdir(QStringLiteral("sound")));
    if (kind == u"file" || kind == u"sparse") {
        QFile out(file);
        QVERIFY(out.open(QIODevice::WriteOnly));
        out.write(content);
        if (kind == u"sparse") QVERIFY(out.resize(qint64(2) << 30));
    }
    if (kind == u"fifo") QCOMPARE(mkfifo(name.constData(), 0600), 0);
    if (kind == u"folder") QVERIFY(QDir().mkdir(file));
    if (kind == u"device") QVERIFY(QFile::link(QStringLiteral("/dev/zero"), file));
    const QString before = QDir::currentPath();
    QVERIFY(QDir::setCurrent(work.path()));

    StderrCapture capture;
    {
        sound::CuePlayer player;
        player.Prepare(path);
        // A few answers of one game: still one line at most.
        for (int i = 0; i < 3; ++i) player.Play(path);
        // A generous bound: only a hang fails it.
        QVERIFY(player.Settle(10000));
        QCOMPARE(player.Snapshot().source, fileChosen ? file : sound::BuiltInBells());
        // The line about the missing server comes once the connection has failed.
        QTRY_COMPARE_WITH_TIMEOUT(capture.Peek().size(), 1, 5000);
    }
    const QStringList lines = capture.Lines();
    QDir::setCurrent(before);

    QVERIFY2(lines.size() == 1, qPrintable(lines.join(u'\n')));
    QVERIFY2(lines[0].startsWith(u"globetrek: "), qPrintable(lines[0]));
    QVERIFY2(lines[0].contains(said), qPrintable(lines[0]));
    if (!fileChosen) QVERIFY2(lines[0].contains(path), qPrintable(lines[0]));
}

void CueSourceTest::the_wav_facts_are_read_from_the_file() {
    QByteArray stereo = Riff(FmtChunk({1, 2, 22050, 16}) + Chunk("data", Samples(4 * 2205)) +
                             Chunk("LIST", "INFO"));
    QBuffer buffer(&stereo);
    QVERIFY(buffer.open(QIODevice::ReadOnly));
    const sound::WavCheck check = sound::CheckWav(buffer);
    QVERIFY2(check.playable, qPrintable(check.fault));
    QCOMPARE(check.channels, 2);
    QCOMPARE(check.bitsPerSample, 16);
    QCOMPARE(check.sampleRate, 22050);
    QCOMPARE(check.frames, std::int64_t{2205});
    QCOMPARE(check.dataOffset, std::int64_t{44});
    QCOMPARE(check.Seconds(), 0.1);
}

void CueSourceTest::the_cue_holds_the_samples_of_the_data_chunk_data() {
    QTest::addColumn<QByteArray>("wav");
    QTest::addColumn<QByteArray>("samples");
    const QByteArray pcm = Samples(4410);
    QTest::newRow("16-bit mono") << Riff(FmtChunk({}) + Chunk("data", pcm)) << pcm;
    QTest::newRow("8-bit stereo after an odd chunk")
        << Riff(Chunk("LIST", "odd") + FmtChunk({1, 2, 22050, 8}) + Chunk("data", pcm) +
                Chunk("LIST", "INFO"))
        << pcm;
}

void CueSourceTest::the_cue_holds_the_samples_of_the_data_chunk() {
    QFETCH(QByteArray, wav);
    QFETCH(QByteArray, samples);
    QTemporaryDir work;
    QFile out(work.filePath(QStringLiteral("cue.wav")));
    QVERIFY(out.open(QIODevice::WriteOnly));
    out.write(wav);
    out.close();
    const sound::LoadedCue loaded = sound::LoadCue(out.fileName());
    QVERIFY2(loaded.fault.isEmpty(), qPrintable(loaded.fault));
    QCOMPARE(loaded.cue->source, out.fileName());
    QCOMPARE(loaded.cue->pcm, samples);
}

void CueSourceTest::the_built_in_bells_are_a_playable_cue_with_a_silent_tail() {
    QFile bells(QStringLiteral(":/sound/sbells.wav"));
    QVERIFY(bells.open(QIODevice::ReadOnly));
    const sound::WavCheck check = sound::CheckWav(bells);
    QVERIFY2(check.playable, qPrintable(check.fault));
    QCOMPARE(check.sampleRate, 44100);
    QCOMPARE(check.bitsPerSample, 16);
    QVERIFY2(check.Seconds() >= 0.9 && check.Seconds() <= 1.5, qPrintable(QString::number(check.Seconds())));

    // The samples: loud but not clipped (about -3 dBFS), and at least 150 ms of silence at the
    // end, which the player may cut off.
    const QByteArray all = bells.readAll();
    const QByteArray data = all.right(qsizetype(check.frames * check.channels * 2));
    const auto* samples = reinterpret_cast<const qint16*>(data.constData());
    const qsizetype count = data.size() / 2;
    int peak = 0;
    qsizetype lastSound = 0;
    for (qsizetype i = 0; i < count; ++i) {
        const int level = std::abs(int(qFromLittleEndian(samples[i])));
        peak = std::max(peak, level);
        if (level > 0) lastSound = i;
    }
    QVERIFY2(peak > 21000 && peak < 25000, qPrintable(QString::number(peak)));
    const double silentTail = double(count - 1 - lastSound) / check.channels / check.sampleRate;
    QVERIFY2(silentTail >= 0.15, qPrintable(QString::number(silentTail)));
}

void CueSourceTest::cues_without_a_sound_output_return_at_once() {
    // Thousands of answers with nowhere to play them: nothing piles up, each is given up.
    StderrCapture capture;
    {
        sound::CuePlayer player;
        for (int i = 0; i < 3000; ++i) player.Play(QStringLiteral("sound\\sbells.wav"));
        QVERIFY(player.Settle(10000));
        QTRY_COMPARE_WITH_TIMEOUT(player.Snapshot().dropped, 3000LL, 5000);
        const sound::CuePlayer::State state = player.Snapshot();
        QCOMPARE(state.sounding, 0);
        QCOMPARE(state.started, 0LL);
        QVERIFY(!state.connected);
    }
    QVERIFY(capture.Lines().size() <= 1);
}

void CueSourceTest::every_cue_reaches_the_sound_thread_whenever_it_comes() {
    // Cues that come one by one, each after the thread has dealt with the last, so they meet
    // it at every moment of its wait, its start included: none may be left waiting.
    StderrCapture capture;
    sound::CuePlayer player;
    player.Prepare(QStringLiteral("sound\\sbells.wav"));
    for (int i = 0; i < 20000; ++i) {
        player.Play(QStringLiteral("sound\\sbells.wav"));
        QVERIFY2(player.Settle(5000), qPrintable(QStringLiteral("cue %1 was left waiting").arg(i)));
    }
}

int main(int argc, char* argv[]) {
    // No sound server for this process, whatever the machine has: nothing must be heard.
    qputenv("PULSE_SERVER", "unix:/nonexistent/globetrek-test-no-server");
    QCoreApplication application(argc, argv);
    CueSourceTest test;
    return QTest::qExec(&test, argc, argv);
}

#include "cue_source_test.moc"
