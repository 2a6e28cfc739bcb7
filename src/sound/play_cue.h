#pragma once

#include <QString>

namespace sound {

// Starts playing a short WAV file and returns at once. A relative path is taken from the
// working directory; '\' and '/' both separate folders. Never reports failure to the player:
// a file that is missing or unplayable is replaced by the bells built into the program.
void PlayCue(const QString& path);

// Loads and readies a cue ahead of its first PlayCue, so the first play starts quickly.
void PrepareCue(const QString& path);

}  // namespace sound
