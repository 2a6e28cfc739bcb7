#pragma once

#include "sound/cue_queue.h"

#include <QString>

#include <memory>
#include <thread>

namespace sound {

// Plays short WAV cues from two threads of its own. Prepare and Play only post a request to
// the queue both threads share (CueQueue) and return. The reader thread (RunReader) reads,
// judges and decodes the file afresh for each request; the sound thread (SoundLoop) feeds the
// sound server. Neither the file nor the server can ever hold up the caller, and a file system
// that hangs the reader cannot hold up the sound thread: a file not read within
// SoundLoop::kReadWait of its request rings the bells built into the program in its place, as
// a missing or unplayable file does.
//
// Nothing is ever shown; at most one line per player goes to stderr, about the first fallback
// or failure.
class CuePlayer {
public:
    CuePlayer();
    // Stops both threads, waiting for them at most kStopWaitMs; a reader stuck on a hung file
    // system is left behind, to end with the process.
    ~CuePlayer();
    CuePlayer(const CuePlayer&) = delete;
    CuePlayer& operator=(const CuePlayer&) = delete;

    // Reads the file and connects to the server in its format ahead of the first Play.
    void Prepare(const QString& path);
    // Rings the cue as soon as the server takes it; never waits.
    void Play(const QString& path);

    CueState Snapshot() const;
    // Waits until every request made so far has been handled; false if that took longer than
    // `ms` (tests only).
    bool Settle(int ms) const;

    static constexpr int kStopWaitMs = 300;

private:
    std::shared_ptr<CueQueue> queue_;
    std::thread sound_;
    std::thread reader_;
};

}  // namespace sound
