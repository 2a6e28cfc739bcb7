#pragma once

#include "common/clock.h"
#include "sound/cue_queue.h"
#include "sound/pulse_output.h"

#include <QString>

#include <chrono>
#include <optional>

namespace sound {

// The sound thread: takes the requests in order and rings the latest through a PulseOutput of
// its own once the reader has judged its file, or with its built-in copy if the file gives no
// cue or is not read within kReadWait of the request (a hung file system holds only the
// reader). A request replaced by a later one before it rang is done with unrung.
class SoundLoop {
public:
    // Well inside PulseOutput::kStartDeadline, so the built-in bells still start in time.
    static constexpr auto kReadWait = std::chrono::milliseconds(100);

    // Made and run on the sound thread, which owns the output.
    explicit SoundLoop(CueQueue& queue);
    ~SoundLoop();
    SoundLoop(const SoundLoop&) = delete;
    SoundLoop& operator=(const SoundLoop&) = delete;

    // Until the queue says stop.
    void Run();

private:
    // Hands the pending request to the output, with the built-in copy for a file that gave
    // no cue.
    void Hand(CueRead read);
    void Publish(long long finished);

    CueQueue& queue_;
    PulseOutput output_;
    std::optional<CueRequest> pending_;  // the request whose file is being read
    long long replaced_ = 0;             // rings replaced by a later request before they rang
    QString source_;
};

}  // namespace sound
