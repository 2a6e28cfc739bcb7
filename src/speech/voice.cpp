#include "speech/voice.h"

#include "common/clock.h"

#include <libspeechd.h>
#if defined(__SANITIZE_ADDRESS__)
#include <sanitizer/lsan_interface.h>
#endif
#include <pthread.h>
#include <signal.h>

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <deque>
#include <mutex>
#include <optional>
#include <string>

namespace speech {

// What the caller and the thread share. The thread holds it too, so it outlives a voice that
// had to leave its thread behind in a call that never returns.
struct Voice::Shared {
    struct Words {
        std::string utf8;
        common::Clock::time_point at;
        bool remark = false;
    };

    Shared(Report report, std::string language) : report(std::move(report)), language(std::move(language)) {}

    const Report report;
    const std::string language;
    mutable std::mutex mutex;
    std::condition_variable changed;
    std::deque<Words> waiting;
    bool cut = false;
    bool stopping = false;
    bool stopped = false;
    bool reported = false;
    // When the call now running began; zero between calls. Read by Say without the mutex.
    std::atomic<common::Clock::rep> callSince{0};

    // What the service has said of ours, as its events tell (under the mutex): the last
    // message sent, whether it was a remark, when it must be over even if no event says so,
    // and the last message ended or cut. A client's messages are said in turn, so the last
    // one ended means every one before it too.
    int lastSent = 0;
    std::string lastSentWords;
    bool lastSentRemark = false;
    common::Clock::time_point lastSentOver{};
    int lastEnded = 0;

    // The thread's own.
    SPDConnection* connection = nullptr;
    bool everConnected = false;
    std::optional<common::Clock::time_point> lastAttempt;

    // The events come on libspeechd's own thread, with no pointer of ours: they go to the
    // voice whose connection is open.
    static inline std::mutex hearingMutex;
    static inline Shared* hearing = nullptr;

    static void Heard(size_t msgId, size_t, SPDNotificationType) {
        std::lock_guard hearingLock(hearingMutex);
        if (!hearing) return;
        {
            std::lock_guard lock(hearing->mutex);
            hearing->lastEnded = std::max(hearing->lastEnded, int(msgId));
        }
        hearing->changed.notify_all();
    }

    // Something of ours is still being said (under the mutex).
    bool Speaking() const { return lastEnded < lastSent && common::Clock::now() < lastSentOver; }

    void Tell(const QString& line) {
        {
            std::lock_guard lock(mutex);
            if (std::exchange(reported, true)) return;
        }
        report(line);
    }

    // One call to the service, timed so that a caller can tell a hung service.
    template <class Call>
    int Timed(Call call) {
        callSince = common::Clock::now().time_since_epoch().count();
        const int status = call();
        callSince = 0;
        return status;
    }

    void Run() {
        // libspeechd writes to the service's socket from this thread, and a service gone since
        // the last call would end the whole program at the next write with SIGPIPE. Blocked
        // here, the write fails with EPIPE instead and the call reports the failure. A signal
        // raised by a write goes to the thread that wrote, so blocking it on this thread (and
        // the event thread libspeechd starts from it, which inherits the mask) is enough, and
        // the rest of the program keeps the default. A service started from here inherits the
        // mask too: speech-dispatcher ignores SIGPIPE itself, so that changes nothing for it.
        sigset_t sigpipe;
        sigemptyset(&sigpipe);
        sigaddset(&sigpipe, SIGPIPE);
        pthread_sigmask(SIG_BLOCK, &sigpipe, nullptr);
        Open();
        std::unique_lock lock(mutex);
        while (!stopping) {
            const bool due = !waiting.empty() && common::Clock::now() >= waiting.front().at;
            // A remark waits for what was sent before it to be said whole, but cuts a remark.
            const bool held = due && waiting.front().remark && Speaking() && !lastSentRemark;
            if (!cut && (!due || held)) {
                // Woken by every request and event, and when the first words waiting are due.
                if (held) changed.wait_until(lock, lastSentOver);
                else if (waiting.empty()) changed.wait(lock);
                else changed.wait_until(lock, waiting.front().at);
                continue;
            }
            bool cutNow = std::exchange(cut, false);
            std::optional<Words> words;
            if (due) {
                words = std::move(waiting.front());
                waiting.pop_front();
                cutNow = cutNow || (words->remark && Speaking());
            }
            lock.unlock();
            Speak(cutNow, words);
            lock.lock();
        }
        lock.unlock();
        Close();
        lock.lock();
        stopped = true;
        changed.notify_all();
    }

