#include "sound/sound_loop.h"

#include <deque>
#include <utility>

namespace sound {

SoundLoop::SoundLoop(CueQueue& queue)
    : queue_(queue), output_([&queue](const QString& line) { queue.Report(line); }) {
    queue_.SetWake([this] { output_.Wakeup(); });
}

SoundLoop::~SoundLoop() { queue_.SetWake(nullptr); }

void SoundLoop::Run() {
    std::deque<CueRequest> requests;
    std::optional<CueReadDone> read;
    while (queue_.Take(requests, read)) {
        long long finished = 0;
        for (CueRequest& request : requests) {
            if (pending_) {
                ++finished;
                if (pending_->intent == CueRequest::Intent::Ring) ++replaced_;
            }
            pending_ = std::move(request);
        }
        // Asked now, the server's answer may be in by the time the file is read.
        if (!requests.empty() && pending_->intent == CueRequest::Intent::Ring) output_.AskServer();
        requests.clear();
        if (pending_ && read && read->id == pending_->id) {
            Hand(std::move(read->read));
            ++finished;
        } else if (pending_ && common::Clock::now() >= pending_->at + kReadWait) {
            Hand({nullptr, QStringLiteral("takes too long to read")});
            ++finished;
        }
        read.reset();
        Publish(finished);
        output_.Wait(pending_ ? std::optional(pending_->at + kReadWait) : std::nullopt);
    }
}

void SoundLoop::Hand(CueRead read) {
    const CueRequest request = *std::exchange(pending_, std::nullopt);
    std::shared_ptr<const Cue> cue = std::move(read.cue);
    if (!cue) {
        cue = BuiltInCue(request.path);
        queue_.Report(QStringLiteral("%1 %2; playing %3")
                          .arg(SlashedPath(request.path), read.fault,
                               cue == BuiltInBells() ? QStringLiteral("the built-in bells")
                                                     : QStringLiteral("its built-in copy")));
    }
    if (!cue) return;  // a build without its bells
    source_ = cue->source;
    if (request.intent == CueRequest::Intent::Ring) output_.Play(std::move(cue), request.at);
    else output_.Prepare(cue->format);
}

void SoundLoop::Publish(long long finished) {
    queue_.Publish({source_, output_.Ringing(), output_.Started(),
                    output_.Dropped() + replaced_, output_.Connected()},
                   finished);
}

}  // namespace sound
