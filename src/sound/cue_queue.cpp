/*
 * Carries requests from the caller to the sound thread and the reader, and the reader's findings
 * on to the sound thread. Requests for the sound thread line up in order, while toRead_ and done_
 * each hold just the newest item. Settle waits for handled_ to catch up with posted_, and Stop
 * raises a flag that makes Take and NextToRead hand out nothing more.
 */
#include "sound/cue_queue.h"

#include <cstdio>

namespace sound {

void CueQueue::Post(CueRequest request) {
    {
        std::lock_guard lock(mutex_);
        if (waiting_.size() >= size_t(kMaxWaiting)) {
            // With 16 waiting, the next request pushes out the oldest. That one counts as handled
            // here because the sound thread will not see it, and Settle would otherwise wait for
            // it in vain.
            waiting_.pop_front();
            ++overflowed_;
            ++handled_;
        }
        request.id = ++posted_;
        // The reader starts on the file at once, while the sound thread readies the server.
        toRead_ = request;
        waiting_.push_back(std::move(request));
        if (wake_) wake_();
    }
    toReader_.notify_one();
}

CueState CueQueue::Snapshot() const {
    std::lock_guard lock(mutex_);
    return state_;
}

bool CueQueue::Settle(std::chrono::milliseconds wait) const {
    std::unique_lock lock(mutex_);
    return changed_.wait_for(lock, wait, [this] { return handled_ == posted_; });
}

CueQueue::Stopped CueQueue::Stop(std::chrono::milliseconds wait) {
    std::unique_lock lock(mutex_);
    stopping_ = true;
    if (wake_) wake_();
    toReader_.notify_all();
    changed_.wait_for(lock, wait, [this] { return soundStopped_ && readerStopped_; });
    return {soundStopped_, readerStopped_};
}

void CueQueue::SetWake(std::function<void()> wake) {
    std::lock_guard lock(mutex_);
    wake_ = std::move(wake);
}

bool CueQueue::Take(std::deque<CueRequest>& requests, std::optional<CueReadDone>& read) {
    std::lock_guard lock(mutex_);
    if (stopping_) return false;
    requests.swap(waiting_);
    read.swap(done_);
    return true;
}

void CueQueue::Publish(CueState state, long long finished) {
    std::lock_guard lock(mutex_);
    // overflowed_ is a running total, so `state` must bring the thread's own drops alone, or
    // overflows would count twice.
    state.dropped += overflowed_;
    state_ = std::move(state);
    handled_ += finished;
    changed_.notify_all();
}

void CueQueue::SoundStopped() {
    std::lock_guard lock(mutex_);
    soundStopped_ = true;
    changed_.notify_all();
}

std::optional<CueRequest> CueQueue::NextToRead() {
    std::unique_lock lock(mutex_);
    toReader_.wait(lock, [this] { return stopping_ || toRead_; });
    if (stopping_) return std::nullopt;
    // Moving from the optional would leave it engaged, and the next wait would return at once with
    // a spent request.
    return std::exchange(toRead_, std::nullopt);
}

void CueQueue::Read(CueReadDone done) {
    std::lock_guard lock(mutex_);
    done_ = std::move(done);
    // Under the mutex: the reader may outlive the sound thread, which clears wake_ as it goes.
    if (wake_) wake_();
}

void CueQueue::ReaderStopped() {
    std::lock_guard lock(mutex_);
    readerStopped_ = true;
    changed_.notify_all();
}

void CueQueue::Report(const QString& line) {
    {
        std::lock_guard lock(mutex_);
        if (reported_) return;
        reported_ = true;
    }
    // Printed after the lock is released, so a slow stderr does not hold up the queue's other
    // users.
    std::fprintf(stderr, "globetrek: %s\n", qPrintable(line));
}

}  // namespace sound
