#include "sound/cue_source.h"

#include <QDir>
#include <QFile>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

namespace sound {
namespace {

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

// Judges and decodes an open file; empty when it is not a playable cue.
std::shared_ptr<const Cue> Decode(QFile& file, const QString& source, QString& fault) {
    auto cue = std::make_shared<Cue>();
    cue->source = source;
    cue->format = CheckWav(file);
    if (!cue->format.playable) {
        fault = cue->format.fault;
        return nullptr;
    }
    const qint64 bytes = cue->format.frames * cue->format.FrameBytes();
    if (!file.seek(cue->format.dataOffset) || (cue->pcm = file.read(bytes)).size() != bytes) {
        fault = QStringLiteral("cannot be read");
        return nullptr;
    }
    return cue;
}

std::shared_ptr<const Cue> LoadBuiltIn() {
    QFile bells(BuiltInBells());
    QString fault;
    if (!bells.open(QIODevice::ReadOnly)) return nullptr;
    return Decode(bells, BuiltInBells(), fault);
}

}  // namespace

QString BuiltInBells() { return QStringLiteral(":/sound/sbells.wav"); }

QString ResolvePath(const QString& path) {
    QString slashed = path;
    slashed.replace(u'\\', u'/');
    return QDir::cleanPath(QDir::current().absoluteFilePath(slashed));
}

LoadedCue LoadCue(const QString& path) {
    const QString file = ResolvePath(path);
    QString fault;
    if (const int fd = OpenRegular(file, fault); fd >= 0) {
        QFile wav;
        if (wav.open(fd, QIODevice::ReadOnly, QFileDevice::AutoCloseHandle)) {
            if (auto cue = Decode(wav, file, fault)) return {std::move(cue), {}};
        } else {
            close(fd);
            fault = QStringLiteral("cannot be read");
        }
    }
    static const std::shared_ptr<const Cue> builtIn = LoadBuiltIn();
    return {builtIn, QStringLiteral("%1 %2; playing the built-in bells").arg(path, fault)};
}

}  // namespace sound
