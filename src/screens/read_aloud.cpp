#include "screens/read_aloud.h"

#include "screens/reader_presence.h"
#include "screens/spoken_words.h"

#include <QCoreApplication>
#include <QEvent>
#include <QWidget>

#include <algorithm>
#include <memory>

namespace screens {
namespace {

using Clock = std::chrono::steady_clock;

// Long enough for the accessibility bus to answer on a busy machine, too short for a child
// to wait for.
constexpr int kAppearingMs = 250;

// Cuts the voice at every press of a key or a mouse button, whichever window gets it, and
// when a screen reader begins to listen, which then speaks for the game.
class Cuts : public QObject {
public:
    Cuts(std::function<void()> hush, QObject& owner) : QObject(&owner), hush_(std::move(hush)) {
        QCoreApplication::instance()->installEventFilter(this);
        connect(ReaderPresence::Instance(), &ReaderPresence::changed, this, [this](bool listening) {
            if (listening) hush_();
        });
    }

protected:
    bool eventFilter(QObject*, QEvent* event) override {
        switch (event->type()) {
        case QEvent::KeyPress:
        case QEvent::MouseButtonPress:
        case QEvent::MouseButtonDblClick:
            // Qt offers an input to the window and then to each widget it passes through; a
            // hush more changes nothing.
            hush_();
            break;
        default:
            break;
        }
        return false;
    }

private:
    std::function<void()> hush_;
};

// Says its window's words when it is first shown, once the event loop has run a while: a
// screen reader that listens from the start is known only once the accessibility bus has
// answered, and then it says the words itself. An input meanwhile cuts them before they
// begin, as it cuts words being said.
class AppearingWords : public QObject {
public:
    AppearingWords(QWidget& window, QString words, std::function<void(const QString&)> say)
        : QObject(&window), words_(std::move(words)), say_(std::move(say)) {
        window.installEventFilter(this);
        timer_.setSingleShot(true);
        timer_.setInterval(kAppearingMs);
        connect(&timer_, &QTimer::timeout, this, [this] {
            QCoreApplication::instance()->removeEventFilter(this);
            say_(words_);
        });
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        switch (event->type()) {
        case QEvent::Show:
            if (watched != parent()) break;
            watched->removeEventFilter(this);
            QCoreApplication::instance()->installEventFilter(this);
            timer_.start();
            break;
        case QEvent::KeyPress:
        case QEvent::MouseButtonPress:
        case QEvent::MouseButtonDblClick:
            if (timer_.isActive()) {
                timer_.stop();
                QCoreApplication::instance()->removeEventFilter(this);
            }
            break;
        default:
            break;
        }
        return false;
    }

private:
    QString words_;
    std::function<void(const QString&)> say_;
    QTimer timer_;
};

}  // namespace

Services WithReadAloud(Services services, QObject& owner) {
    if (!services.say) return services;
    auto bellsEnd = std::make_shared<Clock::time_point>();
    if (services.playCue) {
        services.playCue = [bellsEnd, play = services.playCue](const QString& path) {
            *bellsEnd = Clock::now() + kBellsHeard;
            play(path);
        };
    }
    services.say = [bellsEnd, say = services.say](const QString& words,
                                                  std::chrono::milliseconds after) {
        if (ScreenReaderListening()) return;
        const auto untilBellsEnd =
            std::chrono::ceil<std::chrono::milliseconds>(*bellsEnd - Clock::now());
        say(words, std::max(after, untilBellsEnd));
    };
    if (services.hush) new Cuts(services.hush, owner);
    return services;
}

void SayOnAppearing(QWidget& window, app::WindowId id, const Services& services) {
    if (!services.say || id == app::WindowId::frmCapitals) return;
    const QString words = WindowWords(id);
    if (words.isEmpty()) return;
    new AppearingWords(window, words, [say = services.say](const QString& w) { say(w, {}); });
}

PointerRest::PointerRest(std::vector<QWidget*> widgets, std::function<void(int index)> rested,
                         QObject* parent)
    : QObject(parent), widgets_(std::move(widgets)), rested_(std::move(rested)) {
    timer_.setSingleShot(true);
    timer_.setInterval(kRestMs);
    connect(&timer_, &QTimer::timeout, this, [this] {
        if (index_ >= 0 && widgets_[std::size_t(index_)]->isEnabled()) rested_(index_);
    });
    for (QWidget* widget : widgets_) {
        widget->setMouseTracking(true);  // moves without a button held, which begin a rest
        widget->installEventFilter(this);
    }
}

bool PointerRest::eventFilter(QObject* watched, QEvent* event) {
    const auto found = std::find(widgets_.begin(), widgets_.end(), watched);
    if (found == widgets_.end()) return false;
    const int index = int(found - widgets_.begin());
    switch (event->type()) {
    case QEvent::Enter:
    case QEvent::MouseMove:
        index_ = index;
        timer_.start();
        break;
    case QEvent::Leave:
        if (index_ == index) {
            index_ = -1;
            timer_.stop();
        }
        break;
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonDblClick:
        timer_.stop();
        break;
    default:
        break;
    }
    return false;
}

}  // namespace screens