    void Open() {
        char* error = nullptr;
        const bool spawn = !lastAttempt || common::Clock::now() >= *lastAttempt + kRetryInterval;
        if (spawn) lastAttempt = common::Clock::now();
        // The default address (SPEECHD_ADDRESS, else the user's socket), and the service
        // started if it is installed but not running, as a screen reader starts it. Threaded,
        // so that the service can tell when it has said something.
        Timed([&] {
#if defined(__SANITIZE_ADDRESS__)
            // libspeechd 0.11.4 leaks texts of its own when an open fails (the reason, the
            // autospawn's report); LeakSanitizer overlooks what this one call allocates.
            const __lsan::ScopedDisabler libspeechdsOwn;
#endif
            connection = spd_open2("globetrek", "voice", nullptr, SPD_MODE_THREADED, nullptr,
                                   spawn ? 1 : 0, &error);
            return 0;
        });
        if (connection) {
            connection->callback_end = Heard;
            connection->callback_cancel = Heard;
            Timed([this] { return spd_set_notification_on(connection, SPD_END); });
            Timed([this] { return spd_set_notification_on(connection, SPD_CANCEL); });
            // The voice speaks the game's language, whatever the desktop's.
            Timed([this] { return spd_set_language(connection, language.c_str()); });
            // A new connection starts at the user's own rate.
            const int rate = Timed([this] { return UserRate(); });
            Timed([&] { return spd_set_voice_rate(connection, std::max(-100, rate - kSlower)); });
            {
                std::lock_guard lock(mutex);
                reported = false;  // a later loss is news again
                lastSent = lastEnded = 0;  // the service counts afresh
            }
            std::lock_guard hearingLock(hearingMutex);
            hearing = this;
            everConnected = true;
            lastAttempt.reset();  // once lost, it is started again at once
        } else if (!everConnected) {
            Tell(QStringLiteral("no speech service found; the game plays on without reading "
                                "aloud (install speech-dispatcher to hear it)"));
        } else {
            Tell(QStringLiteral("the speech service went away; the game goes on without its "
                                "voice until it is back"));
        }
        std::free(error);
    }

    // The rate the user set (DefaultRate), 0 when the service does not tell. Read here:
    // libspeechd 0.11.4's own getter reads past a reply that a connection broken meanwhile
    // never gave, and the program ends with SIGSEGV.
    int UserRate() {
        char* reply = nullptr;
        int rate = 0;
        if (spd_execute_command_with_reply(connection, "GET RATE", &reply) == 0 && reply)
            std::sscanf(reply, "%*d-%d", &rate);
        std::free(reply);
        return rate;
    }

    void Close() {
        if (!connection) return;
        spd_close(connection);  // its event thread has ended when this returns
        connection = nullptr;
        std::lock_guard hearingLock(hearingMutex);
        if (hearing == this) hearing = nullptr;
    }

    // The cut and the words; false when the service failed them.
    bool Deliver(bool cutNow, const std::optional<Words>& words) {
        if (cutNow) {
            if (Timed([this] { return spd_cancel(connection); }) != 0) return false;
            std::lock_guard lock(mutex);
            lastEnded = lastSent;
        }
        if (!words) return true;
        const int id = Timed([&] { return spd_say(connection, SPD_TEXT, words->utf8.c_str()); });
        if (id < 0) return false;
        std::lock_guard lock(mutex);
        lastSent = std::max(lastSent, id);
        lastSentWords = words->utf8;
        lastSentRemark = words->remark;
        lastSentOver = common::Clock::now() + kLongestPerCharacter * std::ssize(words->utf8) + kLongestPause;
        return true;
    }

    void Speak(bool cutNow, const std::optional<Words>& words) {
        if (!connection) {
            if (!words) return;
            Open();
            if (!connection) return;
        }
        if (Deliver(cutNow, words)) return;
        // Gone, as when the service was stopped or restarted: it may be back already.
        Close();
        Open();
        if (!connection) return;
        if (!Deliver(cutNow, words)) {
            Tell(QStringLiteral("the speech service refused the words; the game goes on "
                                "without its voice"));
            Close();
        }
    }

    // Slower than any voice (espeak-ng's slowest, 80 words a minute, is some 8 characters a
    // second), so words sent are over by then even if the service never says so.
    static constexpr auto kLongestPerCharacter = std::chrono::milliseconds(250);
    static constexpr auto kLongestPause = std::chrono::seconds(2);
};

Voice::Voice(Report report, const QString& language)
    : shared_(std::make_shared<Shared>(std::move(report), language.toStdString())) {
    thread_ = std::thread([shared = shared_] { shared->Run(); });
}

Voice::~Voice() {
    std::unique_lock lock(shared_->mutex);
    shared_->stopping = true;
    shared_->changed.notify_all();
    shared_->changed.wait_for(lock, std::chrono::milliseconds(kStopWaitMs),
                              [this] { return shared_->stopped; });
    const bool stopped = shared_->stopped;
    lock.unlock();
    stopped ? thread_.join() : thread_.detach();
}

void Voice::Say(const QString& words, std::chrono::milliseconds after) {
    const common::Clock::time_point now = common::Clock::now();
    const common::Clock::rep since = shared_->callSince;
    if (since != 0 && now - common::Clock::time_point(common::Clock::duration(since)) > kNoAnswer)
        shared_->Tell(QStringLiteral("the speech service does not answer; the game goes on "
                                     "without its voice"));
    {
        std::lock_guard lock(shared_->mutex);
        if (shared_->waiting.size() >= std::size_t(kMaxWaiting)) shared_->waiting.pop_front();
        shared_->waiting.push_back({words.toStdString(), now + after});
    }
    shared_->changed.notify_all();
}

void Voice::Remark(const QString& words) {
    {
        std::lock_guard lock(shared_->mutex);
        std::erase_if(shared_->waiting, [](const Shared::Words& w) { return w.remark; });
        // Words being said are not said again right after.
        std::string utf8 = words.toStdString();
        if (shared_->Speaking() && utf8 == shared_->lastSentWords) return;
        shared_->waiting.push_back({std::move(utf8), common::Clock::now(), true});
    }
    shared_->changed.notify_all();
}

void Voice::Hush() {
    {
        std::lock_guard lock(shared_->mutex);
        shared_->waiting.clear();
        shared_->cut = true;
    }
    shared_->changed.notify_all();
}

}  // namespace speech
