#include "sound/play_cue.h"

#include "sound/cue_player.h"

#include <QCoreApplication>

namespace sound {
namespace {

CuePlayer* gPlayer = nullptr;

// One player for the whole run, made on first use (the title screen rings nothing, so it costs
// the start nothing) and stopped as the application object goes.
CuePlayer& Player() {
    if (!gPlayer) {
        gPlayer = new CuePlayer;
        qAddPostRoutine([] {
            delete gPlayer;
            gPlayer = nullptr;
        });
    }
    return *gPlayer;
}

}  // namespace

void PlayCue(const QString& path) { Player().Play(path); }
void PrepareCue(const QString& path) { Player().Prepare(path); }

}  // namespace sound
