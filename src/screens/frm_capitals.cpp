#include "screens/frm_capitals.h"

#include "language/language.h"
#include "listening/event_hold.h"
#include "listening/read_aloud.h"
#include "listening/reader_presence.h"
#include "listening/spoken_words.h"
#include "quiz/overloaded.h"
#include "screens/design.h"
#include "screens/quiz_controls.h"

#include <QCoreApplication>
#include <QFontMetricsF>
#include <QImage>
#include <QKeyEvent>
#include <QPainter>
#include <QPushButton>

#include <algorithm>
#include <utility>
#include <vector>

namespace screens {
namespace {

constexpr FormDesign kDesign{kGameCaption, 9480, 6510, 0xFFFF00, ":/artwork/worldmap.jpg"};

constexpr std::uint32_t kCountryColour = 0xC0;      // dark red
constexpr std::uint32_t kQuestionColour = 0xFFFF;   // yellow
constexpr std::uint32_t kAnswerTextColour = 0x00FF00;  // green

const QString kBellsFile = QStringLiteral("sound\\sbells.wav");

// lblQues keeps this Top, centre and least width, and grows downward as its text wraps.
constexpr double kCountryLeft = 3600, kCountryTop = 720, kCountryWidth = 1815;
// The answer panels' column.
constexpr double kPanelLeft = 6600, kPanelWidth = 2175;
// What an over-long country keeps clear on its way to the panels, in pixels.
constexpr int kCountryGap = 4;
// Taller than any text the label holds: room for every line when laying it out.
constexpr double kTallEnough = 10000;
// The window's own font, which a control that sets none takes.
constexpr ControlFont kWindowFont{18, true};
constexpr ControlColours kPanelColours{true, kAnswerTextColour,
                                       static_cast<std::uint32_t>(quiz::Colour::Blue)};

// The controls back to front, as Qt stacks siblings in the order they are made: the map is the
// client itself, then the panels, the question, the sleigh, the country, and the buttons on top.
// A rectangle without a width is the picture's size at its Left and Top; a font of no size is
// the window's; a tab index of -1 is a control the Tab key passes by.
constexpr ControlDesign kControls[] = {
    // name, index, kind, text or picture, twips rectangle, font, colours, tab index, visible, enabled
    {"lblAns", 0, ControlKind::AnswerPanel, "", {kPanelLeft, 360, kPanelWidth, 375}, {12, true},
     kPanelColours, -1, true, true},
    {"lblAns", 1, ControlKind::AnswerPanel, "", {kPanelLeft, 960, kPanelWidth, 375}, {12, true},
     kPanelColours, -1, true, true},
    {"lblAns", 2, ControlKind::AnswerPanel, "", {kPanelLeft, 1560, kPanelWidth, 375}, {12, true},
     kPanelColours, -1, true, true},
    {"lblAns", 3, ControlKind::AnswerPanel, "", {kPanelLeft, 2160, kPanelWidth, 375}, {12, true},
     kPanelColours, -1, true, true},
    // Its size is the one its text was fitted to at design time; the text never changes.
    //: The question's fixed words above the country, which shows below them in the form
    //: the sentence needs (fr "de l'Autriche", de "von Österreich", pl "Austrii"): so no
    //: "de", "von" here. No question mark: the country ends the question.
    {"lblQuestion", -1, ControlKind::Label, QT_TRANSLATE_NOOP("QuizScreen", "What is the capital of "),
     {240, 240, 3735, 435}, {},
     {true, kQuestionColour, 0}, -1, true, true},
    {"imgBus", -1, ControlKind::Sleigh, ":/artwork/sleigh.gif",
     {quiz::kSleighStartLeft, quiz::kSleighStartTop, 0, 0}, {}, {}, -1, true, true},
    {"lblQues", -1, ControlKind::WrappingLabel, "", {kCountryLeft, kCountryTop, kCountryWidth, 555},
     {24, true}, {true, kCountryColour, 0}, -1, true, true},
    //: The button that leaves the game for the title screen. Short: a small button.
    {"cmdHome", -1, ControlKind::Button, QT_TRANSLATE_NOOP("QuizScreen", "Home"), {360, 5520, 975, 375},
     {9.75, false}, {}, 1, true, true},
    //: The button that asks the next question. Short: it fits a small button in big letters.
    {"cmdNext", -1, ControlKind::Button, QT_TRANSLATE_NOOP("QuizScreen", "Next"), {7320, 3000, 1215, 495},
     {15.75, true}, {}, 0, false, false},
};

template <typename Control>
Control* Child(QWidget* client, const char* name) {
    return client->findChild<Control*>(QString::fromLatin1(name), Qt::FindDirectChildrenOnly);
}

void SetColours(QWidget* widget, std::uint32_t text, std::uint32_t back) {
    QPalette colours = widget->palette();
    for (QPalette::ColorGroup group : {QPalette::Active, QPalette::Inactive, QPalette::Disabled}) {
        colours.setColor(group, QPalette::WindowText, FromColourValue(text));
        colours.setColor(group, QPalette::Window, FromColourValue(back));
    }
    widget->setPalette(colours);
}

}  // namespace

QString ControlText(const ControlDesign& design) {
    // A picture's text is its resource path, and a text filled in later is empty.
    if (design.kind == ControlKind::Sleigh || !*design.text) return QString::fromUtf8(design.text);
    return QCoreApplication::translate("QuizScreen", design.text);
}

QString CountryText(quiz::Row row) {
    //: The country label, below the question's fixed words. %1 is the country in the form
    //: the sentence needs (fr "de l'Autriche", de "von Österreich", pl "Austrii"). English
    //: shows it alone; a language whose fixed words open a question ends it here ("%1?").
    return QCoreApplication::translate("QuizScreen", "%1").arg(language::CountryInQuestion(row));
}

QString ControlName(const ControlDesign& design) {
    const QString name = QString::fromLatin1(design.name);
    return design.index < 0 ? name : QStringLiteral("%1(%2)").arg(name).arg(design.index);
}

void frmCapitals::PrepareFirstOpening() {
    // (The map and the sleigh are decoded as the screen is built ahead, just after this.)
    // Each character once, in each control's font: the glyph caches are the font engines',
    // shared by every raster paint, so one offscreen paint in the window's pixel format fills
    // them. The panels and the country label show the bank's names; the others their own.
    QString countries, answers;
    for (quiz::Row row = 0; row < quiz::QuestionBank::RowCount; ++row) {
        countries += CountryText(row);
        for (int k = 0; k < quiz::QuestionBank::AnswerCount; ++k) answers += language::City(row, k);
    }
    const auto each = [](const QString& text) {
        QString once;
        for (QChar c : text)
            if (!once.contains(c)) once += c;
        return once;
    };
    QImage scratch(64, 64, QImage::Format_RGB32);
    QPainter painter(&scratch);
    for (const ControlDesign& design : kControls) {
        if (design.kind == ControlKind::Sleigh) continue;
        const ControlFont font = design.font.points > 0 ? design.font : kWindowFont;
        painter.setFont(ArialFont(font.points, font.bold));
        const QString text = design.kind == ControlKind::AnswerPanel     ? each(answers)
                             : design.kind == ControlKind::WrappingLabel ? each(countries)
                                                                         : ControlText(design);
        painter.drawText(0, 32, text);
    }
}

frmCapitals::frmCapitals(app::WindowRegistry& registry, const app::Services& services)
    : FormWindow(registry, kId, kDesign), services_(services) {
    listening::EventHold::Instance().WhileBuilt(this);
    // The window's font is its controls' font; the menu bar keeps the desktop's.
    Client()->setFont(ArialFont(kWindowFont.points, kWindowFont.bold));
    BuildControls();
    BuildMenus();
    FitClientArea();
}

void frmCapitals::Load() {
    listening::EventHold::Instance().WhileBuilt(this);
    Form_Load();
}

void frmCapitals::BuildControls() {
    QWidget* client = Client();
    std::vector<std::pair<int, QWidget*>> tabOrder;
    for (const ControlDesign& design : kControls) {
        QWidget* control = MakeControl(design);
        control->setObjectName(ControlName(design));
        const TwipsRectangle& r = design.rectangle;
        if (r.width > 0) {
            control->setGeometry(TwipsRect(r.left, r.top, r.width, r.height));
        } else {  // as large as its picture
            control->move(Px(r.left), Px(r.top));
            control->adjustSize();
        }
        if (design.font.points > 0) control->setFont(ArialFont(design.font.points, design.font.bold));
        if (design.colours.coloured) SetColours(control, design.colours.text, design.colours.back);
        if (!design.visible) control->setVisible(false);
        if (!design.enabled) control->setEnabled(false);
        if (design.tabIndex >= 0) tabOrder.emplace_back(design.tabIndex, control);
    }

    lblQues_ = Child<QLabel>(client, "lblQues");
    cmdNext_ = Child<QPushButton>(client, "cmdNext");
    auto* cmdHome = Child<QPushButton>(client, "cmdHome");
    connect(cmdHome, &QPushButton::clicked, this, &frmCapitals::cmdHome_Click);
    connect(cmdNext_, &QPushButton::clicked, this, &frmCapitals::cmdNext_Click);

    std::sort(tabOrder.begin(), tabOrder.end());
    for (std::size_t i = 1; i < tabOrder.size(); ++i)
        setTabOrder(tabOrder[i - 1].second, tabOrder[i].second);
    cmdHome->setFocus();

    auto* lblQuestion = Child<QLabel>(client, "lblQuestion");
    speech_ = std::make_unique<QuizSpeech>(
        SpokenControls{lblAns_, lblQuestion, lblQues_, imgBus_, cmdNext_, cmdHome});

    // Read aloud, what the pointer rests on is said once what is being said has been heard:
    // a city, so that a child who cannot read picks among four words; the question again, on
    // its line or the country; what Next and Home do.
    if (services_.remark) {
        std::vector<QWidget*> resting(lblAns_.begin(), lblAns_.end());
        resting.insert(resting.end(), {lblQuestion, lblQues_, cmdNext_, cmdHome});
        new listening::PointerRest(std::move(resting),
                                   [this](int k) {
                                       switch (k - quiz::QuestionBank::AnswerCount) {
                                       case 0:  // the question's line
                                       case 1:  // the country
                                           return services_.remark(listening::QuestionWords(QuesNum_));
                                       case 2:
                                           return services_.remark(listening::NextWords());
                                       case 3:
                                           return services_.remark(listening::HomeWords());
                                       default:
                                           return services_.remark(listening::CityWords(QuesNum_, k));
                                       }
                                   },
                                   this);
    }
}

QWidget* frmCapitals::MakeControl(const ControlDesign& design) {
    QWidget* client = Client();
    const QString text = ControlText(design);
    switch (design.kind) {
    case ControlKind::AnswerPanel: {
        auto* panel = new AnswerPanel(client);
        panel->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
        panel->setContentsMargins(3, 0, 1, 0);
        panel->setAutoFillBackground(true);
        const auto k = static_cast<std::int16_t>(design.index);
        connect(panel, &AnswerPanel::clicked, this, [this, k] { lblAns_Click(k); });
        lblAns_[static_cast<std::size_t>(k)] = panel;
        return panel;
    }
    case ControlKind::Label:
        return new QLabel(text, client);
    case ControlKind::WrappingLabel: {
        auto* label = new QLabel(text, client);
        label->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
        label->setWordWrap(true);
        return label;
    }
    case ControlKind::Sleigh:
        imgBus_ = new SleighPicture(client);
        imgBus_->setPixmap(Picture(text));
        return imgBus_;
    case ControlKind::Button: {
        auto* button = new QPushButton(text, client);
        button->setAutoDefault(true);  // Enter presses the focused button as Space does
        return button;
    }
    }
    Q_UNREACHABLE();
}

std::span<const ControlDesign> frmCapitals::Controls() { return kControls; }

void frmCapitals::BuildMenus() {
    QMenu* mnuFile = AddMenu(QT_TRANSLATE_NOOP("Menus", "File"), "mnuFile");
    AddItem(mnuFile, QT_TRANSLATE_NOOP("Menus", "Exit"), "mnuFileExit", [this] { mnuFileExit_Click(); });

    //: The menu that turns the sleigh bells of a right answer on and off.
    QMenu* mnuSounds = AddMenu(QT_TRANSLATE_NOOP("Menus", "Sounds"), "mnuSounds");
    //: In the menu Sounds: the bells ring.
    mnuSoundsOn_ = AddItem(mnuSounds, QT_TRANSLATE_NOOP("Menus", "On"), "mnuSoundsOn",
                           [this] { mnuSoundsOn_Click(); });
    mnuSoundsOn_->setEnabled(false);
    //: In the menu Sounds: the bells are silent.
    mnuSoundsOff_ = AddItem(mnuSounds, QT_TRANSLATE_NOOP("Menus", "Off"), "mnuSoundsOff",
                            [this] { mnuSoundsOff_Click(); });

    QMenu* mnuInfo = AddMenu(QT_TRANSLATE_NOOP("Menus", "Info"), "mnuInfo");
    //: In the menu Info: shows the card of who made the game.
    AddItem(mnuInfo, QT_TRANSLATE_NOOP("Menus", "About"), "mnuInfoAbout", [this] { mnuInfoAbout_Click(); });
}

void frmCapitals::Form_Load() {
    // The bells are made ready now, so the first right answer rings without delay.
    if (services_.prepareCue) services_.prepareCue(kBellsFile);
    Apply(game_.Handle(quiz::GameStart{}));
}

void frmCapitals::cmdHome_Click() {
    registry_.Show(app::WindowId::frmHome);
    registry_.Unload(app::WindowId::frmCapitals);
}

void frmCapitals::lblAns_Click(std::int16_t Index) {
    Apply(game_.Handle(quiz::Answer{Index, QuesNum_, mnuSoundsOff_->isEnabled()}));
}

void frmCapitals::cmdNext_Click() { Apply(game_.Handle(quiz::Next{})); }

void frmCapitals::mnuFileExit_Click() { registry_.End(); }

void frmCapitals::mnuSoundsOff_Click() {
    mnuSoundsOn_->setEnabled(true);
    mnuSoundsOff_->setEnabled(false);
    speech_->Confirm(listening::SoundsWords(false));
}

void frmCapitals::mnuSoundsOn_Click() {
    mnuSoundsOff_->setEnabled(true);
    mnuSoundsOn_->setEnabled(false);
    speech_->Confirm(listening::SoundsWords(true));
}

void frmCapitals::mnuInfoAbout_Click() { registry_.Show(app::WindowId::frmAbout); }

void frmCapitals::NewQuestion() {
    QuesNum_ = quiz::PickQuestion(services_.uniform);
    lblQues_->setText(CountryText(QuesNum_));
    FitCountryLabel();
    for (std::int16_t k = 0; k < quiz::QuestionBank::AnswerCount; ++k)
        lblAns_[static_cast<std::size_t>(k)]->setText(language::City(QuesNum_, k));
}

void frmCapitals::FitCountryLabel() {
    // The label keeps its Top and grows downward as the text wraps. A piece of the text that
    // cannot be broken and is wider than the design width widens the label equally to both
    // sides, so that country stays centred where every other one is; the widening stops short
    // of the answer panels, and a piece wider still (only in a face wider than Arial) takes a
    // smaller size. The label is then exactly as large as the text it draws, so it covers no
    // panel and takes none of their clicks.
    const double centre = Px(kCountryLeft) + Px(kCountryWidth) / 2.0;
    const double room = 2 * (Px(kPanelLeft) - kCountryGap - centre);
    const int flags = static_cast<int>(lblQues_->alignment()) | Qt::TextWordWrap;
    const QString text = lblQues_->text();
    // The text as the label lays it out in a given width: breaking where the label breaks,
    // at spaces and after hyphens, and never inside a piece.
    const auto laidOut = [&](const QFont& font, double width) {
        return QFontMetricsF(font).boundingRect(QRectF(0, 0, width, kTallEnough), flags, text);
    };
    QFont font = ArialFont(24, true);
    while (laidOut(font, 1).width() > room && font.pixelSize() > 1)
        font.setPixelSize(font.pixelSize() - 1);
    const int width =
        std::max(Px(kCountryWidth), static_cast<int>(std::ceil(laidOut(font, 1).width())));
    // Qt leaves out the leading below the last line, which the design's line height includes.
    const int height =
        static_cast<int>(std::ceil(laidOut(font, width).height() + QFontMetricsF(font).leading()));
    const int left = static_cast<int>(std::lround(centre - width / 2.0));
    lblQues_->setFont(font);
    lblQues_->setGeometry(left, Px(kCountryTop), width, height);
}

void frmCapitals::Apply(const quiz::Effects& effects) {
    using namespace quiz;
    auto panel = [this](std::int16_t index) { return lblAns_[static_cast<std::size_t>(index)]; };
    QWidget* card = nullptr;
    listening::QuizNews news;  // what a listener hears of them, for the screen reader and the voice
    const auto apply = Overloaded{
        // Top then Left: both put the outer corner at the screen's top-left.
        [this](const SetWindowTop&) { PlaceAtScreenTopLeft(); },
        [this](const SetWindowLeft&) { PlaceAtScreenTopLeft(); },
        [this](const SetNextVisible& e) { cmdNext_->setVisible(e.visible); },
        [this](const SetNextEnabled& e) { cmdNext_->setEnabled(e.enabled); },
        [&](const SetPanelEnabled& e) { panel(e.index)->setEnabled(e.enabled); },
        [&](const SetPanelColour& e) {
            SetColours(panel(e.index), kAnswerTextColour, static_cast<std::uint32_t>(e.colour));
        },
        [&](const SetAnsState& e) {  // the game keeps it; a judged answer is the listener's news
            if (e.value != kAfterNext)
                news = listening::QuizNews::Judged(QuesNum_, e.value == kRight, game_.RightAnswers());
        },
        [this](const SetSleighLeft& e) {
            imgBus_->move(Px(e.twips), imgBus_->y());
            imgBus_->SetRightAnswers(game_.RightAnswers());
        },
        [this](const SetSleighTop& e) { imgBus_->move(imgBus_->x(), Px(e.twips)); },
        [&](const RequestNewQuestion&) {
            NewQuestion();
            news = listening::QuizNews::Asked(QuesNum_);
        },
        [this](const RequestBells&) { services_.playCue(kBellsFile); },
        [&](const ShowVictoryCard&) {
            card = registry_.Show(app::WindowId::frmSRight);
            news = listening::QuizNews::Win();
        },
        [this](const UnloadQuizScreen&) { registry_.Unload(app::WindowId::frmCapitals); },
    };
    speech_->BeforeEffects();
    for (const Effect& effect : effects) VisitEach(apply, effect);
    speech_->AfterEffects(news, QuesNum_, card);
    // Read aloud: the question and the result (after the bells, which `say` waits for). The
    // win is the victory card's to say, as it appears.
    if (services_.say && (news.kind == news.Question || news.kind == news.Result))
        services_.say(news.words, {});
}

void frmCapitals::keyPressEvent(QKeyEvent* event) {
    // Home and Next leave the arrow keys to their window; for a listener they step on as Tab.
    if (const std::optional<bool> forward = StepsFocus(*event);
        forward && listening::ScreenReaderListening()) {
        focusNextPrevChild(*forward);
        return;
    }
    FormWindow::keyPressEvent(event);
}

}  // namespace screens
