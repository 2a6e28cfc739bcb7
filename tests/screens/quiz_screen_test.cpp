// The quiz screen as the player sees it: its state after load, answers and Next, a whole
// game, the keys that reach it, the country label's wrapping and its place beside the panels
// for every country, in every language, the words of each language in their controls, the
// stacking of the controls, and the Sounds menu.
#include "screens_fixture.h"

#include "language/language.h"
#include "quiz/question_bank.h"
#include "screens/frm_capitals.h"

#include <QFontInfo>
#include <QFontMetrics>
#include <QLabel>
#include <QMenuBar>
#include <QPushButton>
#include <QStyleOptionButton>
#include <QTest>

using namespace screens_test;

namespace {

const QColor kBlue(0, 0, 255);
const QColor kPurple(192, 0, 192);
const QString kBells = QStringLiteral("sound\\sbells.wav");

// The colour a panel shows behind its text: inside the border, above the text.
QColor PanelColour(QWidget* panel) {
    return panel->grab().toImage().pixelColor(panel->width() - 3, 2);
}

// "..#.": each panel's colour as drawn, "." blue, "#" purple (marked right), "?" anything else.
QString PanelColours(const Screens& s) {
    QString colours;
    for (int k = 0; k < quiz::QuestionBank::AnswerCount; ++k) {
        const QColor c = PanelColour(s.Panel(k));
        colours += c == kBlue ? u'.' : c == kPurple ? u'#' : u'?';
    }
    return colours;
}

QString PanelsEnabled(const Screens& s) {
    QString flags;
    for (int k = 0; k < quiz::QuestionBank::AnswerCount; ++k) flags += s.Panel(k)->isEnabled() ? u'1' : u'0';
    return flags;
}

QString Texts(const Screens& s) {
    QStringList texts{qobject_cast<QLabel*>(s.Control(WindowId::frmCapitals, "lblQues"))->text()};
    for (int k = 0; k < quiz::QuestionBank::AnswerCount; ++k) texts << s.Panel(k)->text();
    return texts.join(u'|');
}

QPushButton* Button(const Screens& s, const char* name) {
    return qobject_cast<QPushButton*>(s.Control(WindowId::frmCapitals, name));
}

// Rows of a picture that hold text of the given colour, as [first, last] bands, with the
// leftmost and rightmost column of each.
struct Band {
    int top, bottom, left, right;
};
std::vector<Band> TextBands(const QImage& image) {
    std::vector<Band> bands;
    bool inBand = false;
    for (int y = 0; y < image.height(); ++y) {
        int left = image.width(), right = -1;
        for (int x = 0; x < image.width(); ++x) {
            const QColor c = image.pixelColor(x, y);
            if (c.red() - c.green() > 80) {  // dark red ink on white, edges included
                left = std::min(left, x);
                right = std::max(right, x);
            }
        }
        if (right < 0) {
            inBand = false;
            continue;
        }
        if (!inBand) bands.push_back({y, y, left, right});
        inBand = true;
        Band& band = bands.back();
        band.bottom = y;
        band.left = std::min(band.left, left);
        band.right = std::max(band.right, right);
    }
    return bands;
}

// Plays in a language for as long as it lives, then in English again.
class InLanguage {
public:
    explicit InLanguage(const QString& code) { QCOMPARE(language::Choose(code), QString()); }
    ~InLanguage() { language::Choose(QStringLiteral("en")); }
    InLanguage(const InLanguage&) = delete;
    InLanguage& operator=(const InLanguage&) = delete;
};

}  // namespace

class QuizScreenTest : public QObject {
    Q_OBJECT

private slots:
    void controlLayout_data();
    void controlLayout();
    void freshGame_data();
    void freshGame();
    void answer_data();
    void answer();
    void fullGame_data();
    void fullGame();
    void homeKeys_data();
    void homeKeys();
    void countryWrap_data();
    void countryWrap();
    void everyCountryClearOfThePanels_data();
    void everyCountryClearOfThePanels();
    void wordsFitTheirControls_data();
    void wordsFitTheirControls();
    void stacking();
    void sounds_data();
    void sounds();
};

