/*
 * Hands each read back under its request's id until the queue yields no more.
 */
#include "sound/reader_loop.h"

namespace sound {

void RunReader(CueQueue& queue) {
    while (const std::optional<CueRequest> request = queue.NextToRead())
        queue.Read({request->id, ReadCue(request->path)});
    queue.ReaderStopped();
}

}  // namespace sound
