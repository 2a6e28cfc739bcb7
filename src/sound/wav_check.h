#pragma once

#include <QString>

#include <cstdint>

class QIODevice;

namespace sound {

// What the sound layer needs to know about a WAV file before it trusts the player with it.
struct WavCheck {
    bool playable = false;
    QString fault;            // why not, in a few words, when !playable
    int channels = 0;
    int bitsPerSample = 0;
    int sampleRate = 0;
    std::int64_t frames = 0;  // whole frames in the data chunk

    double Seconds() const { return sampleRate > 0 ? double(frames) / sampleRate : 0.0; }
};

// Judges the bytes of a would-be WAV file. Playable means: a RIFF/WAVE header; a complete
// "fmt " chunk before the data, saying uncompressed PCM (format 1), 8- or 16-bit samples, one
// or two channels, 4000 to 192000 frames a second and a matching block size; and a "data"
// chunk of at least one whole frame, all of it present in the file and whole frames only.
//
// The rules are stricter than the format where Qt's loader is weaker (measured with Qt 6.4):
// it waits for ever for a data chunk cut short, or one that ends inside a sample, and loses
// its place after an odd-sized chunk before the data; a sound stuck loading even stalls the
// program's exit. Such files are refused rather than handed over.
WavCheck CheckWav(QIODevice& file);

}  // namespace sound