void QuizScreenTest::controlLayout_data() {
    QTest::addColumn<QString>("name");
    QTest::addColumn<QRect>("rect");  // pixels: twips / 15
    QTest::addColumn<int>("slack");   // a label sized to its text: the font's metrics decide
    QTest::addColumn<int>("pixelSize");  // points at 96 dpi; 0: no text
    QTest::addColumn<bool>("bold");
    QTest::addColumn<QColor>("ink");   // invalid: the style's
    QTest::addColumn<QColor>("back");  // invalid: transparent, or the style's
    QTest::addColumn<bool>("shown");
    QTest::addColumn<bool>("enabled");
    QTest::addColumn<QString>("text");

    const QColor none;
    const QColor green(0, 255, 0);
    QTest::newRow("cmdNext") << "cmdNext" << QRect(488, 200, 81, 33) << 0 << 21 << true << none << none
                             << false << false << "Next";
    QTest::newRow("lblQues") << "lblQues" << QRect(240, 48, 121, 37) << 2 << 32 << true
                             << QColor(192, 0, 0) << none << true << true << "Togo";
    QTest::newRow("lblQuestion") << "lblQuestion" << QRect(16, 16, 249, 29) << 2 << 24 << true
                                 << QColor(255, 255, 0) << none << true << true
                                 << "What is the capital of ";
    QTest::newRow("cmdHome") << "cmdHome" << QRect(24, 368, 65, 25) << 0 << 13 << false << none << none
                             << true << true << "Home";
    const char* const answers[] = {"Grand Popo", "Sokode", "Lome", "Palime"};
    for (int k = 0; k < quiz::QuestionBank::AnswerCount; ++k) {
        const QString name = QStringLiteral("lblAns(%1)").arg(k);
        QTest::newRow(qPrintable(name)) << name << QRect(440, 24 + 40 * k, 145, 25) << 0 << 16 << true
                                        << green << kBlue << true << true << answers[k];
    }
    QTest::newRow("imgBus") << "imgBus" << QRect(8, 80, 187, 73) << 0 << 0 << false << none << none
                            << true << true << "";
}

void QuizScreenTest::controlLayout() {
    QFETCH(QString, name);
    QFETCH(QRect, rect);
    QFETCH(int, slack);
    QFETCH(int, pixelSize);
    QFETCH(bool, bold);
    QFETCH(QColor, ink);
    QFETCH(QColor, back);
    QFETCH(bool, shown);
    QFETCH(bool, enabled);
    QFETCH(QString, text);

    Screens s;
    s.DrawRows({112});  // Togo: a country that fits the label's design width
    s.StartGame();
    QCOMPARE(s.Loaded(), QStringLiteral("Q"));
    QWidget* control = s.Control(WindowId::frmCapitals, name.toLatin1().constData());

    QCOMPARE(control->pos(), rect.topLeft());
    if (slack == 0) {
        QCOMPARE(control->size(), rect.size());
    } else {
        QVERIFY2(std::abs(control->width() - rect.width()) <= slack &&
                     std::abs(control->height() - rect.height()) <= slack,
                 qPrintable(QStringLiteral("size %1x%2").arg(control->width()).arg(control->height())));
    }
    QCOMPARE(control->isVisible(), shown);
    QCOMPARE(control->isEnabled(), enabled);
    if (pixelSize) {
        QCOMPARE(control->font().family(), QStringLiteral("Arial"));
        QCOMPARE(QFontInfo(control->font()).family(), QStringLiteral("Liberation Sans"));
        QCOMPARE(control->font().pixelSize(), pixelSize);
        QCOMPARE(control->font().bold(), bold);
        QCOMPARE(control->property("text").toString(), text);
    }
    if (ink.isValid()) QCOMPARE(control->palette().color(QPalette::WindowText), ink);
    if (auto* label = qobject_cast<QLabel*>(control)) {
        QCOMPARE(label->autoFillBackground(), back.isValid());
        if (back.isValid()) QCOMPARE(PanelColour(label), back);
    }
}

