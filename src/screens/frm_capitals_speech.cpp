#include "screens/frm_capitals_speech.h"

#include "screens/design.h"
#include "screens/device_pixels.h"
#include "screens/placed_accessibles.h"
#include "screens/quiz_controls.h"
#include "listening/reader_presence.h"
#include "listening/spoken_words.h"

#include <QAccessible>
#include <QAccessibleWidget>
#include <QEvent>
#include <QFontMetrics>
#include <QPushButton>

#include <cstring>
#include <utility>
#include <variant>
#include <vector>

namespace screens {
namespace {

// How long after the focus the changes of an input are reported: after the reader has
// begun to say what the focus brought, long before a listener's next key.
constexpr int kReportAfterMs = 250;
// A panel's question and place, which a reader's Where am I says.
const char* const kWhereAmI = "whereAmI";

// A panel is marked right exactly while it shows the marking colour, as a sighted player
// sees it.
bool MarkedRight(const QWidget& panel) {
    return panel.palette().color(QPalette::Window) ==
           FromColourValue(static_cast<std::uint32_t>(quiz::Colour::Purple));
}

// What a reader says for a panel whose name holds a hyphen: the name with the hyphen as a
// space. The name is the text the panel shows, for a braille line and voice control, but a
// speech service at its usual punctuation level says "dash" for a hyphen. Orca says a
// control's label in place of its name when the name has no word the label lacks, so the
// panel is labelled by this object, which no widget owns and no one sees.
class SpokenLabel : public QAccessibleInterface {
public:
    explicit SpokenLabel(QWidget* panel) : panel_(panel) {}

    bool isValid() const override { return panel_; }
    QObject* object() const override { return nullptr; }
    QWindow* window() const override { return panel_ ? Panel()->window() : nullptr; }
    QList<QPair<QAccessibleInterface*, QAccessible::Relation>> relations(QAccessible::Relation match) const override {
        if (!panel_ || !(match & QAccessible::Labelled)) return {};
        return {{Panel(), QAccessible::Labelled}};
    }
    QAccessibleInterface* focusChild() const override { return nullptr; }
    QAccessibleInterface* childAt(int, int) const override { return nullptr; }
    QAccessibleInterface* parent() const override { return panel_ ? Panel() : nullptr; }
    QAccessibleInterface* child(int) const override { return nullptr; }
    int childCount() const override { return 0; }
    int indexOfChild(const QAccessibleInterface*) const override { return -1; }
    QString text(QAccessible::Text t) const override {
        return t == QAccessible::Name && panel_ ? listening::ForTheEar(Panel()->text(QAccessible::Name)) : QString();
    }
    void setText(QAccessible::Text, const QString&) override {}
    QRect rect() const override { return {}; }
    QAccessible::Role role() const override { return QAccessible::StaticText; }
    QAccessible::State state() const override {
        QAccessible::State state;
        state.invisible = true;
        return state;
    }

private:
    QAccessibleInterface* Panel() const { return QAccessible::queryAccessibleInterface(panel_); }

    QPointer<QWidget> panel_;
};

// An answer panel as a push button named by its city as shown. Its one action does what a
// click does, and like a click it exists only while the panel is enabled.
// Its text, which a reader's review and say-all read, is its name as spoken (the news it
// carries, then the city), the city laid out where the panel draws it: a hyphen spoken as a
// space holds the same place in the text. The news is drawn nowhere.
class AnswerPanelAccessible : public QAccessibleWidget, public SpokenText {
public:
    explicit AnswerPanelAccessible(AnswerPanel* panel)
        : QAccessibleWidget(panel, QAccessible::Button),
          spoken_(new SpokenLabel(panel)),
          spokenId_(QAccessible::registerAccessibleInterface(spoken_)) {}
    // By its id, which outlives it: at the end Qt may have deleted the label first.
    ~AnswerPanelAccessible() override { QAccessible::deleteAccessibleInterface(spokenId_); }

