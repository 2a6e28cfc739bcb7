#include "cue_player.h"

#include "wav_check.h"

#include <QAudioDevice>
#include <QDir>
#include <QFile>
#include <QLoggingCategory>
#include <QMediaDevices>
#include <QSoundEffect>
#include <QTimer>

#include <cmath>
#include <cstdio>

namespace sound {
namespace {

// A started effect is freed when it stops playing; this much time beyond the cue's length is
// the backstop for a sound server that never says so.
constexpr int kGraceMs = 4000;

QLoggingCategory::CategoryFilter gPreviousFilter = nullptr;

// Qt Multimedia reports a missing sound server or device on stderr, several lines per cue; the
// game says it once itself. Only the qt.multimedia categories are silenced, and only while
// nobody has asked for Qt's logs with QT_LOGGING_RULES.
void QuietMultimedia(QLoggingCategory* category) {
    if (gPreviousFilter) gPreviousFilter(category);
    if (qstrncmp(category->categoryName(), "qt.multimedia", 13) == 0) {
        for (QtMsgType type : {QtDebugMsg, QtInfoMsg, QtWarningMsg, QtCriticalMsg})
            category->setEnabled(type, false);
    }
}

void InstallQuietMultimedia() {
    static const bool installed = [] {
        if (qEnvironmentVariableIsSet("QT_LOGGING_RULES")) return false;
        gPreviousFilter = QLoggingCategory::installFilter(QuietMultimedia);
        return true;
    }();
    (void)installed;
}

// The sound server is first reached from inside QMediaDevices, and a missing one is reported in
// the default category, out of the filter's reach. Only that call runs under this handler, and
// only messages from its own thread are dropped.
thread_local bool tQuiet = false;
QtMessageHandler gOuterHandler = nullptr;

void DropWhileQuiet(QtMsgType type, const QMessageLogContext& context, const QString& message) {
    if (tQuiet && type != QtFatalMsg) return;
    gOuterHandler(type, context, message);
}

bool HaveSoundOutput() {
    gOuterHandler = qInstallMessageHandler(DropWhileQuiet);
    tQuiet = true;
    const bool have = !QMediaDevices::defaultAudioOutput().isNull();
    tQuiet = false;
    qInstallMessageHandler(gOuterHandler);
    return have;
}

}  // namespace

CuePlayer::CuePlayer(QObject* parent) : QObject(parent) { InstallQuietMultimedia(); }

CuePlayer::~CuePlayer() = default;  // effects are children and go with the player

QUrl CuePlayer::BuiltInBells() { return QUrl(QStringLiteral("qrc:/sound/sbells.wav")); }

QString CuePlayer::ResolvePath(const QString& path) {
    QString slashed = path;
    slashed.replace(u'\\', u'/');
    return QDir::cleanPath(QDir::current().absoluteFilePath(slashed));
}

void CuePlayer::Prepare(const QString& path) {
    ChooseSource(path);
    if (!ready_ && CanSound()) ready_ = MakeEffect();
}

void CuePlayer::Play(const QString& path) {
    if (!chosen_ || path != path_) ChooseSource(path);
    if (!CanSound()) return;
    if (!ready_) ready_ = MakeEffect();
    QSoundEffect* effect = ready_;
    ready_ = nullptr;

    if (sounding_.size() >= kMaxSounding) Retire(sounding_.front());
    sounding_.append(effect);
    connect(effect, &QSoundEffect::playingChanged, this, [this, effect] {
        if (!effect->isPlaying()) Retire(effect);
    });
    QTimer::singleShot(lifetimeMs_, effect, [this, effect] { Retire(effect); });
    effect->play();  // queued inside the effect if it is still loading

    ready_ = MakeEffect();
}

void CuePlayer::ChooseSource(const QString& path) {
    path_ = path;
    chosen_ = true;
    const QString file = ResolvePath(path);

    QUrl source = BuiltInBells();
    WavCheck check;
    QFile wav(file);
    if (!wav.exists()) {
        Report(QStringLiteral("%1 is missing; playing the built-in bells").arg(path));
    } else if (!wav.open(QIODevice::ReadOnly)) {
        Report(QStringLiteral("%1 cannot be read; playing the built-in bells").arg(path));
    } else if (check = CheckWav(wav); !check.playable) {
        Report(QStringLiteral("%1 %2; playing the built-in bells").arg(path, check.fault));
    } else {
        source = QUrl::fromLocalFile(file);
    }
    if (!check.playable) {
        QFile builtIn(QStringLiteral(":/sound/sbells.wav"));
        if (builtIn.open(QIODevice::ReadOnly)) check = CheckWav(builtIn);
    }
    lifetimeMs_ = static_cast<int>(std::ceil(check.Seconds() * 1000)) + kGraceMs;

    if (source != source_) {
        // Effects made for the old source would ring the wrong sound.
        delete ready_;
        ready_ = nullptr;
        source_ = source;
    }
}

bool CuePlayer::CanSound() {
    // Without a device an effect never starts nor stops, and Qt complains about each one.
    if (HaveSoundOutput()) return true;
    Report(QStringLiteral("no sound output; the bells stay silent"));
    return false;
}

QSoundEffect* CuePlayer::MakeEffect() {
    auto* effect = new QSoundEffect(this);
    connect(effect, &QSoundEffect::statusChanged, this, [this, effect] {
        if (effect->status() == QSoundEffect::Error)
            Report(QStringLiteral("the bells cannot be played"));
    });
    effect->setSource(source_);
    return effect;
}

void CuePlayer::Retire(QSoundEffect* effect) {
    // Reached from the stop, the backstop timer or a newer cue; the first one frees it.
    if (!sounding_.removeOne(effect)) return;
    effect->deleteLater();
}

void CuePlayer::Report(const QString& line) {
    if (reported_) return;
    reported_ = true;
    std::fprintf(stderr, "globetrek: %s\n", qPrintable(line));
}

}  // namespace sound