void QuizScreenTest::freshGame_data() {
    QTest::addColumn<QString>("before");

    QTest::newRow("first game of the run") << "";
    QTest::newRow("after Home, with the sleigh moved and sounds off") << "home";
    QTest::newRow("after a won game") << "won";
}

void QuizScreenTest::freshGame() {
    QFETCH(QString, before);

    Screens s;
    if (!before.isEmpty()) {
        s.StartGame();
        if (before == QLatin1String("home")) {
            s.Click(WindowId::frmCapitals, "lblAns(0)");  // right: the sleigh moves
            s.Trigger(WindowId::frmCapitals, "mnuSoundsOff");
            s.Click(WindowId::frmCapitals, "cmdHome");
        } else {
            s.WinGame();
            s.FireVictoryTimer();
        }
        s.Settle();
        QCOMPARE(s.Loaded(), QStringLiteral("T"));
    }
    s.DrawRows({147});
    s.StartGame();
    QCOMPARE(s.Loaded(), QStringLiteral("Q"));
    QWidget* quiz = s.Window(WindowId::frmCapitals);

    QCOMPARE(quiz->frameGeometry().topLeft(), QPoint(0, 0));
    QCOMPARE(Texts(s), QStringLiteral("DR Congo|Kole|Ubundu|Panda|Kinshasa"));
    QCOMPARE(PanelsEnabled(s), QStringLiteral("1111"));
    QCOMPARE(PanelColours(s), QStringLiteral("...."));
    QCOMPARE(Button(s, "cmdNext")->isVisible(), false);
    QCOMPARE(Button(s, "cmdNext")->isEnabled(), false);
    QCOMPARE(s.SleighAt(), QPoint(8, 80));
    QCOMPARE(s.Action(WindowId::frmCapitals, "mnuSoundsOn")->isEnabled(), false);
    QCOMPARE(s.Action(WindowId::frmCapitals, "mnuSoundsOff")->isEnabled(), true);
    QCOMPARE(quiz->focusWidget(), s.Control(WindowId::frmCapitals, "cmdHome"));
}

void QuizScreenTest::answer_data() {
    QTest::addColumn<int>("row");
    QTest::addColumn<int>("clicked");
    QTest::addColumn<QString>("colours");  // after the answer
    QTest::addColumn<QPoint>("sleigh");

    const QPoint start(8, 80), oneStep(24, 88);  // Left 365, Top 1315 twips, to the pixel
    QTest::newRow("wrong: Columbia, Medellin") << 0 << 2 << "#..." << start;
    QTest::newRow("right: Columbia, Bogota") << 0 << 0 << "#..." << oneStep;
    QTest::newRow("right at a band edge: Uruguay") << 41 << 1 << ".#.." << oneStep;
    QTest::newRow("wrong at a band edge: Paraguay") << 81 << 1 << "..#." << start;
    QTest::newRow("right at a band edge: Bolivia") << 121 << 3 << "...#" << oneStep;
    QTest::newRow("wrong at the last band: South Korea") << 160 << 0 << "...#" << start;
}