    QString text(QAccessible::Text t) const override {
        // The news it carries, if any, then the city as shown.
        if (t == QAccessible::Name)
            return Panel()->accessibleName().isEmpty() ? Panel()->text() : Panel()->accessibleName();
        if (t == QAccessible::Description) return MarkedRight(*Panel()) ? listening::MarkedRightWords() : QString();
        return QAccessibleWidget::text(t);
    }

    QList<QPair<QAccessibleInterface*, QAccessible::Relation>> relations(QAccessible::Relation match) const override {
        auto related = QAccessibleWidget::relations(match);
        // Labelled only where the spoken form differs: elsewhere the name is said as it is.
        if ((match & QAccessible::Label) && spoken_->text(QAccessible::Name) != text(QAccessible::Name))
            related.append({spoken_, QAccessible::Label});
        return related;
    }

    QRect rect() const override { return DevicePixels(widget()); }

    void* interface_cast(QAccessible::InterfaceType type) override {
        if (type == QAccessible::TextInterface) return static_cast<SpokenText*>(this);
        return QAccessibleWidget::interface_cast(type);
    }

    using SpokenText::text;  // beside the name's
    QRect characterRect(int offset) const override {
        const QString shown = Panel()->text();
        offset -= characterCount() - static_cast<int>(shown.size());  // the city's own
        if (offset < 0 || offset >= shown.size()) return {};
        const QFontMetrics metrics(Panel()->font());
        const QRect area = Panel()->contentsRect();
        const int left = area.left() + metrics.horizontalAdvance(shown.left(offset));
        const int top = area.top() + (area.height() - metrics.height()) / 2;
        return DevicePixels(Panel(), QRect(left, top, metrics.horizontalAdvance(shown.at(offset)), metrics.height()));
    }

    QAccessible::State state() const override {
        QAccessible::State state = QAccessibleWidget::state();
        state.checked = MarkedRight(*Panel());
        return state;
    }

    QStringList actionNames() const override {
        return Panel()->isEnabled() ? QStringList{pressAction()} : QStringList{};
    }

    void doAction(const QString& action) override {
        if (action == pressAction() && Panel()->isEnabled()) emit Panel()->clicked();
    }

    // No key of its own. Where a key's name would be, the question and the panel's place:
    // a reader says a control's shortcut only when asked where the player is.
    QStringList keyBindingsForAction(const QString&) const override {
        return {QString(), Panel()->property(kWhereAmI).toString(), QString()};
    }

private:
    AnswerPanel* Panel() const { return static_cast<AnswerPanel*>(widget()); }
    QString Spoken() const override { return listening::ForTheEar(text(QAccessible::Name)); }

    SpokenLabel* spoken_;
    QAccessible::Id spokenId_;
};

// The sleigh as a picture whose value is the right answers so far, out of the number that
// wins. A screen reader's review would read a named picture, or any progress bar, as an item
// of its own: Orca says a progress bar in percent, and puts the sleigh on one review line
// with a city at 0 and at 5 right answers, where a click on the line's first item hits the
// sleigh and not the city. So the picture is unnamed, as a decoration is, and a listener
// hears the progress with every right answer instead.
class SleighAccessible : public QAccessibleWidget, public QAccessibleValueInterface {
public:
    explicit SleighAccessible(SleighPicture* sleigh)
        : QAccessibleWidget(sleigh, QAccessible::Graphic) {}

    void* interface_cast(QAccessible::InterfaceType type) override {
        if (type == QAccessible::ValueInterface) return static_cast<QAccessibleValueInterface*>(this);
        return QAccessibleWidget::interface_cast(type);
    }

    QString text(QAccessible::Text t) const override {
        if (t == QAccessible::Value) return listening::ProgressWords(RightAnswers());
        if (t == QAccessible::Name || t == QAccessible::Description) return {};
        return QAccessibleWidget::text(t);
    }

    QStringList actionNames() const override { return {}; }  // only the game moves it
    QRect rect() const override { return DevicePixels(widget()); }

