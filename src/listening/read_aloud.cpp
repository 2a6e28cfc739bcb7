#include "listening/read_aloud.h"

#include "common/clock.h"
#include "listening/reader_presence.h"
#include "listening/spoken_words.h"

#include <QCoreApplication>
#include <QEnterEvent>
#include <QEvent>
#include <QMouseEvent>
#include <QPointer>
#include <QWidget>

#include <algorithm>
#include <memory>

namespace listening {
namespace {

// Long enough for the accessibility bus to answer on a busy machine, too short for a child
// to wait for.
constexpr std::chrono::milliseconds kAppearing{250};

// Cuts the voice for the click or key being handled, once, when what it does has words of its
// own; and when a screen reader begins to listen, which then speaks for the game. Which input
// is being handled is seen from an application event filter, which runs before the handler:
// an input is handled until the event loop is back.
class InputCuts : public QObject {
public:
    InputCuts(std::function<void()> hush, QObject& owner) : QObject(&owner), hush_(std::move(hush)) {
        QCoreApplication::instance()->installEventFilter(this);
        connect(ReaderPresence::Instance(), &ReaderPresence::changed, this, [this](bool listening) {
            if (listening) hush_();
        });
    }

    // Called as words are asked for: cuts if an input asks for them and has not cut yet.
    void ForInput() {
        if (!handling_ || std::exchange(cut_, true)) return;
        hush_();
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        switch (event->type()) {
        case QEvent::KeyPress:
        case QEvent::KeyRelease:
        case QEvent::MouseButtonPress:
        case QEvent::MouseButtonDblClick:
        case QEvent::MouseButtonRelease:
            if (!watched->isWidgetType()) break;
            // Qt offers an input to each widget it passes through, the same event each time.
            if (event != input_ || event->type() != inputType_) {
                input_ = event;  // only compared, never read
                inputType_ = event->type();
                cut_ = false;
            }
            if (!std::exchange(handling_, true))
                QMetaObject::invokeMethod(this, [this] { handling_ = false; }, Qt::QueuedConnection);
            break;
        default:
            break;
        }
        return false;
    }

private:
    std::function<void()> hush_;
    const QEvent* input_ = nullptr;
    QEvent::Type inputType_ = QEvent::None;
    bool handling_ = false;
    bool cut_ = false;
};

// Asks for its window's words when it is first shown, to be said a moment later: a screen
// reader that listens from the start is known only once the accessibility bus has answered,
// and then it says the words itself (its arrival cuts the voice, and what waits). So does an
// input with words of its own meanwhile.
class AppearingWords : public QObject {
public:
    AppearingWords(QWidget& window, QString words, std::function<void(const QString&)> say)
        : QObject(&window), words_(std::move(words)), say_(std::move(say)) {
        window.installEventFilter(this);
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == QEvent::Show && watched == parent()) {
            watched->removeEventFilter(this);
            say_(words_);
        }
        return false;
    }

private:
    QString words_;
    std::function<void(const QString&)> say_;
};

}  // namespace

app::Services WithReadAloud(app::Services services, QObject& owner) {
    if (!services.say) return services;
    auto bellsEnd = std::make_shared<common::Clock::time_point>();
    if (services.playCue) {
        services.playCue = [bellsEnd, play = services.playCue](const QString& path) {
            *bellsEnd = common::Clock::now() + kBellsHeard;
            play(path);
        };
    }
    const QPointer<InputCuts> cuts = services.hush ? new InputCuts(services.hush, owner) : nullptr;
    services.say = [bellsEnd, cuts, say = services.say](const QString& words,
                                                        std::chrono::milliseconds after) {
        if (ScreenReaderListening()) return;
        if (cuts) cuts->ForInput();
        const auto untilBellsEnd =
            std::chrono::ceil<std::chrono::milliseconds>(*bellsEnd - common::Clock::now());
        say(words, std::max(after, untilBellsEnd));
    };
    if (services.remark) {
        services.remark = [remark = services.remark](const QString& words) {
            if (!ScreenReaderListening()) remark(words);
        };
    }
    return services;
}

void SayOnAppearing(QWidget& window, app::WindowId id, const app::Services& services) {
    if (!services.say || id == app::WindowId::frmCapitals) return;
    const QString words = WindowWords(id);
    if (words.isEmpty()) return;
    new AppearingWords(window, words, [say = services.say](const QString& w) { say(w, kAppearing); });
}

PointerRest::PointerRest(std::vector<QWidget*> widgets, std::function<void(int index)> rested,
                         QObject* parent)
    : QObject(parent), widgets_(std::move(widgets)), rested_(std::move(rested)) {
    timer_.setSingleShot(true);
    timer_.setInterval(kRestMs);
    connect(&timer_, &QTimer::timeout, this, [this] {
        if (index_ < 0) return;
        const QWidget* widget = widgets_[std::size_t(index_)];
        if (!widget->isEnabled() || !widget->isVisible()) return;
        over_ = true;
        rested_(index_);
    });
    for (QWidget* widget : widgets_) {
        widget->setMouseTracking(true);  // moves without a button held, which begin a rest
        widget->installEventFilter(this);
    }
}

void PointerRest::Moved(int index, QPoint onScreen) {
    if (index == index_ && (onScreen - anchor_).manhattanLength() <= kStillPixels) {
        if (!over_ && !timer_.isActive()) timer_.start();  // back in after a tremble out
        return;
    }
    index_ = index;
    anchor_ = onScreen;
    over_ = false;
    timer_.start();
}

bool PointerRest::eventFilter(QObject* watched, QEvent* event) {
    const auto found = std::find(widgets_.begin(), widgets_.end(), watched);
    if (found == widgets_.end()) return false;
    const int index = int(found - widgets_.begin());
    switch (event->type()) {
    case QEvent::Enter:
        Moved(index, static_cast<QEnterEvent*>(event)->globalPosition().toPoint());
        break;
    case QEvent::MouseMove:
        Moved(index, static_cast<QMouseEvent*>(event)->globalPosition().toPoint());
        break;
    case QEvent::Leave:
        // Where it began is kept: a tremble back in is the same rest.
        if (index_ == index) timer_.stop();
        break;
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonDblClick:
        timer_.stop();
        over_ = true;
        break;
    default:
        break;
    }
    return false;
}

}  // namespace listening
