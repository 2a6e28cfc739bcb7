#pragma once

#include <QString>

#include <chrono>
#include <functional>
#include <memory>
#include <thread>

namespace speech {

// The game's own voice: words said through the desktop's speech service (speech-dispatcher)
// from a thread of its own. Say and Hush only hand the request over (a mutex held for a few
// instructions) and return, so a service that is missing, refuses, or hangs can never hold
// up the caller: its words are lost, the game plays on in silence, and one line is reported.
//
// Words are queued behind what is being said; Hush cuts what is being said and drops what
// waits. So a caller cuts on the player's input and lets everything else follow in turn.
// A remark (what the pointer rests on) waits until everything before it has been said whole,
// as the service tells, and gives way to the next remark.
//
// The service may go away at any time (stopped, killed, restarted): the voice notices at its
// next call, reports it once, and connects again with the next words once it is back.
class Voice {
public:
    using Report = std::function<void(const QString& line)>;

    // Starts connecting at once, so the first words need no handshake; `report` gets at most
    // one line for each time the service is missing, lost or hung (it may be called from the
    // voice's thread). It speaks `language`, as the service names them ("de", "pt-BR").
    explicit Voice(Report report, const QString& language = QStringLiteral("en"));
    // Stops the thread, waiting for it at most kStopWaitMs; a thread stuck in a call to a hung
    // service is left behind, to end with the process.
    ~Voice();
    Voice(const Voice&) = delete;
    Voice& operator=(const Voice&) = delete;

    // Says the words once `after` has passed and what was asked before is said.
    void Say(const QString& words, std::chrono::milliseconds after = {});
    // Says the words once what is being said, and what waits before them, has been said
    // whole; a later remark cuts this one, or takes its place while it waits.
    void Remark(const QString& words);
    // Cuts what is being said and what waits to be said.
    void Hush();

    // A little slower than the user's own pace, for children: this much lower on the
    // service's scale from -100 to 100 than the rate the user set (speech-dispatcher's
    // DefaultRate).
    static constexpr int kSlower = 20;
    static constexpr int kStopWaitMs = 300;
    // A lost service is looked for again with every new words, and started (as a screen
    // reader starts it) at most this often.
    static constexpr auto kRetryInterval = std::chrono::seconds(3);
    // A call unanswered this long means the service hangs; Say then reports it.
    static constexpr auto kNoAnswer = std::chrono::seconds(2);
    // Words waiting beyond this are dropped, oldest first (a hung service, a busy caller).
    static constexpr int kMaxWaiting = 8;

private:
    struct Shared;
    std::shared_ptr<Shared> shared_;
    std::thread thread_;
};

}  // namespace speech