void QuizScreenTest::answer() {
    QFETCH(int, row);
    QFETCH(int, clicked);
    QFETCH(QString, colours);
    QFETCH(QPoint, sleigh);
    const bool right = sleigh != QPoint(8, 80);

    Screens s;
    s.DrawRows({row, 147});
    s.StartGame();
    QCOMPARE(s.Loaded(), QStringLiteral("Q"));
    QWidget* home = s.Control(WindowId::frmCapitals, "cmdHome");
    QTest::mouseClick(s.Panel(clicked), Qt::LeftButton);

    QCOMPARE(PanelColours(s), colours);
    QCOMPARE(PanelsEnabled(s), QStringLiteral("0000"));
    QVERIFY(Button(s, "cmdNext")->isVisible());
    QVERIFY(Button(s, "cmdNext")->isEnabled());
    QCOMPARE(s.SleighAt(), sleigh);
    QCOMPARE(s.Cues().size(), right ? 1u : 0u);
    QCOMPARE(s.Window(WindowId::frmCapitals)->focusWidget(), home);  // a panel takes no focus

    // The answered question takes no second answer.
    QTest::mouseClick(s.Panel((clicked + 1) % 4), Qt::LeftButton);
    QCOMPARE(PanelColours(s), colours);
    QCOMPARE(s.SleighAt(), sleigh);
    QCOMPARE(s.Cues().size(), right ? 1u : 0u);

    s.Click(WindowId::frmCapitals, "cmdNext");
    QCOMPARE(Texts(s), QStringLiteral("DR Congo|Kole|Ubundu|Panda|Kinshasa"));
    QCOMPARE(PanelColours(s), QStringLiteral("...."));
    QCOMPARE(PanelsEnabled(s), QStringLiteral("1111"));
    QVERIFY(Button(s, "cmdNext")->isVisible());
    QVERIFY(!Button(s, "cmdNext")->isEnabled());
    QCOMPARE(s.SleighAt(), sleigh);
    QCOMPARE(s.Loaded(), QStringLiteral("Q"));
}

void QuizScreenTest::fullGame_data() {
    QTest::addColumn<bool>("soundsOn");
    QTest::newRow("sounds on") << true;
    QTest::newRow("sounds off: the sleigh still wins") << false;
}

void QuizScreenTest::fullGame() {
    QFETCH(bool, soundsOn);

    Screens s;  // every question is row 0: Bogota in panel 0 is right, the others wrong
    s.StartGame();
    if (!soundsOn) s.Trigger(WindowId::frmCapitals, "mnuSoundsOff");
    for (int right = 1; right <= 24; ++right) {
        if (right % 3 == 1) {  // wrong answers cost nothing and never end the game
            s.Click(WindowId::frmCapitals, "lblAns(3)");
            s.Click(WindowId::frmCapitals, "cmdNext");
        }
        QCOMPARE(s.Loaded(), QStringLiteral("Q"));
        if (right == 24) QCOMPARE(s.SleighAt(), QPoint(384, 256));  // 5755, 3845 twips: short of the line
        s.Click(WindowId::frmCapitals, "lblAns(0)");
        if (right < 24) s.Click(WindowId::frmCapitals, "cmdNext");
    }
    s.Settle();

    QCOMPARE(s.Loaded(), QStringLiteral("V"));
    QCOMPARE(s.Ended(), false);
    QCOMPARE(s.Cues().size(), soundsOn ? 24u : 0u);
    if (soundsOn) {
        // The winning bells ring before the last step and before the card.
        QCOMPARE(s.Cues().back().sleigh, QPoint(384, 256));
        QCOMPARE(s.Cues().back().victoryLoaded, false);
    }
}

void QuizScreenTest::homeKeys_data() {
    QTest::addColumn<int>("key");
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("answeredFirst");
    QTest::addColumn<bool>("goesHome");

    QTest::newRow("Enter presses Home") << int(Qt::Key_Return) << "\r" << false << true;
    QTest::newRow("keypad Enter presses Home") << int(Qt::Key_Enter) << "\r" << false << true;
    QTest::newRow("Space presses Home") << int(Qt::Key_Space) << " " << false << true;
    QTest::newRow("Enter after an answer still presses Home") << int(Qt::Key_Return) << "\r" << true << true;
    QTest::newRow("a letter does nothing") << int(Qt::Key_Q) << "q" << false << false;
    QTest::newRow("a digit does nothing") << int(Qt::Key_7) << "7" << false << false;
}

void QuizScreenTest::homeKeys() {
    QFETCH(int, key);
    QFETCH(QString, text);
    QFETCH(bool, answeredFirst);
    QFETCH(bool, goesHome);

    Screens s;
    s.StartGame();
    if (answeredFirst) s.Click(WindowId::frmCapitals, "lblAns(1)");
    s.Key(WindowId::frmCapitals, Qt::Key(key), text,
          key == Qt::Key_Enter ? Qt::KeypadModifier : Qt::NoModifier);
    s.Settle();
    QCOMPARE(s.Loaded(), goesHome ? QStringLiteral("T") : QStringLiteral("Q"));
}

