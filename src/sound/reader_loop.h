#pragma once

#include "sound/cue_queue.h"

namespace sound {

// The reader thread: reads, judges and decodes the latest request's file afresh each time, so
// a file replaced between two answers rings the new sound. It alone touches the file, and may
// be left waiting on a hung file system for the rest of the process.
void RunReader(CueQueue& queue);

}  // namespace sound
