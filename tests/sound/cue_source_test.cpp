// Which sound a cue comes from: the file in the working directory when it can be trusted,
// else the bells built into the program; and never more than one line about it on stderr.
// Runs with no sound server, so nothing is heard and the no-output path is taken too.

#include "sound/cue_player.h"
#include "sound/cue_source.h"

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

QByteArray FmtFields(Fmt f) {
    const quint16 block = quint16(f.channels * f.bits / 8);
    return Le16(f.tag) + Le16(f.channels) + Le32(f.rate) + Le32(f.rate * block) + Le16(block) +
           Le16(f.bits);
}

QByteArray FmtChunk(Fmt f) { return Chunk("fmt ", FmtFields(f)); }

// WAVE_FORMAT_EXTENSIBLE: f.tag goes into the sub-format GUID.
QByteArray ExtensibleFmtChunk(Fmt f, quint16 validBits) {
    const quint16 subTag = f.tag;
    f.tag = 0xFFFE;
    const QByteArray guidTail("\x00\x00\x00\x00\x10\x00\x80\x00\x00\xAA\x00\x38\x9B\x71", 14);
    return Chunk("fmt ", FmtFields(f) + Le16(22) + Le16(validBits) +
                             Le32(f.channels == 2 ? 3 : 4) + Le16(subTag) + guidTail);
}

// An odd-sized chunk as some writers leave it: without the pad byte after it.
QByteArray UnpaddedChunk(const char* id, const QByteArray& body) {
    return QByteArray(id, 4) + Le32(quint32(body.size())) + body;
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
    void the_cue_holds_the_format_and_samples_of_the_data_chunk_data();
    void the_cue_holds_the_format_and_samples_of_the_data_chunk();
    void every_cut_and_changed_byte_of_the_edge_files_is_judged_safely();
    void the_built_in_bells_are_a_playable_cue_with_a_silent_tail();
    void each_cue_falls_back_on_its_own_built_in_copy_else_the_bells_data();
    void each_cue_falls_back_on_its_own_built_in_copy_else_the_bells();
    void each_cue_reads_the_file_as_it_is_then();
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
    QTest::newRow("an odd-sized chunk without its pad byte is fine")
        << Riff(UnpaddedChunk("JUNK", "abc") + FmtChunk({}) + Chunk("data", Samples(400)))
        << "file" << backslash << true << "no sound output";
    // Read as padded, the next id would be "atax" ("ata", then the size's first byte): four
    // printable characters too, but the id where the pad belongs wins.
    QTest::newRow("an odd chunk without its pad byte right before the data is fine")
        << Riff(FmtChunk({}) + UnpaddedChunk("LIST", "abc") + Chunk("data", Samples(0x178)))
        << "file" << backslash << true << "no sound output";
    QTest::newRow("16-bit stereo in an extensible format is fine")
        << Riff(ExtensibleFmtChunk({1, 2, 48000, 16}, 16) + Chunk("data", Samples(800))) << "file"
        << backslash << true << "no sound output";
    QTest::newRow("8-bit mono in an extensible format, 7 bits of them valid, is fine")
        << Riff(ExtensibleFmtChunk({1, 1, 11025, 8}, 7) + Chunk("data", Samples(801))) << "file"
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
    QTest::newRow("floating-point samples in an extensible format")
        << Riff(ExtensibleFmtChunk({3, 1, 44100, 16}, 16) + Chunk("data", Samples(400))) << "file"
        << backslash << false << "PCM";
    QTest::newRow("24-bit samples in an extensible format")
        << Riff(ExtensibleFmtChunk({1, 1, 44100, 24}, 24) + Chunk("data", Samples(3000)))
        << "file" << backslash << false << "8 nor 16";
    QTest::newRow("an extensible format claiming more valid bits than it stores")
        << Riff(ExtensibleFmtChunk({1, 1, 44100, 16}, 20) + Chunk("data", Samples(400))) << "file"
        << backslash << false << "inconsistent";
    QTest::newRow("an extensible format without its extension")
        << Riff(Chunk("fmt ", FmtFields({0xFFFE, 1, 44100, 16}) + Le16(0)) +
                Chunk("data", Samples(400)))
        << "file" << backslash << false << "format cut short";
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
        QCOMPARE(player.Snapshot().source, fileChosen ? file : sound::BuiltInBells()->source);
        // The line about the missing server comes once the connection has failed.
        QTRY_COMPARE_WITH_TIMEOUT(capture.Peek().size(), 1, 5000);
    }
    const QStringList lines = capture.Lines();
    QDir::setCurrent(before);

    QVERIFY2(lines.size() == 1, qPrintable(lines.join(u'\n')));
    QVERIFY2(lines[0].startsWith(u"globetrek: "), qPrintable(lines[0]));
    QVERIFY2(lines[0].contains(said), qPrintable(lines[0]));
    // The path as the file system sees it.
    if (!fileChosen) QVERIFY2(lines[0].contains(u"sound/sbells.wav "), qPrintable(lines[0]));
}

