/*
 * Judges a WAV file from its headers, without reading any samples. CheckWav tests the twelve-byte
 * RIFF header, then steps from chunk to chunk by file offset, filling one WavCheck from the format
 * chunk and finishing it at the data chunk. Refusals go out through Fault, which starts a fresh
 * WavCheck, so they carry a reason but no half-filled numbers.
 */
#include "sound/wav_check.h"

#include <QIODevice>
#include <QtEndian>

#include <algorithm>
#include <array>
#include <string_view>

namespace sound {
namespace {

constexpr int kMinRate = 4000;
constexpr int kMaxRate = 192000;

WavCheck Fault(const char* why) {
    WavCheck check;
    check.fault = QString::fromLatin1(why);
    return check;
}

// A short read counts as a failure, so CheckWav does not parse a half-filled buffer.
bool ReadExactly(QIODevice& file, char* into, qint64 count) {
    return file.read(into, count) == count;
}

}  // namespace

WavCheck CheckWav(QIODevice& file) {
    if (!file.isOpen() || !file.seek(0)) return Fault("cannot be read");
    const std::int64_t size = file.size();
    if (size == 0) return Fault("is empty");

    std::array<char, 12> riff{};
    if (!ReadExactly(file, riff.data(), riff.size())) return Fault("is too short for a WAV file");
    if (std::string_view(riff.data(), 4) != "RIFF" || std::string_view(riff.data() + 8, 4) != "WAVE")
        return Fault("is not a RIFF/WAVE file");

    WavCheck check;
    bool haveFormat = false;
    std::int64_t at = 12;
    for (int chunks = 0; at + 8 <= size; ++chunks) {
        if (chunks == kMaxChunks) return Fault("has too many chunks before its data");
        std::array<char, 8> head{};
        if (!file.seek(at) || !ReadExactly(file, head.data(), head.size()))
            return Fault("cannot be read");
        const std::string_view id(head.data(), 4);
        // Widened to 64 bits so that adding a length near 4 GiB to an offset cannot overflow.
        const std::int64_t length = qFromLittleEndian<quint32>(head.data() + 4);
        const std::int64_t body = at + 8;
        const std::int64_t present = std::min(length, size - body);

        if (id == "fmt ") {
            if (length < 16 || present < 16) return Fault("has its format cut short");
            std::array<char, 16> fmt{};
            // Needs no seek: reading the 8-byte head left the file at the chunk's body.
            if (!ReadExactly(file, fmt.data(), fmt.size())) return Fault("cannot be read");
            const int tag = qFromLittleEndian<quint16>(fmt.data());
            check.channels = qFromLittleEndian<quint16>(fmt.data() + 2);
            // Capped at 2^30 before the cast, so a huge rate stays a positive int and is still
            // refused below as above kMaxRate.
            check.sampleRate = static_cast<int>(
                std::min<quint32>(qFromLittleEndian<quint32>(fmt.data() + 4), 1u << 30));
            const int blockAlign = qFromLittleEndian<quint16>(fmt.data() + 12);
            check.bitsPerSample = qFromLittleEndian<quint16>(fmt.data() + 14);
            if (tag != 1) return Fault("is not plain PCM");
            if (check.bitsPerSample != 8 && check.bitsPerSample != 16)
                return Fault("has samples of neither 8 nor 16 bits");
            if (check.channels < 1 || check.channels > 2)
                return Fault("has neither one nor two channels");
            if (check.sampleRate < kMinRate || check.sampleRate > kMaxRate)
                return Fault("has an unusable sample rate");
            if (blockAlign != check.channels * check.bitsPerSample / 8)
                return Fault("has an inconsistent format");
            haveFormat = true;
        } else if (id == "data") {
            if (!haveFormat) return Fault("has no format before its data");
            // A bell cut off in the middle is no bell.
            if (present < length) return Fault("is cut short");
            if (length > kMaxDataBytes) return Fault("is too long for a sound cue");
            // The format checks leave FrameBytes at 1 or more, so this cannot divide by zero. With
            // 16-bit stereo a frame is 4 bytes, so a length of 10 leaves 2 over and is refused.
            if (length % check.FrameBytes() != 0) return Fault("ends inside a sample");
            check.frames = length / check.FrameBytes();
            check.dataOffset = body;
            if (check.frames < 1) return Fault("holds no sound");
            check.playable = true;
            return check;
        }
        // A 5-byte chunk at 12 has its body at 20, so the next one starts at 26.
        at = body + length + (length & 1);  // odd-sized chunks are padded to an even size
    }
    return Fault(haveFormat ? "holds no sound" : "has no format");
}

}  // namespace sound