void QuizScreenTest::countryWrap_data() {
    QTest::addColumn<int>("row");
    QTest::addColumn<int>("lines");
    QTest::newRow("Papua New Guinea: three lines") << 6 << 3;
    QTest::newRow("Togo: one line") << 112 << 1;
    QTest::newRow("DR Congo: two lines") << 147 << 2;
}

void QuizScreenTest::countryWrap() {
    QFETCH(int, row);
    QFETCH(int, lines);

    Screens s;
    s.DrawRows({row});
    s.StartGame();
    QCOMPARE(s.Loaded(), QStringLiteral("Q"));
    auto* label = qobject_cast<QLabel*>(s.Control(WindowId::frmCapitals, "lblQues"));

    // Left, Top and width stay; the height is that of the lines of text. 555 twips is one
    // line in the design's font metrics; Liberation Sans may leave off the last line's
    // leading, a pixel.
    const int lineHeight = 37;
    QCOMPARE(label->geometry().topLeft(), QPoint(240, 48));
    QCOMPARE(label->width(), 121);
    QVERIFY2(std::abs(label->height() - lines * lineHeight) <= 1,
             qPrintable(QStringLiteral("height %1").arg(label->height())));

    // As drawn: one band of ink per line, each centred on the label.
    QImage ink(label->size(), QImage::Format_RGB32);
    ink.fill(Qt::white);
    label->render(&ink, QPoint(), QRegion(), QWidget::DrawChildren);
    const std::vector<Band> bands = TextBands(ink);
    QCOMPARE(int(bands.size()), lines);
    // Centred by advance width: the glyphs' side bearings leave a few pixels of difference.
    for (const Band& band : bands) {
        const int leftMargin = band.left, rightMargin = label->width() - 1 - band.right;
        QVERIFY2(std::abs(leftMargin - rightMargin) <= 4,
                 qPrintable(QStringLiteral("margins %1 and %2").arg(leftMargin).arg(rightMargin)));
    }
}

void QuizScreenTest::everyCountryClearOfThePanels_data() {
    QTest::addColumn<QString>("code");
    QTest::addColumn<int>("row");
    for (const QString& code : language::Available())
        for (int row = 0; row < quiz::QuestionBank::RowCount; ++row)
            QTest::addRow("%s: %s", qPrintable(code), quiz::QuestionBank::Country(static_cast<quiz::Row>(row)).data())
                << code << row;
}