    QVariant currentValue() const override { return RightAnswers(); }
    void setCurrentValue(const QVariant&) override {}
    QVariant maximumValue() const override { return quiz::kRightAnswersToWin; }
    QVariant minimumValue() const override { return 0; }
    QVariant minimumStepSize() const override { return 1; }

private:
    int RightAnswers() const { return static_cast<SleighPicture*>(widget())->RightAnswers(); }
};

QAccessibleInterface* Factory(const QString& className, QObject* object) {
    if (className == QLatin1String("screens::AnswerPanel"))
        return new AnswerPanelAccessible(static_cast<AnswerPanel*>(object));
    if (className == QLatin1String("screens::SleighPicture"))
        return new SleighAccessible(static_cast<SleighPicture*>(object));
    return nullptr;
}

void Send(QAccessibleEvent&& event) { QAccessible::updateAccessibility(&event); }

// ---- Holding the events of an input's effects back -------------------------------------------

// What a reader knows of a control: what its events report.
struct Look {
    QString name, description, value;
    QAccessible::State state;
};

Look LookOf(QObject* control) {
    QAccessibleInterface* iface = QAccessible::queryAccessibleInterface(control);
    Look look{iface->text(QAccessible::Name), iface->text(QAccessible::Description), {}, iface->state()};
    if (QAccessibleValueInterface* value = iface->valueInterface())
        look.value = value->currentValue().toString();
    return look;
}

// The controls whose events are held, and the handler the events went to before.
// One input's at a time: what they were like before it.
std::vector<QObject*> quietControls;
std::vector<Look> looks;
QAccessible::UpdateHandler previousHandler = nullptr;
QObject* passing = nullptr;  // the control taking the focus, whose focus event goes at once

void Hold(QAccessibleEvent* event);

void PassOn(QAccessibleEvent* event) {
    if (previousHandler) {
        previousHandler(event);
        return;
    }
    // To the platform's bridge, which takes the events while no handler is installed.
    QAccessible::installUpdateHandler(nullptr);
    QAccessible::updateAccessibility(event);
    QAccessible::installUpdateHandler(&Hold);
}

// A window being built and shown: its controls' events tell a reader nothing it knew of
// them, since it knew nothing; it reads the window when it is activated.
QPointer<QWidget> newWindow;
bool handlerInstalled = false;

bool InNewWindow(QObject* object) {
    if (!newWindow || !object || object == newWindow) return false;
    for (QObject* parent = object->parent(); parent; parent = parent->parent())
        if (parent == newWindow) return true;
    return false;
}

void Hold(QAccessibleEvent* event) {
    // The focus as the window is activated: without a window manager that may come before
    // the building handler has returned.
    if (InNewWindow(event->object()) && event->type() != QAccessible::Focus) return;
    for (QObject* control : quietControls)
        if (event->object() == control && control != passing) return;  // reported later, once
    PassOn(event);
}

void InstallHold() {
    if (handlerInstalled) return;
    previousHandler = QAccessible::installUpdateHandler(&Hold);
    handlerInstalled = true;
}

void RemoveHoldIfDone() {
    if (!handlerInstalled || !quietControls.empty() || newWindow) return;
    QAccessible::installUpdateHandler(previousHandler);
    handlerInstalled = false;
}

}  // namespace

// Reports each change of a control's look once, as the bridge takes it: one state a event.
void ReportChanges(QObject* control, const Look& before) {
    const Look after = LookOf(control);
    if (after.name != before.name) Send(QAccessibleEvent(control, QAccessible::NameChanged));
    if (after.description != before.description)
        Send(QAccessibleEvent(control, QAccessible::DescriptionChanged));
    if (after.state.invisible != before.state.invisible)
        Send(QAccessibleEvent(control, after.state.invisible ? QAccessible::ObjectHide : QAccessible::ObjectShow));
    if (after.state.disabled != before.state.disabled) {
        QAccessible::State changed;
        changed.disabled = true;
        Send(QAccessibleStateChangeEvent(control, changed));
    }
    if (after.state.checked != before.state.checked) {
        QAccessible::State changed;
        changed.checked = true;
        Send(QAccessibleStateChangeEvent(control, changed));
    }
    if (after.value != before.value)
        Send(QAccessibleValueChangeEvent(control, QAccessible::queryAccessibleInterface(control)
                                                       ->valueInterface()->currentValue()));
}

namespace {

}  // namespace

QuizSpeech::QuizSpeech(const SpokenControls& controls) : controls_(controls) {
    // Every accessible interface of the program's own controls, installed once.
    static const bool installed = (QAccessible::installFactory(&Factory), true);
    Q_UNUSED(installed);
    // The panels between Next and Home: Next hands on to the first city, the last to Home.
    QWidget* previous = controls_.cmdNext;
    for (AnswerPanel* panel : controls_.lblAns) {
        QWidget::setTabOrder(previous, panel);
        previous = panel;
        panel->installEventFilter(this);
    }
    QWidget::setTabOrder(previous, controls_.cmdHome);
    controls_.cmdNext->installEventFilter(this);
    controls_.cmdHome->installEventFilter(this);
    report_.setSingleShot(true);
    report_.setInterval(kReportAfterMs);
    connect(&report_, &QTimer::timeout, this, [this] { ReportChanges(); });
    UpdateKeyAnswers();
    // A reader that starts or quits while the screen is open: a city that keeps the focus
    // once no reader listens hands it to the control the keys reach without one.
    QObject::connect(listening::ReaderPresence::Instance(), &listening::ReaderPresence::changed, controls_.cmdHome,
                     [this](bool listening) {
                         UpdateKeyAnswers();
                         if (listening) TellAfresh();
                         if (!listening) {  // news that no one is left to hear
                             for (AnswerPanel* panel : controls_.lblAns) panel->setAccessibleName({});
                             controls_.cmdNext->setAccessibleName({});
                         }
                         QWidget* focus = controls_.cmdHome->window()->focusWidget();
                         if (listening || !focus || focus->focusPolicy() != Qt::NoFocus) return;
                         (controls_.cmdNext->isEnabled() ? controls_.cmdNext : controls_.cmdHome)
                             ->setFocus(Qt::OtherFocusReason);
                     });
}

QuizSpeech::~QuizSpeech() {
    if (holding_) {  // the window goes: nothing of it is left to report
        quietControls.clear();
        RemoveHoldIfDone();
    }
}

void HoldEventsWhileBuilt(QWidget* window) {
    if (!listening::ScreenReaderListening()) return;
    newWindow = window;
    InstallHold();
    // Built and shown in one handler; once it returns, the window is a reader's to find.
    QTimer::singleShot(0, [] {
        newWindow = nullptr;
        RemoveHoldIfDone();
    });
}

void QuizSpeech::UpdateKeyAnswers() {
    const Qt::FocusPolicy policy = listening::ScreenReaderListening() ? Qt::TabFocus : Qt::NoFocus;
    for (AnswerPanel* panel : controls_.lblAns) panel->setFocusPolicy(policy);
}

namespace {

std::vector<QObject*> Quiet(const SpokenControls& c) {
    std::vector<QObject*> quiet(c.lblAns.begin(), c.lblAns.end());
    quiet.insert(quiet.end(), {c.lblQuestion, c.lblQues, c.imgBus, c.cmdNext, c.cmdHome});
    return quiet;
}

}  // namespace

void QuizSpeech::BeforeEffects() {
    ReportChanges();  // what the last input changed, before anything more changes
    // A client of the bridge that is no screen reader still hears each change once.
    if (!listening::ScreenReaderListening() && !QAccessible::isActive()) return;
    quietControls = Quiet(controls_);
    looks.clear();
    for (QObject* control : quietControls) looks.push_back(LookOf(control));
    holding_ = true;
    // The window not yet shown: a reader knows nothing of its controls, and reads them as it
    // finds them, so the first question's changes go unreported. Each event is a D-Bus message
    // and a round of questions from the reader while the window's first paint is due.
    unseen_ = listening::ScreenReaderListening() && !controls_.cmdHome->window()->isVisible();
    if (!listening::ScreenReaderListening()) return;  // reported as soon as the effects are applied
    InstallHold();
    focusBefore_ = controls_.cmdHome->window()->focusWidget();
    if (focusBefore_) focusBefore_->clearFocus();
}

void QuizSpeech::ReportChanges() {
    if (!holding_) return;
    report_.stop();
    holding_ = false;
    const std::vector<QObject*> quiet = std::move(quietControls);
    quietControls.clear();
    RemoveHoldIfDone();
    if (std::exchange(unseen_, false)) return;
    for (std::size_t i = 0; i < quiet.size(); ++i) screens::ReportChanges(quiet[i], looks[i]);
}

void QuizSpeech::AfterEffects(const listening::QuizNews& news, quiz::Row asked, QWidget* card) {
    if (news.kind == listening::QuizNews::Question || news.kind == listening::QuizNews::Result) shown_ = news;
    if (news.kind == listening::QuizNews::Question) {
        // One phrase, on the label read first.
        controls_.lblQuestion->setAccessibleName(listening::QuestionPhrase(asked));
        for (int k = 0; k < quiz::QuestionBank::AnswerCount; ++k)
            controls_.lblAns[static_cast<std::size_t>(k)]->setProperty(
                kWhereAmI, listening::QuestionPhrase(asked) + u' ' + listening::PlaceWords(asked, k));
        UpdateKeyAnswers();
    }
    if (!holding_) return;
    if (!handlerInstalled) {  // no reader: nothing carried, the changes reported at once
        ReportChanges();
        return;
    }
    QWidget* carrier = nullptr;
    switch (news.kind) {
    case listening::QuizNews::None:
        carrier = focusBefore_;  // nothing happened: the focus goes back
        break;
    case listening::QuizNews::Question:
        carrier = controls_.lblAns.front();
        break;
    case listening::QuizNews::Result:
        carrier = controls_.cmdNext;
        break;
    case listening::QuizNews::Won:
        if (card) card->setAccessibleName(news.words);  // said as the card appears
        break;
    }
    if (carrier && news.kind != listening::QuizNews::None) Carry(carrier, news.words);

    // The focus at once; the changes a moment later, once the reader has begun to speak: it
    // works through every event before it says what the focus brought.
    if (carrier && news.kind != listening::QuizNews::Won && carrier->isEnabled() && carrier->isVisible()) {
        passing = carrier;
        carrier->setFocus(Qt::TabFocusReason);
        passing = nullptr;
    }
    report_.start();
    focusBefore_ = nullptr;
}

void QuizSpeech::TellAfresh() {
    QWidget* carrier = nullptr;
    if (shown_.kind == listening::QuizNews::Question) carrier = controls_.lblAns.front();
    if (shown_.kind == listening::QuizNews::Result) carrier = controls_.cmdNext;
    if (!carrier || !carrier->isEnabled() || !carrier->isVisible()) return;
    Carry(carrier, shown_.words);
    carrier->setFocus(Qt::OtherFocusReason);
}

void QuizSpeech::Confirm(const QString& words) {
    if (!listening::ScreenReaderListening()) return;
    if (QWidget* focus = controls_.cmdHome->window()->focusWidget()) Carry(focus, words);
}

void QuizSpeech::Carry(QWidget* carrier, const QString& news) {
    carrier->setAccessibleName(QString());
    const QString own = QAccessible::queryAccessibleInterface(carrier)->text(QAccessible::Name);
    carrier->setAccessibleName(news + u' ' + own);
}

void QuizSpeech::ClearNews(QWidget* carrier) {
    if (!carrier->hasFocus()) carrier->setAccessibleName(QString());
}

bool QuizSpeech::eventFilter(QObject* watched, QEvent* event) {
    // A focus that moves on is reported as it moves, after everything that came before it.
    if (event->type() == QEvent::FocusIn && watched != passing) ReportChanges();
    // News is old once the focus has left the control that carried it. Cleared after the
    // focus has moved on, so the reader hears the new focus first.
    if (event->type() == QEvent::FocusOut) {
        auto* carrier = static_cast<QWidget*>(watched);
        if (!carrier->accessibleName().isEmpty())
            QMetaObject::invokeMethod(
                this, [carrier = QPointer<QWidget>(carrier), this] { if (carrier) ClearNews(carrier); },
                Qt::QueuedConnection);
    }
    return QObject::eventFilter(watched, event);
}

}  // namespace screens
