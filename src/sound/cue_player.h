#pragma once

#include <QList>
#include <QObject>
#include <QString>
#include <QUrl>

class QSoundEffect;

namespace sound {

// Plays short WAV cues through Qt Multimedia, one fresh QSoundEffect per cue: a single effect
// played again and again falls silent after a few plays. The next effect is made ready right
// after each play, so a cue starts without loading anything.
//
// The file is judged before it is trusted (CheckWav); a missing or unplayable one is replaced
// by the bells built into the program. Nothing is ever shown; at most one line per player goes
// to stderr, about the first fallback or failure.
class CuePlayer : public QObject {
public:
    explicit CuePlayer(QObject* parent = nullptr);
    ~CuePlayer() override;

    // Judges the file and readies an effect for it.
    void Prepare(const QString& path);
    // Starts the cue and returns at once.
    void Play(const QString& path);

    // Where the next play comes from: the file itself or the built-in bells.
    QUrl Source() const { return source_; }
    bool UsesBuiltIn() const { return source_ == BuiltInBells(); }
    // Effects started and not yet freed.
    int Sounding() const { return int(sounding_.size()); }

    // More cues at once than this and the oldest is stopped: Qt 6.4's PulseAudio output
    // aborts the program when the server refuses a stream, which it does at about 50.
    static constexpr int kMaxSounding = 4;

    static QUrl BuiltInBells();
    // '\' and '/' both separate folders; a relative path starts at the working directory.
    static QString ResolvePath(const QString& path);

private:
    void ChooseSource(const QString& path);
    bool CanSound();
    QSoundEffect* MakeEffect();
    void Retire(QSoundEffect* effect);
    void Report(const QString& line);

    QString path_;            // as given by the caller
    bool chosen_ = false;
    QUrl source_;
    int lifetimeMs_ = 0;      // how long a started effect may live at most
    QSoundEffect* ready_ = nullptr;
    QList<QSoundEffect*> sounding_;  // oldest first
    bool reported_ = false;
};

}  // namespace sound
