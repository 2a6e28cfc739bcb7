#pragma once

#include "common/clock.h"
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
struct pa_operation;
struct pa_stream;

namespace sound {

// Rings cues into the PulseAudio server (or PipeWire's, which speaks the same protocol) from
// one thread, the sound thread, which is the only one to touch it except for Wakeup. Nothing
// here ever blocks on the server: the connection and the stream are driven by a main loop of
// our own, and samples go out only as fast as the server asks for them, a few milliseconds at
// a time, so a server that hangs only leaves cues unplayed.
//
// A cue rung while another still sounds restarts the bells: what the server holds of the old
// one is flushed, so the new one starts at once however much is buffered ahead. A cue that
// cannot start within kStartDeadline of its click (no server yet, or one that hangs) is
// dropped rather than rung late, and the deadline holds until the server's own progress shows
// the cue playing: samples it took but has not played by then are flushed, so a server slow to
// start the stream rings nothing late either. Write credit left from the server's last request
// says nothing of a server that has hung since, so a cue's first samples go out only once the
// server has answered a question asked after its click. Without a server, the next cue tries again, at
// most once every kRetryInterval; the game never starts a server itself.
class PulseOutput {
public:
    // `report` gets the line to print when the server cannot be reached or is lost.
    explicit PulseOutput(std::function<void(const QString&)> report);
    ~PulseOutput();
    PulseOutput(const PulseOutput&) = delete;
    PulseOutput& operator=(const PulseOutput&) = delete;

    // From any thread: ends the current or next Wait at once.
    void Wakeup();

    // Connects and opens a stream in this format, ahead of the first ring.
    void Prepare(const PcmFormat& format);
    // Starts the cue as soon as the server takes samples, in place of any still sounding.
    void Play(std::shared_ptr<const Cue> cue, common::Clock::time_point click);
    // Asks the server now whether it is alive, for a cue clicked before now that is still on
    // its way, so that the answer may be in by the time the cue is.
    void AskServer();
    // Waits for the server, a Wakeup, the next deadline or `until`, and handles what happened.
    void Wait(std::optional<common::Clock::time_point> until);

    bool Ringing() const { return voice_.has_value(); }
    // Cues the server began to play in time, or took in time and had replaced by the next.
    long long Started() const { return started_; }
    long long Dropped() const { return dropped_; }  // not played in time
    bool Connected() const { return streamReady_; }

    static constexpr auto kStartDeadline = std::chrono::milliseconds(250);
    static constexpr auto kRetryInterval = std::chrono::seconds(3);

private:
    struct Voice {
        std::shared_ptr<const Cue> cue;
        qsizetype at = 0;  // bytes of the cue already written
        common::Clock::time_point click;
        qsizetype written = 0;  // bytes written for it, the silence after it too
        common::Clock::time_point firstWrite{};
        bool playing = false;  // the server has been seen playing it
    };

    void Connect();
    void OpenStream();
    void CloseStream();
    void Disconnect();
    void OnContextState();
    void OnStreamState();
    void Fill();
    void Write();
    // Whether the server has played past the voice's first sample, by its answer to a question
    // asked since the voice was first written; asks again now and then.
    bool Playing();
    // Whether the server has answered a question asked at `click` or later; asks one if need be.
    bool AnsweredSince(common::Clock::time_point click);
    void DropLateVoice();
    // Stops the voice; one that never started counts as dropped.
    void Abandon();
    // The first of `until` and the voice's and the stream's own deadlines.
    std::optional<common::Clock::time_point> NextDeadline(
        std::optional<common::Clock::time_point> until) const;

    std::function<void(const QString&)> report_;
    pa_mainloop* loop_ = nullptr;
    // Wakeups come through a descriptor of our own: the loop's own wakeup is cleared when
    // each wait begins, so one sent just before it would be lost and a cue left waiting.
    int wakeupFd_ = -1;
    pa_io_event* wakeupEvent_ = nullptr;
    pa_context* context_ = nullptr;
    pa_stream* stream_ = nullptr;
    bool streamReady_ = false;
    bool corked_ = false;
    bool broken_ = false;          // the server failed us; torn down once the loop is done
    bool everConnected_ = false;
    std::optional<PcmFormat> format_;  // the stream's, or the next one's
    std::optional<Voice> voice_;
    // The server's answer to a question shows it alive when the question was asked.
    std::unique_ptr<pa_operation, void (*)(pa_operation*)> question_{nullptr, nullptr};
    common::Clock::time_point asked_{};
    std::optional<common::Clock::time_point> answered_;  // when the last answered question was asked
    std::optional<common::Clock::time_point> lastAttempt_;  // the last try to connect
    common::Clock::time_point quietSince_{};
    long long started_ = 0;
    long long dropped_ = 0;
    QByteArray piece_;             // what goes out next
};

}  // namespace sound
