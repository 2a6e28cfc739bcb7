#include "speech/voice.h"

#include <libspeechd.h>
#if defined(__SANITIZE_ADDRESS__)
#include <sanitizer/lsan_interface.h>
#endif

#include <atomic>
#include <condition_variable>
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
        Clock::time_point at;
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
    std::atomic<Clock::rep> callSince{0};

    // The thread's own.
    SPDConnection* connection = nullptr;
    std::optional<Clock::time_point> lastTry;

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
        callSince = Clock::now().time_since_epoch().count();
        const int status = call();
        callSince = 0;
        return status;
    }

    void Run() {
        Open();
        std::unique_lock lock(mutex);
        while (!stopping) {
            const bool due = !waiting.empty() && Clock::now() >= waiting.front().at;
            if (!cut && !due) {
                // Woken by every request, and when the first words waiting are due.
                if (waiting.empty()) changed.wait(lock);
                else changed.wait_until(lock, waiting.front().at);
                continue;
            }
            const bool cutNow = std::exchange(cut, false);
            std::optional<Words> words;
            if (due) {
                words = std::move(waiting.front());
                waiting.pop_front();
            }
            lock.unlock();
            Speak(cutNow, words);
            lock.lock();
        }
        lock.unlock();
        if (connection) spd_close(connection);
        connection = nullptr;
        lock.lock();
        stopped = true;
        changed.notify_all();
    }

    void Open() {
        char* error = nullptr;
        lastTry = Clock::now();
        // The default address (SPEECHD_ADDRESS, else the user's socket), and the service
        // started if it is installed but not running, as a screen reader starts it.
        Timed([&] {
#if defined(__SANITIZE_ADDRESS__)
            // libspeechd 0.11.4 leaks texts of its own when an open fails (the reason, the
            // autospawn's report); LeakSanitizer overlooks what this one call allocates.
            const __lsan::ScopedDisabler libspeechdsOwn;
#endif
            connection = spd_open2("globetrek", "voice", nullptr, SPD_MODE_SINGLE, nullptr, 1, &error);
            return 0;
        });
        if (connection) {
            // The game speaks English whatever the desktop's language.
            Timed([this] { return spd_set_language(connection, language.c_str()); });
            Timed([this] { return spd_set_voice_rate(connection, kRate); });
        } else {
            Tell(QStringLiteral("no speech service found; the game plays on without reading "
                                "aloud (install speech-dispatcher to hear it)"));
        }
        std::free(error);
    }

    void Speak(bool cutNow, const std::optional<Words>& words) {
        if (!connection) {
            if (!words || (lastTry && Clock::now() < *lastTry + kRetry)) return;
            Open();
            if (!connection) return;
        }
        bool failed = false;
        if (cutNow) failed = Timed([this] { return spd_cancel(connection); }) != 0;
        if (!failed && words)
            failed = Timed([&] { return spd_say(connection, SPD_TEXT, words->utf8.c_str()); }) < 0;
        if (failed) {
            Tell(QStringLiteral("the speech service refused the words; the game goes on "
                                "without its voice"));
            spd_close(connection);
            connection = nullptr;
        }
    }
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
    const Clock::time_point now = Clock::now();
    const Clock::rep since = shared_->callSince;
    if (since != 0 && now - Clock::time_point(Clock::duration(since)) > kNoAnswer)
        shared_->Tell(QStringLiteral("the speech service does not answer; the game goes on "
                                     "without its voice"));
    {
        std::lock_guard lock(shared_->mutex);
        if (shared_->waiting.size() >= std::size_t(kMaxWaiting)) shared_->waiting.pop_front();
        shared_->waiting.push_back({words.toStdString(), now + after});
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