void CueSourceTest::the_cue_holds_the_format_and_samples_of_the_data_chunk_data() {
    QTest::addColumn<QByteArray>("wav");
    QTest::addColumn<int>("channels");
    QTest::addColumn<int>("bits");
    QTest::addColumn<int>("rate");
    QTest::addColumn<QByteArray>("samples");
    const QByteArray pcm = Samples(4400);
    QTest::newRow("16-bit mono") << Riff(FmtChunk({}) + Chunk("data", pcm)) << 1 << 16 << 44100
                                 << pcm;
    QTest::newRow("8-bit stereo after an odd chunk, a list after the data")
        << Riff(Chunk("LIST", "odd") + FmtChunk({1, 2, 22050, 8}) + Chunk("data", pcm) +
                Chunk("LIST", "INFO"))
        << 2 << 8 << 22050 << pcm;
    QTest::newRow("extensible 16-bit stereo after an odd chunk without its pad byte")
        << Riff(UnpaddedChunk("LIST", "odd") + ExtensibleFmtChunk({1, 2, 48000, 16}, 16) +
                Chunk("data", pcm))
        << 2 << 16 << 48000 << pcm;
}

void CueSourceTest::the_cue_holds_the_format_and_samples_of_the_data_chunk() {
    QFETCH(QByteArray, wav);
    QFETCH(int, channels);
    QFETCH(int, bits);
    QFETCH(int, rate);
    QFETCH(QByteArray, samples);
    QTemporaryDir work;
    QFile out(work.filePath(QStringLiteral("cue.wav")));
    QVERIFY(out.open(QIODevice::WriteOnly));
    out.write(wav);
    out.close();
    const sound::CueRead read = sound::ReadCue(out.fileName());
    QVERIFY2(read.cue, qPrintable(read.fault));
    QCOMPARE(read.cue->source, out.fileName());
    QVERIFY(read.cue->format == (sound::PcmFormat{channels, bits, rate}));
    QCOMPARE(read.cue->samples, samples);
}

void CueSourceTest::every_cut_and_changed_byte_of_the_edge_files_is_judged_safely() {
    // A small fuzzer's sweep, deterministic: every prefix of each file, and every byte of it
    // set to a few telling values. Each is either a cue whose samples fit its format or a
    // fault; the AddressSanitizer build checks that nothing is read out of bounds.
    const QByteArray pcm = Samples(24);
    const QList<QByteArray> edges = {
        Riff(FmtChunk({}) + Chunk("data", pcm)),
        Riff(UnpaddedChunk("LIST", "odd") + FmtChunk({1, 2, 8000, 8}) + Chunk("data", pcm)),
        Riff(ExtensibleFmtChunk({1, 2, 48000, 16}, 16) + UnpaddedChunk("JUNK", "a") +
             Chunk("data", pcm)),
    };
    int cues = 0;
    for (const QByteArray& edge : edges) {
        QList<QByteArray> variants;
        for (qsizetype cut = 0; cut <= edge.size(); ++cut) variants << edge.left(cut);
        for (qsizetype at = 0; at < edge.size(); ++at) {
            for (const char value : {'\x00', '\x01', '\x7F', '\x80', '\xFF'}) {
                QByteArray changed = edge;
                changed[at] = value;
                variants << changed;
            }
        }
        for (QByteArray& bytes : variants) {
            QBuffer buffer(&bytes);
            QVERIFY(buffer.open(QIODevice::ReadOnly));
            const sound::CueRead read = sound::DecodeWav(buffer, QStringLiteral("fuzzed"));
            if (!read.cue) {
                QVERIFY(!read.fault.isEmpty());
                continue;
            }
            ++cues;
            const sound::PcmFormat& format = read.cue->format;
            QVERIFY(format.channels == 1 || format.channels == 2);
            QVERIFY(format.bits == 8 || format.bits == 16);
            QVERIFY(!read.cue->samples.isEmpty());
            QCOMPARE(read.cue->samples.size() % format.FrameBytes(), 0);
            QVERIFY(bytes.contains(read.cue->samples));
        }
    }
    // The unharmed files and many harmless changes play.
    QVERIFY2(cues > 100, qPrintable(QString::number(cues)));
}

