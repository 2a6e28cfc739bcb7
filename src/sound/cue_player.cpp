#include "sound/cue_player.h"

#include "sound/reader_loop.h"
#include "sound/sound_loop.h"

namespace sound {

// Each thread holds the queue too, so it outlives a player that had to leave a thread behind.
CuePlayer::CuePlayer()
    : queue_(std::make_shared<CueQueue>()),
      sound_([queue = queue_] {
          {
              SoundLoop loop(*queue);
              loop.Run();
          }
          queue->SoundStopped();
      }),
      reader_([queue = queue_] { RunReader(*queue); }) {}

CuePlayer::~CuePlayer() {
    const CueQueue::Stopped stopped = queue_->Stop(std::chrono::milliseconds(kStopWaitMs));
    auto end = [](std::thread& thread, bool done) { done ? thread.join() : thread.detach(); };
    end(sound_, stopped.sound);
    end(reader_, stopped.reader);
}

void CuePlayer::Prepare(const QString& path) {
    queue_->Post({CueRequest::Intent::Ready, path, common::Clock::now()});
}

void CuePlayer::Play(const QString& path) {
    queue_->Post({CueRequest::Intent::Ring, path, common::Clock::now()});
}

CueState CuePlayer::Snapshot() const { return queue_->Snapshot(); }

bool CuePlayer::Settle(int ms) const { return queue_->Settle(std::chrono::milliseconds(ms)); }

}  // namespace sound
