#include "sound/cue_player.h"

#include "sound/cue_source.h"
#include "sound/pulse_output.h"

#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <deque>
#include <mutex>
#include <thread>

namespace sound {

// What the caller and the sound thread share. The thread holds it too, so it outlives a
// player that had to leave its thread behind.
struct CuePlayer::Shared {
    struct Request {
        bool play = false;  // else prepare
        QString path;
        Clock::time_point at;
    };

    mutable std::mutex mutex;
    mutable std::condition_variable changed;
    std::deque<Request> waiting;
    long long posted = 0;
    long long handled = 0;
    long long overflowed = 0;
    bool stopping = false;
    bool stopped = false;
    bool reported = false;
    State state;
    std::unique_ptr<PulseOutput> output;  // used and freed by the sound thread; Wakeup by all

    void Post(Request request) {
        {
            std::lock_guard lock(mutex);
            if (waiting.size() >= size_t(kMaxWaiting)) {
                waiting.pop_front();
                ++overflowed;
                ++handled;
            }
            waiting.push_back(std::move(request));
            ++posted;
        }
        output->Wakeup();
    }

    void Report(const QString& line) {
        {
            std::lock_guard lock(mutex);
            if (reported) return;
            reported = true;
        }
        std::fprintf(stderr, "globetrek: %s\n", qPrintable(line));
    }

    void Run() {
        QString path;
        std::shared_ptr<const Cue> cue;
        for (;;) {
            std::deque<Request> batch;
            {
                std::lock_guard lock(mutex);
                if (stopping) break;
                batch.swap(waiting);
            }
            for (Request& request : batch) {
                // Each prepare takes a fresh look at the file, so a new game finds a new one.
                if (!cue || !request.play || request.path != path) {
                    LoadedCue loaded = LoadCue(request.path);
                    if (!loaded.fault.isEmpty()) Report(loaded.fault);
                    cue = std::move(loaded.cue);
                    path = request.path;
                }
                if (!cue) continue;
                if (request.play) output->Play(cue, request.at);
                else output->Prepare(cue);
            }
            Publish(cue, static_cast<long long>(batch.size()));
            output->Wait();
            Publish(cue, 0);
        }
        output.reset();
        std::lock_guard lock(mutex);
        stopped = true;
        changed.notify_all();
    }

    void Publish(const std::shared_ptr<const Cue>& cue, long long done) {
        std::lock_guard lock(mutex);
        if (cue) state.source = cue->source;
        state.sounding = output->Sounding();
        state.started = output->Started();
        state.dropped = output->Dropped() + overflowed;
        state.connected = output->Connected();
        handled += done;
        changed.notify_all();
    }
};

CuePlayer::CuePlayer() : shared_(std::make_shared<Shared>()) {
    shared_->output = std::make_unique<PulseOutput>(
        [shared = shared_.get()](const QString& line) { shared->Report(line); });
    thread_ = std::thread([shared = shared_] { shared->Run(); });
}

CuePlayer::~CuePlayer() {
    std::unique_lock lock(shared_->mutex);
    shared_->stopping = true;
    shared_->output->Wakeup();
    const bool stopped = shared_->changed.wait_for(lock, std::chrono::milliseconds(kStopWaitMs),
                                                   [this] { return shared_->stopped; });
    lock.unlock();
    if (stopped) thread_.join();
    else thread_.detach();
}

void CuePlayer::Prepare(const QString& path) { shared_->Post({false, path, Clock::now()}); }

void CuePlayer::Play(const QString& path) { shared_->Post({true, path, Clock::now()}); }

CuePlayer::State CuePlayer::Snapshot() const {
    std::lock_guard lock(shared_->mutex);
    return shared_->state;
}

bool CuePlayer::Settle(int ms) const {
    std::unique_lock lock(shared_->mutex);
    return shared_->changed.wait_for(lock, std::chrono::milliseconds(ms), [this] {
        return shared_->handled == shared_->posted;
    });
}

}  // namespace sound