// Whatever the country and the language, its label is exactly as large as the text it
// draws, which stays centred where the design puts the label, inside the window and off the
// panels; and every column of every panel takes the click.
void QuizScreenTest::everyCountryClearOfThePanels() {
    QFETCH(QString, code);
    QFETCH(int, row);

    InLanguage in(code);
    Screens s;
    s.DrawRows({row});
    s.StartGame();
    QCOMPARE(s.Loaded(), QStringLiteral("Q"));
    QWidget* window = s.Window(WindowId::frmCapitals);
    auto* label = qobject_cast<QLabel*>(s.Control(WindowId::frmCapitals, "lblQues"));
    QWidget* client = label->parentWidget();

    // The text as the label lays it out and draws it, in its own width.
    const QFontMetricsF metrics(label->font());
    const QRectF drawn = metrics.boundingRect(QRectF(0, 0, label->width(), 10000),
                                              int(label->alignment()) | Qt::TextWordWrap, label->text());
    const QString sizes = QStringLiteral("label %1x%2 at %3, text %4x%5")
                              .arg(label->width()).arg(label->height()).arg(label->x())
                              .arg(drawn.width()).arg(drawn.height());
    QVERIFY2(client->rect().contains(label->geometry()), qPrintable(sizes));
    for (int k = 0; k < quiz::QuestionBank::AnswerCount; ++k)
        QVERIFY2(!label->geometry().intersects(s.Panel(k)->geometry()), qPrintable(sizes));

    // Where a click lands is decided by the widget under the pointer.
    for (int k = 0; k < quiz::QuestionBank::AnswerCount; ++k) {
        QLabel* panel = s.Panel(k);
        for (int y : {0, panel->height() / 2, panel->height() - 1})
            for (int x = 0; x < panel->width(); ++x) {
                const QPoint at = panel->mapTo(window, QPoint(x, y));
                if (window->childAt(at) != panel)
                    QFAIL(qPrintable(QStringLiteral("panel %1 misses the click at %2,%3")
                                         .arg(k).arg(x).arg(y)));
            }
    }
    // And a real click through the window on the right answer's first column answers.
    QLabel* right = s.Panel(quiz::QuestionBank::RightColumn(static_cast<quiz::Row>(row)));
    QTest::mouseClick(window->windowHandle(), Qt::LeftButton, {},
                      right->mapTo(window, QPoint(0, right->height() / 2)));
    s.Settle();
    QCOMPARE(PanelColour(right), kPurple);
    QCOMPARE(s.SleighAt(), QPoint(24, 88));

    // The box is as wide as the design, or as its widest line, and as high as its lines; the
    // text stays centred on the design's centre, hyphenated names too.
    QVERIFY2(label->width() == std::max(121, int(std::ceil(drawn.width()))), qPrintable(sizes));
    QVERIFY2(label->height() == int(std::ceil(drawn.height() + metrics.leading())), qPrintable(sizes));
    QVERIFY2(std::abs(2 * label->geometry().center().x() + 1 - (2 * 240 + 121)) <= 1, qPrintable(sizes));
}

void QuizScreenTest::wordsFitTheirControls_data() {
    QTest::addColumn<QString>("code");
    for (const QString& code : language::Available()) QTest::newRow(qPrintable(code)) << code;
}

// In every language each text is whole in its control at the design's font: the question's
// fixed words in their label, Home and Next in their buttons, every city of the bank in a
// panel, and the menus in the menu bars of the title and the quiz screen.
void QuizScreenTest::wordsFitTheirControls() {
    QFETCH(QString, code);

    InLanguage in(code);
    Screens s;
    QWidget* home = s.Window(WindowId::frmHome);
    auto* homeMenus = home->findChild<QMenuBar*>();
    QVERIFY2(homeMenus->sizeHint().width() <= home->width(), qPrintable(QString::number(homeMenus->sizeHint().width())));
    s.StartGame();
    QCOMPARE(s.Loaded(), QStringLiteral("Q"));
    QWidget* quiz = s.Window(WindowId::frmCapitals);
    auto* quizMenus = quiz->findChild<QMenuBar*>();
    QVERIFY2(quizMenus->sizeHint().width() <= quiz->width(), qPrintable(QString::number(quizMenus->sizeHint().width())));

    auto* question = qobject_cast<QLabel*>(s.Control(WindowId::frmCapitals, "lblQuestion"));
    const double words = QFontMetricsF(question->font()).horizontalAdvance(question->text().trimmed());
    QVERIFY2(words <= question->contentsRect().width(),
             qPrintable(QStringLiteral("\"%1\": %2 in %3").arg(question->text()).arg(words).arg(question->width())));
    for (const char* name : {"cmdHome", "cmdNext"}) {
        QPushButton* button = Button(s, name);
        // The room the style leaves the text inside the button's frame and margins.
        QStyleOptionButton option;
        option.initFrom(button);
        const int room = button->style()->subElementRect(QStyle::SE_PushButtonContents, &option, button).width();
        const double text = QFontMetricsF(button->font()).horizontalAdvance(button->text());
        QVERIFY2(text <= room, qPrintable(QStringLiteral("%1 \"%2\": %3 in %4")
                                              .arg(QLatin1String(name), button->text()).arg(text).arg(room)));
    }
    // A panel draws its city from the left of its contents, clipped to them: its ink stays
    // inside, whatever the last letter's advance.
    QLabel* panel = s.Panel(0);
    const QFontMetricsF cities(panel->font());
    const int room = panel->contentsRect().width();
    for (quiz::Row row = 0; row < quiz::QuestionBank::RowCount; ++row)
        for (int k = 0; k < quiz::QuestionBank::AnswerCount; ++k) {
            const QString city = language::City(row, k);
            const QRectF ink = cities.tightBoundingRect(city);
            QVERIFY2(ink.left() >= -panel->contentsMargins().left() && ink.right() <= room,
                     qPrintable(QStringLiteral("%1: ink %2 to %3 in %4").arg(city).arg(ink.left()).arg(ink.right()).arg(room)));
        }
}