void CueSourceTest::the_built_in_bells_are_a_playable_cue_with_a_silent_tail() {
    const std::shared_ptr<const sound::Cue> bells = sound::BuiltInBells();
    QVERIFY(bells);
    QVERIFY(bells->format == (sound::PcmFormat{1, 16, 44100}));
    const qsizetype count = bells->samples.size() / 2;
    const double seconds = double(count) / bells->format.rate;
    QVERIFY2(seconds >= 0.9 && seconds <= 1.5, qPrintable(QString::number(seconds)));

    // The samples: loud but not clipped (about -3 dBFS), and at least 150 ms of silence at the
    // end, which the player may cut off.
    const auto* samples = reinterpret_cast<const qint16*>(bells->samples.constData());
    int peak = 0;
    qsizetype lastSound = 0;
    for (qsizetype i = 0; i < count; ++i) {
        const int level = std::abs(int(qFromLittleEndian(samples[i])));
        peak = std::max(peak, level);
        if (level > 0) lastSound = i;
    }
    QVERIFY2(peak > 21000 && peak < 25000, qPrintable(QString::number(peak)));
    const double silentTail = double(count - 1 - lastSound) / bells->format.rate;
    QVERIFY2(silentTail >= 0.15, qPrintable(QString::number(silentTail)));
}

void CueSourceTest::each_cue_falls_back_on_its_own_built_in_copy_else_the_bells_data() {
    QTest::addColumn<QString>("path");
    QTest::addColumn<QString>("source");
    const QString bells = QStringLiteral(":/sound/sbells.wav");
    // Every cue built in is one a player asks for by its file in sound/, and decodes.
    for (const QString& name : QDir(QStringLiteral(":/sound")).entryList(QDir::Files)) {
        QTest::addRow("built in: %s", qPrintable(name))
            << QStringLiteral("sound\\") + name << QStringLiteral(":/sound/") + name;
    }
    QTest::newRow("a cue the program holds no copy of") << "sound/other.wav" << bells;
    QTest::newRow("the folder does not matter, the name does") << "elsewhere/sbells.wav" << bells;
}

void CueSourceTest::each_cue_falls_back_on_its_own_built_in_copy_else_the_bells() {
    QFETCH(QString, path);
    QFETCH(QString, source);
    const std::shared_ptr<const sound::Cue> cue = sound::BuiltInCue(path);
    QVERIFY(cue);
    QCOMPARE(cue->source, source);
}

void CueSourceTest::each_cue_reads_the_file_as_it_is_then() {
    // One game: the file goes bad between two answers, then good again.
    QTemporaryDir work;
    QVERIFY(QDir(work.path()).mkdir(QStringLiteral("sound")));
    const QString file = work.filePath(QStringLiteral("sound/sbells.wav"));
    auto write = [&](const QByteArray& bytes) {
        QFile out(file);
        return out.open(QIODevice::WriteOnly | QIODevice::Truncate) &&
               out.write(bytes) == bytes.size();
    };
    const QString before = QDir::currentPath();
    QVERIFY(QDir::setCurrent(work.path()));
    StderrCapture capture;
    QStringList heard;
    {
        sound::CuePlayer player;
        const QString path = QStringLiteral("sound\\sbells.wav");
        player.Prepare(path);
        for (const QByteArray& content : {GoodWav(), QByteArray("RIFF"), GoodWav()}) {
            QVERIFY(write(content));
            player.Play(path);
            QVERIFY(player.Settle(10000));
            heard << player.Snapshot().source;
        }
    }
    const QStringList lines = capture.Lines();
    QDir::setCurrent(before);
    QCOMPARE(heard, (QStringList{file, sound::BuiltInBells()->source, file}));
    QVERIFY2(lines.size() == 1, qPrintable(lines.join(u'\n')));
}

void CueSourceTest::cues_without_a_sound_output_return_at_once() {
    // Thousands of answers with nowhere to play them: nothing piles up, each is given up.
    StderrCapture capture;
    {
        sound::CuePlayer player;
        for (int i = 0; i < 3000; ++i) player.Play(QStringLiteral("sound\\sbells.wav"));
        QVERIFY(player.Settle(10000));
        QTRY_COMPARE_WITH_TIMEOUT(player.Snapshot().dropped, 3000LL, 5000);
        const sound::CueState state = player.Snapshot();
        QVERIFY(!state.ringing);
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
