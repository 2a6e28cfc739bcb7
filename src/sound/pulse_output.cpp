#include "sound/pulse_output.h"

#include <pulse/context.h>
#include <pulse/mainloop.h>
#include <pulse/operation.h>
#include <pulse/proplist.h>
#include <pulse/stream.h>

#include <QFileInfo>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <optional>

#include <pwd.h>
#include <sys/stat.h>
#include <sys/eventfd.h>
#include <unistd.h>

namespace sound {
namespace {

using std::chrono::duration_cast;
using std::chrono::microseconds;
using std::chrono::milliseconds;

// The server asks for this much ahead, in steps of kRefill: the latency the sink is set up
// for. A cue starts on an empty buffer (a new one flushes the old), so it costs none.
constexpr pa_usec_t kTargetLatency = 100000;
constexpr pa_usec_t kRefill = 20000;
// Beyond what it asks for, the server is handed up to this much of a cue at once: the whole
// bells. A program held up on a loaded machine (seen: 0.4 s) would otherwise leave the stream
// to run dry mid-cue, and the rest of the bells would ring late, after the pause.
constexpr pa_usec_t kHandAhead = 3000000;
// After the last cue has rung out the stream is paused, so an idle game leaves the sound card
// free to sleep.
constexpr auto kPauseAfter = std::chrono::seconds(1);
// While a cue's first samples wait for the server to play them, it is asked this often how far
// it has got: the sink renders in steps of about this size.
constexpr auto kAskEvery = std::chrono::milliseconds(5);

pa_sample_spec SpecOf(const PcmFormat& format) {
    pa_sample_spec spec{};
    spec.format = format.bits == 8 ? PA_SAMPLE_U8 : PA_SAMPLE_S16LE;
    spec.rate = static_cast<uint32_t>(format.rate);
    spec.channels = static_cast<uint8_t>(format.channels);
    return spec;
}

void Forget(pa_operation* operation) {
    if (operation) pa_operation_unref(operation);
}

QString Environment(const char* name) { return QFile::decodeName(qgetenv(name)); }

// Makes the folder and any missing above it as libpulse makes them: for the user alone.
bool MakePrivateFolder(const QString& folder) {
    const QFileInfo info(folder);
    if (info.isDir()) return true;
    if (info.exists() || info.path() == folder || !MakePrivateFolder(info.path())) return false;
    return mkdir(QFile::encodeName(folder).constData(), 0700) == 0 || QFileInfo(folder).isDir();
}

// Whether libpulse will find the cookie a server may ask for, or make one: it looks in the
// user's config folder and in the home, and creates the folder and the cookie when neither has
// one. Where it can do none of that (a home that is missing or read-only), it prints a line of
// its own on stderr and sends zeros. Whether it could is known only by trying, so the folder is
// made here, as libpulse would make it.
bool CookieAtHome() {
    if (!Environment("PULSE_COOKIE").isEmpty()) return true;
    QString home = Environment("HOME");
    if (home.isEmpty()) {
        const passwd* user = getpwuid(getuid());
        if (user && user->pw_dir) home = QFile::decodeName(user->pw_dir);
    }
    const QString configHome = Environment("XDG_CONFIG_HOME");
    const QString folder = (configHome.isEmpty() ? home + QStringLiteral("/.config") : configHome) +
                           QStringLiteral("/pulse");
    auto readable = [](const QString& file) { return QFileInfo(file).isReadable(); };
    if (readable(folder + QStringLiteral("/cookie")) || readable(home + QStringLiteral("/.pulse-cookie")))
        return true;
    return MakePrivateFolder(folder) && access(QFile::encodeName(folder).constData(), W_OK) == 0;
}

}  // namespace

PulseOutput::PulseOutput(std::function<void(const QString&)> report)
    : report_(std::move(report)), loop_(pa_mainloop_new()),
      wakeupFd_(eventfd(0, EFD_NONBLOCK | EFD_CLOEXEC)) {
    pa_mainloop_api* api = pa_mainloop_get_api(loop_);
    wakeupEvent_ = api->io_new(
        api, wakeupFd_, PA_IO_EVENT_INPUT,
        [](pa_mainloop_api*, pa_io_event*, int fd, pa_io_event_flags_t, void*) {
            std::uint64_t count = 0;
            [[maybe_unused]] const ssize_t read = ::read(fd, &count, sizeof count);
        },
        nullptr);
}

PulseOutput::~PulseOutput() {
    Disconnect();
    pa_mainloop_get_api(loop_)->io_free(wakeupEvent_);
    pa_mainloop_free(loop_);
    ::close(wakeupFd_);
}

void PulseOutput::Wakeup() {
    const std::uint64_t one = 1;
    [[maybe_unused]] const ssize_t written = ::write(wakeupFd_, &one, sizeof one);
}

void PulseOutput::Prepare(const PcmFormat& format) {
    if (format_ != format) {
        // A stream plays one format; what still sounds in the old one is cut short.
        Abandon();
        format_ = format;
        if (stream_) OpenStream();
    }
    if (!context_) Connect();
    else if (!stream_) OpenStream();
}

void PulseOutput::Play(std::shared_ptr<const Cue> cue, common::Clock::time_point click) {
    Prepare(cue->format);
    Abandon();
    // What the server still holds (the old cue, or the silence after it) would play first.
    if (streamReady_ && !corked_) Forget(pa_stream_flush(stream_, nullptr, nullptr));
    voice_ = Voice{std::move(cue), 0, click};
    Fill();
}

void PulseOutput::Wait(std::optional<common::Clock::time_point> until) {
    int usec = -1;
    if (const auto next = NextDeadline(until)) {
        // A little past it, so that it has surely passed on waking.
        const auto timeout = duration_cast<microseconds>(*next - common::Clock::now()) + milliseconds(1);
        usec = int(std::max<microseconds::rep>(0, timeout.count()));
    }
    if (pa_mainloop_prepare(loop_, usec) < 0) return;
    pa_mainloop_poll(loop_);
    pa_mainloop_dispatch(loop_);
    if (broken_) Disconnect();
    Fill();
}

void PulseOutput::Connect() {
    const auto now = common::Clock::now();
    if (lastAttempt_ && now - *lastAttempt_ < kRetryInterval) return;
    lastAttempt_ = now;

    pa_proplist* properties = pa_proplist_new();
    pa_proplist_sets(properties, PA_PROP_APPLICATION_NAME, "Globetrek");
    pa_proplist_sets(properties, PA_PROP_APPLICATION_ID, "globetrek");  // the desktop id, so a mixer finds its icon
    pa_proplist_sets(properties, PA_PROP_MEDIA_ROLE, "game");
    context_ = pa_context_new_with_proplist(pa_mainloop_get_api(loop_), "Globetrek", properties);
    pa_proplist_free(properties);
    if (!context_) return;
    // A server on this machine knows us by our user id and needs no cookie; the zeros libpulse
    // would fall back on are handed over up front, so it has nothing to say.
    if (!CookieAtHome()) pa_context_load_cookie_from_file(context_, "/dev/zero");
    pa_context_set_state_callback(
        context_, [](pa_context*, void* self) { static_cast<PulseOutput*>(self)->OnContextState(); },
        this);
    // Starting a sound server is the desktop's business, not a game's.
    if (pa_context_connect(context_, nullptr, PA_CONTEXT_NOAUTOSPAWN, nullptr) < 0) broken_ = true;
    if (broken_) Disconnect();
}

void PulseOutput::OnContextState() {
    switch (pa_context_get_state(context_)) {
    case PA_CONTEXT_READY:
        everConnected_ = true;
        OpenStream();
        break;
    case PA_CONTEXT_FAILED:
    case PA_CONTEXT_TERMINATED:
        // Freed once the main loop is done with it.
        broken_ = true;
        break;
    default:
        break;
    }
}

void PulseOutput::OpenStream() {
    CloseStream();
    if (!context_ || pa_context_get_state(context_) != PA_CONTEXT_READY || !format_) return;
    const pa_sample_spec spec = SpecOf(*format_);
    stream_ = pa_stream_new(context_, "Bells", &spec, nullptr);
    if (!stream_) {
        broken_ = true;
        return;
    }
    pa_stream_set_state_callback(
        stream_, [](pa_stream*, void* self) { static_cast<PulseOutput*>(self)->OnStreamState(); },
        this);
    pa_stream_set_write_callback(
        stream_, [](pa_stream*, size_t, void* self) { static_cast<PulseOutput*>(self)->Fill(); },
        this);
    pa_buffer_attr attributes{};
    attributes.maxlength = static_cast<uint32_t>(-1);
    attributes.tlength = static_cast<uint32_t>(pa_usec_to_bytes(kTargetLatency, &spec));
    attributes.prebuf = static_cast<uint32_t>(-1);
    attributes.minreq = static_cast<uint32_t>(pa_usec_to_bytes(kRefill, &spec));
    attributes.fragsize = static_cast<uint32_t>(-1);
    corked_ = true;
    const auto flags =
        static_cast<pa_stream_flags_t>(PA_STREAM_ADJUST_LATENCY | PA_STREAM_START_CORKED);
    if (pa_stream_connect_playback(stream_, nullptr, &attributes, flags, nullptr, nullptr) < 0)
        broken_ = true;
}

void PulseOutput::OnStreamState() {
    switch (pa_stream_get_state(stream_)) {
    case PA_STREAM_READY:
        streamReady_ = true;
        Fill();
        break;
    case PA_STREAM_FAILED:
    case PA_STREAM_TERMINATED:
        broken_ = true;
        break;
    default:
        break;
    }
}

void PulseOutput::CloseStream() {
    if (!stream_) return;
    pa_stream_set_state_callback(stream_, nullptr, nullptr);
    pa_stream_set_write_callback(stream_, nullptr, nullptr);
    pa_stream_disconnect(stream_);
    pa_stream_unref(stream_);
    stream_ = nullptr;
    streamReady_ = false;
    question_.reset();
    answered_.reset();
}

void PulseOutput::Disconnect() {
    const bool lost = broken_;
    broken_ = false;
    CloseStream();
    if (context_) {
        pa_context_set_state_callback(context_, nullptr, nullptr);
        pa_context_disconnect(context_);
        pa_context_unref(context_);
        context_ = nullptr;
    }
    Abandon();
    if (lost) {
        report_(everConnected_
                    ? QStringLiteral("the sound server went away; the bells are silent until it is back")
                    : QStringLiteral("no sound output; the bells stay silent until a sound server starts"));
    }
}

void PulseOutput::DropLateVoice() {
    if (!voice_ || voice_->playing || common::Clock::now() - voice_->click <= kStartDeadline) return;
    // Taken but not yet played: what the server holds of it must not ring late either.
    if (voice_->at > 0 && streamReady_) Forget(pa_stream_flush(stream_, nullptr, nullptr));
    ++dropped_;
    voice_.reset();
    quietSince_ = common::Clock::now();
}

void PulseOutput::Abandon() {
    // One the server took in time and that a new cue replaces before the server said it had
    // begun counts as started: it was never late.
    if (voice_ && !voice_->playing) ++(voice_->at > 0 ? started_ : dropped_);
    voice_.reset();
}

bool PulseOutput::Playing() {
    if (question_ && pa_operation_get_state(question_.get()) != PA_OPERATION_RUNNING) {
        if (pa_operation_get_state(question_.get()) == PA_OPERATION_DONE) answered_ = asked_;
        question_.reset();
    }
    if (answered_ && *answered_ >= voice_->firstWrite) {
        // The server's read index against where the voice began: its write index, corrected
        // by libpulse for every write since the question, less all the voice has written.
        const pa_timing_info* timing = pa_stream_get_timing_info(stream_);
        if (timing && !timing->read_index_corrupt && !timing->write_index_corrupt &&
            timing->read_index > timing->write_index - voice_->written)
            return true;
    }
    if (!question_ && common::Clock::now() - asked_ >= kAskEvery) AskServer();
    return false;
}

void PulseOutput::Fill() {
    DropLateVoice();
    if (!streamReady_) return;
    if (!voice_) {
        if (!corked_ && common::Clock::now() - quietSince_ >= kPauseAfter) {
            Forget(pa_stream_cork(stream_, 1, nullptr, nullptr));
            corked_ = true;
        }
        return;
    }
    if (voice_->at == 0 && !AnsweredSince(voice_->click)) return;
    if (voice_->at > 0 && !voice_->playing && Playing()) {
        voice_->playing = true;
        ++started_;
    }
    const QByteArray& samples = voice_->cue->samples;
    if (voice_->at < samples.size()) Write();
    if (voice_->at == samples.size() && voice_->playing) {
        // Written is not yet played: the server holds the rest of the bells, and the stream
        // is paused only once they have rung out.
        const pa_sample_spec spec = SpecOf(*format_);
        quietSince_ = voice_->firstWrite +
                      microseconds(pa_bytes_to_usec(std::uint64_t(voice_->written), &spec));
        voice_.reset();
    }
}

void PulseOutput::Write() {
    const size_t writable = pa_stream_writable_size(stream_);
    const int frameBytes = format_->FrameBytes();
    const qsizetype request = writable == size_t(-1) ? 0 : qsizetype(writable) / frameBytes * frameBytes;
    if (request == 0) return;

    // Whole requests at least, silence after the cue ends: the stream starts playing once the
    // server holds a full buffer, and a cue shorter than that must not wait for more. What the
    // server asks for is what it lacks of kTargetLatency, so it holds kHandAhead at most.
    const bool first = voice_->at == 0;
    const QByteArray& samples = voice_->cue->samples;
    const pa_sample_spec spec = SpecOf(*format_);
    const auto beyond = qsizetype(pa_usec_to_bytes(kHandAhead - kTargetLatency, &spec));
    const qsizetype take = std::min(request + beyond, samples.size() - voice_->at);
    const qsizetype bytes = std::max(request, take);
    piece_.fill(format_->bits == 8 ? char(0x80) : char(0), bytes);
    std::copy_n(samples.constData() + voice_->at, take, piece_.data());
    voice_->at += take;
    voice_->written += bytes;
    pa_stream_write(stream_, piece_.constData(), size_t(bytes), nullptr, 0, PA_SEEK_RELATIVE);
    if (corked_) {
        Forget(pa_stream_cork(stream_, 0, nullptr, nullptr));
        corked_ = false;
    }
    if (first) {
        // Taken is not yet heard: the cue counts as started once the server's own progress
        // shows it playing, and is dropped if that is not so by its deadline.
        voice_->firstWrite = common::Clock::now();
        AskServer();
    }
}

void PulseOutput::AskServer() {
    if (!streamReady_) return;
    question_ = {pa_stream_update_timing_info(stream_, nullptr, nullptr), pa_operation_unref};
    asked_ = common::Clock::now();
}

bool PulseOutput::AnsweredSince(common::Clock::time_point click) {
    if (question_ && pa_operation_get_state(question_.get()) != PA_OPERATION_RUNNING) {
        if (pa_operation_get_state(question_.get()) == PA_OPERATION_DONE) answered_ = asked_;
        question_.reset();
    }
    if (answered_ && *answered_ >= click) return true;
    if (!question_ || asked_ < click) AskServer();
    return false;
}

std::optional<common::Clock::time_point> PulseOutput::NextDeadline(
    std::optional<common::Clock::time_point> until) const {
    std::optional<common::Clock::time_point> next = until;
    auto consider = [&](common::Clock::time_point when) { if (!next || when < *next) next = when; };
    if (voice_ && !voice_->playing) {
        consider(voice_->click + kStartDeadline);
        if (voice_->at > 0 && !question_) consider(asked_ + kAskEvery);
    }
    if (streamReady_ && !corked_ && !voice_) consider(quietSince_ + kPauseAfter);
    return next;
}

}  // namespace sound