// Back to front: the map, the panels, the question, the sleigh, the country; the buttons
// above everything. Qt draws siblings in the order of this list.
void QuizScreenTest::stacking() {
    Screens s;
    s.StartGame();
    QWidget* client = s.Control(WindowId::frmCapitals, "lblQues")->parentWidget();
    QStringList order;
    for (QObject* child : client->children())
        if (child->isWidgetType()) order << child->objectName();
    const auto at = [&](const char* name) { return order.indexOf(QString::fromLatin1(name)); };
    const QByteArray seen = order.join(u' ').toLatin1();
    for (const char* panel : {"lblAns(0)", "lblAns(1)", "lblAns(2)", "lblAns(3)"})
        QVERIFY2(at(panel) >= 0 && at(panel) < at("lblQuestion"), seen.constData());
    QVERIFY2(at("lblQuestion") < at("imgBus"), seen.constData());
    QVERIFY2(at("imgBus") < at("lblQues"), seen.constData());
    QVERIFY2(at("lblQues") < at("cmdHome") && at("lblQues") < at("cmdNext"), seen.constData());
    QCOMPARE(order.size(), 9);  // four panels, two labels, the sleigh, two buttons

    // The design table is written in that order.
    QStringList designed;
    for (const ::screens::ControlDesign& control : ::screens::frmCapitals::Controls())
        designed << ::screens::ControlName(control);
    QCOMPARE(order, designed);
}

void QuizScreenTest::sounds_data() {
    QTest::addColumn<QByteArray>("script");  // in the play notation
    QTest::addColumn<int>("cues");
    QTest::addColumn<bool>("onEnabled");
    QTest::addColumn<bool>("offEnabled");

    QTest::newRow("a right answer rings once") << QByteArray("R") << 1 << false << true;
    QTest::newRow("a wrong answer rings nothing") << QByteArray("W") << 0 << false << true;
    QTest::newRow("every right answer rings once") << QByteArray("RNWNRNR") << 3 << false << true;
    QTest::newRow("Off: a right answer rings nothing") << QByteArray("OR") << 0 << true << false;
    QTest::newRow("Off after an answer silences the next") << QByteArray("RONR") << 1 << true << false;
    QTest::newRow("Off then On is the loading state again") << QByteArray("OSR") << 1 << false << true;
    QTest::newRow("a new game starts with sounds on") << QByteArray("OHR") << 1 << false << true;
}

void QuizScreenTest::sounds() {
    QFETCH(QByteArray, script);
    QFETCH(int, cues);
    QFETCH(bool, onEnabled);
    QFETCH(bool, offEnabled);

    Screens s;
    s.StartGame();
    s.Play(script.toStdString());

    QCOMPARE(s.Loaded(), QStringLiteral("Q"));
    QCOMPARE(int(s.Cues().size()), cues);
    for (const Cue& cue : s.Cues()) QCOMPARE(cue.path, kBells);
    QCOMPARE(s.Action(WindowId::frmCapitals, "mnuSoundsOn")->isEnabled(), onEnabled);
    QCOMPARE(s.Action(WindowId::frmCapitals, "mnuSoundsOff")->isEnabled(), offEnabled);
}

QTEST_MAIN(QuizScreenTest)
#include "quiz_screen_test.moc"
