#include "sound/cue_source.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QtEndian>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <map>
#include <mutex>
#include <string_view>

namespace sound {
namespace {

constexpr int kMinRate = 4000;
constexpr int kMaxRate = 192000;
constexpr int kPcmTag = 1;
constexpr int kExtensibleTag = 0xFFFE;
// An extensible format names its samples by a GUID whose first two bytes are the plain format
// tag; the other fourteen are the same for every tag of that family.
constexpr std::array<unsigned char, 14> kSubFormatTail = {0x00, 0x00, 0x00, 0x00, 0x10, 0x00, 0x80,
                                                          0x00, 0x00, 0xAA, 0x00, 0x38, 0x9B, 0x71};

CueRead Fault(const char* why) { return {nullptr, QString::fromLatin1(why)}; }

bool ReadExactly(QIODevice& file, char* into, qint64 count) {
    return file.read(into, count) == count;
}

// Reads the "fmt " chunk's fields into `format`; the fault when they are not a playable cue's.
const char* ReadFormat(QIODevice& file, std::int64_t length, std::int64_t present,
                       PcmFormat& format) {
    std::array<char, 40> fmt{};
    const std::int64_t wanted = std::min<std::int64_t>(length, fmt.size());
    if (wanted < 16 || present < wanted) return "has its format cut short";
    if (!ReadExactly(file, fmt.data(), wanted)) return "cannot be read";
    int tag = qFromLittleEndian<quint16>(fmt.data());
    format.channels = qFromLittleEndian<quint16>(fmt.data() + 2);
    format.rate = static_cast<int>(
        std::min<quint32>(qFromLittleEndian<quint32>(fmt.data() + 4), 1u << 30));
    const int blockAlign = qFromLittleEndian<quint16>(fmt.data() + 12);
    format.bits = qFromLittleEndian<quint16>(fmt.data() + 14);
    if (tag == kExtensibleTag) {
        if (wanted < 40 || qFromLittleEndian<quint16>(fmt.data() + 16) < 22)
            return "has its format cut short";
        const int validBits = qFromLittleEndian<quint16>(fmt.data() + 18);
        if (!std::equal(kSubFormatTail.begin(), kSubFormatTail.end(),
                        reinterpret_cast<const unsigned char*>(fmt.data() + 26)))
            return "is not plain PCM";
        tag = qFromLittleEndian<quint16>(fmt.data() + 24);
        // Fewer valid bits than stored ones sit at the top of each sample and play as they are.
        if (validBits > format.bits) return "has an inconsistent format";
    }
    if (tag != kPcmTag) return "is not plain PCM";
    if (format.bits != 8 && format.bits != 16) return "has samples of neither 8 nor 16 bits";
    if (format.channels < 1 || format.channels > 2) return "has neither one nor two channels";
    if (format.rate < kMinRate || format.rate > kMaxRate) return "has an unusable sample rate";
    if (blockAlign != format.FrameBytes()) return "has an inconsistent format";
    return nullptr;
}

// Where the chunk after one ending at `end` starts: past the pad byte of an odd-sized chunk,
// unless four printable characters, a chunk id, start where the pad belongs.
std::int64_t NextChunk(QIODevice& file, std::int64_t end, std::int64_t length, std::int64_t size) {
    if (length % 2 == 0) return end;
    std::array<char, 4> id{};
    auto printable = [](char c) { return c >= 0x20 && c < 0x7F; };
    const bool padMissing = end + 8 <= size && file.seek(end) &&
                            ReadExactly(file, id.data(), id.size()) &&
                            std::all_of(id.begin(), id.end(), printable);
    return padMissing ? end : end + 1;
}

// Opens a regular file and nothing else. O_NONBLOCK keeps open() from waiting for a writer
// should a FIFO take the file's place after the stat.
int OpenRegular(const QString& file, QString& fault) {
    const QByteArray name = QFile::encodeName(file);
    struct stat info {};
    if (stat(name.constData(), &info) != 0) {
        fault = errno == ENOENT || errno == ENOTDIR ? QStringLiteral("is missing")
                                                    : QStringLiteral("cannot be read");
        return -1;
    }
    if (!S_ISREG(info.st_mode)) {
        fault = QStringLiteral("is not a regular file");
        return -1;
    }
    const int fd = open(name.constData(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) {
        fault = QStringLiteral("cannot be read");
        return -1;
    }
    if (fstat(fd, &info) != 0 || !S_ISREG(info.st_mode)) {
        close(fd);
        fault = QStringLiteral("is not a regular file");
        return -1;
    }
    return fd;
}

}  // namespace

CueRead DecodeWav(QIODevice& file, const QString& source) {
    if (!file.isOpen() || !file.seek(0)) return Fault("cannot be read");
    const std::int64_t size = file.size();
    if (size == 0) return Fault("is empty");

    std::array<char, 12> riff{};
    if (!ReadExactly(file, riff.data(), riff.size())) return Fault("is too short for a WAV file");
    if (std::string_view(riff.data(), 4) != "RIFF" ||
        std::string_view(riff.data() + 8, 4) != "WAVE")
        return Fault("is not a RIFF/WAVE file");

    PcmFormat format;
    bool haveFormat = false;
    std::int64_t at = 12;
    for (int chunks = 0; at + 8 <= size; ++chunks) {
        if (chunks == kMaxChunks) return Fault("has too many chunks before its data");
        std::array<char, 8> head{};
        if (!file.seek(at) || !ReadExactly(file, head.data(), head.size()))
            return Fault("cannot be read");
        const std::string_view id(head.data(), 4);
        const std::int64_t length = qFromLittleEndian<quint32>(head.data() + 4);
        const std::int64_t body = at + 8;
        const std::int64_t present = std::min(length, size - body);

        if (id == "fmt ") {
            if (const char* fault = ReadFormat(file, length, present, format)) return Fault(fault);
            haveFormat = true;
        } else if (id == "data") {
            if (!haveFormat) return Fault("has no format before its data");
            // A bell cut off in the middle is no bell.
            if (present < length) return Fault("is cut short");
            if (length > kMaxDataBytes) return Fault("is too long for a sound cue");
            if (length % format.FrameBytes() != 0) return Fault("ends inside a sample");
            if (length == 0) return Fault("holds no sound");
            auto cue = std::make_shared<Cue>();
            cue->source = source;
            cue->format = format;
            if (!file.seek(body) || (cue->samples = file.read(length)).size() != length)
                return Fault("cannot be read");
            return {std::move(cue), {}};
        }
        at = NextChunk(file, body + length, length, size);
    }
    return Fault(haveFormat ? "holds no sound" : "has no format");
}

CueRead ReadCue(const QString& path) {
    const QString file = ResolvePath(path);
    QString fault;
    const int fd = OpenRegular(file, fault);
    if (fd < 0) return {nullptr, fault};
    QFile wav;
    if (!wav.open(fd, QIODevice::ReadOnly, QFileDevice::AutoCloseHandle)) {
        close(fd);
        return Fault("cannot be read");
    }
    return DecodeWav(wav, file);
}

namespace {

// The resource of that name under :/sound/, decoded on first use; null if there is none.
std::shared_ptr<const Cue> BuiltIn(const QString& name) {
    static std::mutex mutex;
    static std::map<QString, std::shared_ptr<const Cue>> decoded;
    std::lock_guard lock(mutex);
    if (const auto found = decoded.find(name); found != decoded.end()) return found->second;
    QFile file(QStringLiteral(":/sound/") + name);
    std::shared_ptr<const Cue> cue =
        file.open(QIODevice::ReadOnly) ? DecodeWav(file, file.fileName()).cue : nullptr;
    decoded.emplace(name, cue);
    return cue;
}

}  // namespace

std::shared_ptr<const Cue> BuiltInCue(const QString& path) {
    const std::shared_ptr<const Cue> copy = BuiltIn(QFileInfo(SlashedPath(path)).fileName());
    return copy ? copy : BuiltInBells();
}

std::shared_ptr<const Cue> BuiltInBells() { return BuiltIn(QStringLiteral("sbells.wav")); }

QString SlashedPath(const QString& path) {
    QString slashed = path;
    return slashed.replace(u'\\', u'/');
}

QString ResolvePath(const QString& path) {
    return QDir::cleanPath(QDir::current().absoluteFilePath(SlashedPath(path)));
}

}  // namespace sound
