#pragma once

#include <QString>

#include <memory>
#include <thread>

namespace sound {

// Plays short WAV cues on a sound thread of its own. Prepare and Play only hand the request
// over (a mutex held for a few instructions) and return: the thread reads and judges the file,
// decodes it and feeds the sound server (PulseOutput), so neither the file nor the server can
// ever hold up the caller.
//
// A missing or unplayable file is replaced by the bells built into the program. Nothing is
// ever shown; at most one line per player goes to stderr, about the first fallback or failure.
class CuePlayer {
public:
    CuePlayer();
    // Stops the sound thread, waiting for it at most kStopWait; one stuck on a hung file system
    // is left behind, to end with the process.
    ~CuePlayer();
    CuePlayer(const CuePlayer&) = delete;
    CuePlayer& operator=(const CuePlayer&) = delete;

    // Reads the cue and connects to the server ahead of the first Play.
    void Prepare(const QString& path);
    // Rings the cue as soon as the server takes it; never waits.
    void Play(const QString& path);

    // What the sound thread has done, as of the last request it finished.
    struct State {
        QString source;          // the file the cues come from, or BuiltInBells()
        int sounding = 0;        // cues being mixed into the stream
        long long started = 0;   // cues that reached the server
        long long dropped = 0;   // cues given up: too late, or no server
        bool connected = false;  // a stream to the server is open
    };
    State Snapshot() const;
    // Waits until every request made so far has been handled; false if that took longer than
    // `ms` (tests only).
    bool Settle(int ms) const;

    // Requests waiting for the sound thread beyond this are dropped, oldest first.
    static constexpr int kMaxWaiting = 16;
    static constexpr int kStopWaitMs = 300;

private:
    struct Shared;
    std::shared_ptr<Shared> shared_;
    std::thread thread_;
};

}  // namespace sound
