#pragma once

#include "common/clock.h"
#include "sound/cue_source.h"

#include <QString>

#include <chrono>
#include <condition_variable>
#include <deque>
#include <functional>
#include <mutex>
#include <optional>

namespace sound {

// What the caller asks of the player. Every request goes to the sound thread in order; the
// file of the latest also goes to the reader.
struct CueRequest {
    enum class Intent {
        Ready,  // read the file and open a stream in its format, ahead of the first ring
        Ring,
    };
    Intent intent = Intent::Ring;
    QString path;
    common::Clock::time_point at;  // when it was made: a ring's click
    long long id = 0;      // its number among all requests, given by the queue
};

// What the reader found in a request's file.
struct CueReadDone {
    long long id = 0;
    CueRead read;
};

// What the sound thread has done, as of the last request it finished.
struct CueState {
    QString source;          // where the last cue came from: the file, or BuiltInCue()
    bool ringing = false;    // a cue is being fed to the server
    long long started = 0;   // cues that reached the server in time
    long long dropped = 0;   // cues given up: too late, replaced unstarted, or no server
    bool connected = false;  // a stream to the server is open
};

// The one place the caller, the sound thread and the reader meet, under one mutex held for a
// few instructions at a time. The threads hold it through a shared pointer, so it outlives a
// player that had to leave its reader behind.
class CueQueue {
public:
    // Requests waiting for the sound thread beyond this are dropped, oldest first.
    static constexpr int kMaxWaiting = 16;

    // The caller's side. Post hands the request to both threads and returns.
    void Post(CueRequest request);
    CueState Snapshot() const;
    // Waits until every request posted so far has been handled; false after `wait`.
    bool Settle(std::chrono::milliseconds wait) const;
    struct Stopped {
        bool sound = false;
        bool reader = false;
    };
    // Tells both threads to stop and waits for them, at most `wait`.
    Stopped Stop(std::chrono::milliseconds wait);

    // The sound thread's side. `wake` ends its wait; it is cleared before the thread ends.
    void SetWake(std::function<void()> wake);
    // Moves the requests posted since the last call, and the reader's latest verdict, to the
    // sound thread; false once it is to stop.
    bool Take(std::deque<CueRequest>& requests, std::optional<CueReadDone>& read);
    // Publishes the thread's state, `finished` more requests being done with.
    void Publish(CueState state, long long finished);
    void SoundStopped();

    // The reader's side. Waits for a file to read; nothing once it is to stop.
    std::optional<CueRequest> NextToRead();
    void Read(CueReadDone done);
    void ReaderStopped();

    // Either thread: prints the first line of all, and only that, to stderr.
    void Report(const QString& line);

private:
    mutable std::mutex mutex_;
    mutable std::condition_variable changed_;
    std::condition_variable toReader_;
    std::function<void()> wake_;
    std::deque<CueRequest> waiting_;
    std::optional<CueRequest> toRead_;  // only the latest request's file is worth reading
    std::optional<CueReadDone> done_;
    long long posted_ = 0;
    long long handled_ = 0;
    long long overflowed_ = 0;
    bool stopping_ = false;
    bool soundStopped_ = false;
    bool readerStopped_ = false;
    bool reported_ = false;
    CueState state_;
};

}  // namespace sound
