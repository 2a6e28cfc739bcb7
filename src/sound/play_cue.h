#pragma once

#include <QString>

namespace sound {

// Starts playing a short WAV file and returns at once, whatever the file or the sound server
// does: both are dealt with on the sound layer's own threads. A relative path is taken from the
// working directory; '\' and '/' both separate folders. Never reports failure to the player:
// a file that is missing or unplayable is replaced by the bells built into the program.
void PlayCue(const QString& path);

// Readies a cue ahead of its first PlayCue (reads the file, connects to the sound server), so
// the first play starts quickly. Returns at once too.
void PrepareCue(const QString& path);

}  // namespace sound
