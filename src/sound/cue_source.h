#pragma once

#include "sound/wav_check.h"

#include <QByteArray>
#include <QString>

#include <memory>

namespace sound {

// A cue decoded and ready to ring: its samples as the file holds them (8-bit unsigned or
// 16-bit little-endian signed, channels interleaved) and their format.
struct Cue {
    QString source;   // the file it was read from, or BuiltInBells()
    WavCheck format;
    QByteArray pcm;

    bool SameFormat(const Cue& other) const {
        return format.channels == other.format.channels &&
               format.bitsPerSample == other.format.bitsPerSample &&
               format.sampleRate == other.format.sampleRate;
    }
};

// What LoadCue found: the cue to ring, and when it is not the file, why, in a line for stderr.
struct LoadedCue {
    std::shared_ptr<const Cue> cue;
    QString fault;
};

// Reads the cue the game names, or the bells built into the program when the file is missing
// or unplayable. Only a regular file is opened, so a FIFO, a device or a folder of that name
// can neither block nor feed it endlessly; at most the chunk headers, the format and one data
// chunk of bounded size are read. May block on a hung file system, so it belongs off the UI
// thread.
LoadedCue LoadCue(const QString& path);

QString BuiltInBells();
// '\' and '/' both separate folders; a relative path starts at the working directory.
QString ResolvePath(const QString& path);

}  // namespace sound
