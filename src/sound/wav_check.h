#pragma once

#include <QString>

#include <cstdint>

class QIODevice;

namespace sound {

// What the sound layer needs to know about a WAV file before it decodes it.
struct WavCheck {
    bool playable = false;
    QString fault;            // why not, in a few words, when !playable
    int channels = 0;
    int bitsPerSample = 0;
    int sampleRate = 0;
    std::int64_t frames = 0;      // whole frames in the data chunk
    std::int64_t dataOffset = 0;  // where the samples start in the file

    int FrameBytes() const { return channels * bitsPerSample / 8; }
    double Seconds() const { return sampleRate > 0 ? double(frames) / sampleRate : 0.0; }
};

// Judges the bytes of a would-be WAV file. Playable means: a RIFF/WAVE header; a complete
// "fmt " chunk before the data, saying uncompressed PCM (format 1), 8- or 16-bit samples, one
// or two channels, 4000 to 192000 frames a second and a matching block size; and a "data"
// chunk of at least one whole frame, all of it present in the file and whole frames only.
//
// The walk is bounded whatever the file holds: it reads only chunk headers and the format,
// skips other chunks of any size, and gives up after kMaxChunks of them, so a huge file of
// empty chunks is refused at once rather than walked for minutes.
WavCheck CheckWav(QIODevice& file);

constexpr int kMaxChunks = 64;
// A cue is a second or two; a bigger file is not one and would only fill memory.
constexpr std::int64_t kMaxDataBytes = 16 * 1024 * 1024;

}  // namespace sound
