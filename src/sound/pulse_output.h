#pragma once

#include "sound/cue_source.h"

#include <QByteArray>
#include <QString>

#include <chrono>
#include <functional>
#include <memory>
#include <optional>

struct pa_context;
struct pa_io_event;
struct pa_mainloop;
struct pa_stream;

namespace sound {

using Clock = std::chrono::steady_clock;

// Rings cues into the PulseAudio server (or PipeWire's, which speaks the same protocol) from
// one thread, the sound thread, which is the only one to touch it except for Wakeup. Nothing
// here ever blocks on the server: the connection and the stream are driven by a main loop of
// our own, and samples go out only as fast as the server asks for them, a few milliseconds at
// a time, so a server that hangs only leaves cues unplayed.
//
// A cue rung while another still sounds restarts the bells: what the server holds of the old
// one is flushed, so the new one starts at once however much is buffered ahead. A cue that
// cannot start within kStartDeadline of its click (no server yet, or one that hangs) is
// dropped rather than rung late. Without a server, the next cue tries again, at most once every
// kRetryInterval; the game never starts a server itself.
class PulseOutput {
public:
    // `report` gets the line to print when the server cannot be reached or is lost.
    explicit PulseOutput(std::function<void(const QString&)> report);
    ~PulseOutput();
    PulseOutput(const PulseOutput&) = delete;
    PulseOutput& operator=(const PulseOutput&) = delete;

    // From any thread: ends the current or next Wait at once.
    void Wakeup();

    // Connects and opens a stream in the cue's format, ahead of its first ring.
    void Prepare(std::shared_ptr<const Cue> cue);
    // Starts the cue as soon as the server takes samples, in place of any still sounding.
    void Play(std::shared_ptr<const Cue> cue, Clock::time_point click);
    // Waits for the server, a Wakeup or the next deadline, and handles what happened.
    void Wait();

    int Sounding() const { return voice_ ? 1 : 0; }
    long long Started() const { return started_; }
    long long Dropped() const { return dropped_; }  // never started
    bool Connected() const { return stream_ready_; }

    static constexpr auto kStartDeadline = std::chrono::milliseconds(250);
    static constexpr auto kRetryInterval = std::chrono::seconds(3);

private:
    struct Voice {
        std::shared_ptr<const Cue> cue;
        qsizetype at = 0;  // bytes already written
        Clock::time_point click;
    };

    void Connect();
    void OpenStream();
    void CloseStream();
    void Disconnect();
    void OnContextState();
    void OnStreamState();
    void Fill();
    void DropLateVoice();
    // Stops the voice; one that never started counts as dropped.
    void Abandon();
    std::chrono::milliseconds NextDeadline() const;

    std::function<void(const QString&)> report_;
    pa_mainloop* loop_ = nullptr;
    // Wakeups come through a descriptor of our own: the loop's own wakeup is cleared when
    // each wait begins, so one sent just before it would be lost and a cue left waiting.
    int wakeup_fd_ = -1;
    pa_io_event* wakeup_event_ = nullptr;
    pa_context* context_ = nullptr;
    pa_stream* stream_ = nullptr;
    bool stream_ready_ = false;
    bool corked_ = false;
    bool broken_ = false;          // the server failed us; torn down once the loop is done
    bool ever_connected_ = false;
    std::shared_ptr<const Cue> format_;  // the cue whose format the stream was opened in
    std::optional<Voice> voice_;
    Clock::time_point last_attempt_{};
    bool attempted_ = false;
    Clock::time_point quiet_since_{};
    long long started_ = 0;
    long long dropped_ = 0;
    QByteArray piece_;             // what goes out next
};

}  // namespace sound
