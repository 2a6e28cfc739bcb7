#pragma once

#include <QByteArray>
#include <QString>

#include <cstdint>
#include <memory>

class QIODevice;

namespace sound {

// How a cue's samples are laid out: 8-bit unsigned or 16-bit little-endian signed, one or two
// channels interleaved.
struct PcmFormat {
    int channels = 0;
    int bits = 0;
    int rate = 0;  // frames a second

    int FrameBytes() const { return channels * bits / 8; }
    bool operator==(const PcmFormat&) const = default;
};

// A cue decoded and ready to ring.
struct Cue {
    QString source;      // the file it was read from, or the resource built into the program
    PcmFormat format;
    QByteArray samples;  // whole frames, as the file holds them
};

// A cue, or why the file gives none, in a few words ("is missing").
struct CueRead {
    std::shared_ptr<const Cue> cue;
    QString fault;
};

// Judges and decodes the bytes of a would-be WAV file. Playable means: a RIFF/WAVE header; a
// complete "fmt " chunk before the data, saying uncompressed PCM (format 1, or
// WAVE_FORMAT_EXTENSIBLE with the PCM sub-format), 8- or 16-bit samples, one or two channels,
// 4000 to 192000 frames a second and a matching block size; and a "data" chunk of at least one
// whole frame, all of it present in the file and whole frames only. An odd-sized chunk is
// followed by a pad byte; some writers leave it out, which shows as the next chunk's id
// starting where the pad belongs.
//
// The walk is bounded whatever the file holds: it reads only chunk headers, the format and the
// data, skips other chunks of any size, and gives up after kMaxChunks of them, so a huge file
// of empty chunks is refused at once rather than walked for minutes.
CueRead DecodeWav(QIODevice& file, const QString& source);

// Reads the file as it is now. Only a regular file is opened, so a FIFO, a device or a folder
// of that name can neither block nor feed it endlessly; but a regular file on a hung file
// system can block the read for good, so this belongs on a thread that may be left waiting.
CueRead ReadCue(const QString& path);

// The copy of a cue built into the program, for when its file is missing or unplayable: the
// resource of the same file name under :/sound/ (src/sound/CMakeLists.txt lists the cues built
// in), or the bells for a cue the program holds no copy of. Each is decoded once; none blocks.
std::shared_ptr<const Cue> BuiltInCue(const QString& path);
// The bells built into the program.
std::shared_ptr<const Cue> BuiltInBells();

// '\' and '/' both separate folders: the path as the file system sees it.
QString SlashedPath(const QString& path);
// A relative path starts at the working directory.
QString ResolvePath(const QString& path);

constexpr int kMaxChunks = 64;
// A cue is a second or two; a bigger file is not one and would only fill memory.
constexpr std::int64_t kMaxDataBytes = 16 * 1024 * 1024;

}  // namespace sound
