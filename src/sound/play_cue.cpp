#include "play_cue.h"

namespace sound {

void PlayCue(const QString&) {}
void PrepareCue(const QString&) {}

}  // namespace sound
