#pragma once

#include <QString>

#include <chrono>
#include <memory>
#include <thread>

namespace sound {

// Plays short WAV cues from two threads of its own. Prepare and Play only hand the request
// over (a mutex held for a few instructions) and return. The reader thread reads, judges and
// decodes the file afresh for each request, so a file replaced between two answers rings the
// new sound; the sound thread feeds the sound server (PulseOutput). Neither the file nor the
// server can ever hold up the caller, and a file system that hangs the reader cannot hold up
// the sound thread: a file not read within kReadWait of its request rings the bells built into
// the program in its place, as a missing or unplayable file does.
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

    // What the sound thread has done, as of the last request it finished.
    struct State {
        QString source;          // where the last cue came from: the file, or BuiltInBells()
        bool ringing = false;    // a cue is being fed to the server
        long long started = 0;   // cues that reached the server
        long long dropped = 0;   // cues given up: too late, replaced unstarted, or no server
        bool connected = false;  // a stream to the server is open
    };
    State Snapshot() const;
    // Waits until every request made so far has been handled; false if that took longer than
    // `ms` (tests only).
    bool Settle(int ms) const;

    // Requests waiting for the sound thread beyond this are dropped, oldest first.
    static constexpr int kMaxWaiting = 16;
    static constexpr int kStopWaitMs = 300;
    // Well inside PulseOutput::kStartDeadline, so the built-in bells still start in time.
    static constexpr auto kReadWait = std::chrono::milliseconds(100);

private:
    struct Shared;
    std::shared_ptr<Shared> shared_;
    std::thread sound_;
    std::thread reader_;
};

}  // namespace sound
