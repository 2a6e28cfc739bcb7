#include "sound/cue_player.h"

#include "sound/cue_source.h"
#include "sound/pulse_output.h"

#include <condition_variable>
#include <cstdio>
#include <deque>
#include <mutex>
#include <optional>

namespace sound {

// What the caller and the two threads share. The threads hold it too, so it outlives a player
// that had to leave its reader behind.
struct CuePlayer::Shared {
    struct Request {
        bool play = false;  // else prepare
        QString path;
        Clock::time_point at;
        long long id = 0;   // its number among all requests
    };
    // A file for the reader, and what it found there, by the number of the request.
    struct Job {
        long long id = 0;
        QString path;
    };
    struct Done {
        long long id = 0;
        CueRead read;
    };

    mutable std::mutex mutex;
    mutable std::condition_variable changed;
    std::condition_variable toReader;
    std::deque<Request> waiting;
    std::optional<Job> job;    // only the latest request's file is worth reading
    std::optional<Done> done;
    long long posted = 0;
    long long handled = 0;
    long long overflowed = 0;
    bool stopping = false;
    bool soundStopped = false;
    bool readerStopped = false;
    bool reported = false;
    State state;
    // Used and freed by the sound thread. Its Wakeup is for all; the reader calls it under the
    // mutex, as it may outlive the sound thread.
    std::unique_ptr<PulseOutput> output;

    // The sound thread's own.
    std::optional<Request> pending;  // the request whose file is being read
    long long replaced = 0;          // plays replaced by a later request before they rang
    QString source;

    // The reader starts on the file at once, while the sound thread readies the server.
    void Post(Request request) {
        {
            std::lock_guard lock(mutex);
            if (waiting.size() >= size_t(kMaxWaiting)) {
                waiting.pop_front();
                ++overflowed;
                ++handled;
            }
            request.id = ++posted;
            job = Job{request.id, request.path};
            waiting.push_back(std::move(request));
        }
        toReader.notify_one();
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

    void RunSound() {
        for (;;) {
            std::deque<Request> batch;
            std::optional<Done> read;
            {
                std::lock_guard lock(mutex);
                if (stopping) break;
                batch.swap(waiting);
                read.swap(done);
            }
            long long finished = 0;
            for (Request& request : batch) {
                if (pending) {
                    ++finished;
                    if (pending->play) ++replaced;
                }
                pending = std::move(request);
            }
            if (!batch.empty() && pending->play) output->AskServer();
            if (pending && read && read->id == pending->id) {
                Ring(std::move(read->read));
                ++finished;
            } else if (pending && Clock::now() >= pending->at + kReadWait) {
                Ring({nullptr, QStringLiteral("takes too long to read")});
                ++finished;
            }
            Publish(finished);
            output->Wait(pending ? std::optional(pending->at + kReadWait) : std::nullopt);
        }
        std::unique_ptr<PulseOutput> gone;
        {
            std::lock_guard lock(mutex);
            gone = std::move(output);
        }
        gone.reset();
        std::lock_guard lock(mutex);
        soundStopped = true;
        changed.notify_all();
    }

    // Hands the pending request to the server, with the built-in bells for a file that gave
    // no cue.
    void Ring(CueRead read) {
        const Request request = *std::exchange(pending, std::nullopt);
        std::shared_ptr<const Cue> cue = std::move(read.cue);
        if (!cue) {
            Report(QStringLiteral("%1 %2; playing the built-in bells")
                       .arg(SlashedPath(request.path), read.fault));
            cue = BuiltInBells();
        }
        if (!cue) return;  // a build without its bells
        source = cue->source;
        if (request.play) output->Play(std::move(cue), request.at);
        else output->Prepare(cue->format);
    }

    void Publish(long long finished) {
        std::lock_guard lock(mutex);
        state.source = source;
        state.ringing = output->Ringing();
        state.started = output->Started();
        state.dropped = output->Dropped() + overflowed + replaced;
        state.connected = output->Connected();
        handled += finished;
        changed.notify_all();
    }

    void RunReader() {
        std::unique_lock lock(mutex);
        for (;;) {
            toReader.wait(lock, [this] { return stopping || job; });
            if (stopping) break;
            const Job taken = *std::exchange(job, std::nullopt);
            lock.unlock();
            CueRead read = ReadCue(taken.path);
            lock.lock();
            done = Done{taken.id, std::move(read)};
            if (output) output->Wakeup();
        }
        readerStopped = true;
        changed.notify_all();
    }
};

CuePlayer::CuePlayer() : shared_(std::make_shared<Shared>()) {
    shared_->output = std::make_unique<PulseOutput>(
        [shared = shared_.get()](const QString& line) { shared->Report(line); });
    sound_ = std::thread([shared = shared_] { shared->RunSound(); });
    reader_ = std::thread([shared = shared_] { shared->RunReader(); });
}

CuePlayer::~CuePlayer() {
    std::unique_lock lock(shared_->mutex);
    shared_->stopping = true;
    shared_->output->Wakeup();
    shared_->toReader.notify_all();
    shared_->changed.wait_for(lock, std::chrono::milliseconds(kStopWaitMs), [this] {
        return shared_->soundStopped && shared_->readerStopped;
    });
    const bool soundStopped = shared_->soundStopped;
    const bool readerStopped = shared_->readerStopped;
    lock.unlock();
    auto end = [](std::thread& thread, bool stopped) { stopped ? thread.join() : thread.detach(); };
    end(sound_, soundStopped);
    end(reader_, readerStopped);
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
