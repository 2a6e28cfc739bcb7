// libFuzzer target for DecodeWav, the reader every file a user puts in sound/ meets. Besides
// the sanitizers' own checks, each verdict must keep its promises: a playable cue is what the
// header says and no more than the input holds; a refusal says why.
//
// Built with clang by scripts/fuzz, apart from the project's own g++ build.

#include "sound/cue_source.h"

#include <QBuffer>
#include <QByteArray>

#include <cstdint>
#include <cstdio>
#include <cstdlib>

namespace {

void Require(bool holds, const char* promise) {
    if (holds) return;
    std::fprintf(stderr, "DecodeWav broke a promise: %s\n", promise);
    std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const QByteArray bytes = QByteArray::fromRawData(reinterpret_cast<const char*>(data),
                                                     qsizetype(size));
    QBuffer file;
    file.setData(bytes);
    file.open(QIODevice::ReadOnly);
    const sound::CueRead read = sound::DecodeWav(file, QStringLiteral("fuzz.wav"));
    if (!read.cue) {
        Require(!read.fault.isEmpty(), "a refusal names its reason");
        return 0;
    }
    const sound::Cue& cue = *read.cue;
    const sound::PcmFormat& format = cue.format;
    Require(read.fault.isEmpty(), "a playable cue has no fault");
    Require(format.channels == 1 || format.channels == 2, "one or two channels");
    Require(format.bits == 8 || format.bits == 16, "8- or 16-bit samples");
    Require(format.rate >= 4000 && format.rate <= 192000, "a usable sample rate");
    Require(!cue.samples.isEmpty(), "at least one frame");
    Require(cue.samples.size() % format.FrameBytes() == 0, "whole frames only");
    Require(cue.samples.size() <= sound::kMaxDataBytes, "no longer than a cue");
    // RIFF header (12), format chunk (8 + 16 at least) and data chunk header (8) come first.
    Require(std::size_t(cue.samples.size()) <= size - 44 || size < 44,
            "no more samples than the input holds");
    Require(size >= 44, "a cue from fewer bytes than its headers");
    // The samples are the input's own bytes, copied from somewhere inside it.
    Require(bytes.contains(cue.samples), "samples taken from the input");
    return 0;
}
