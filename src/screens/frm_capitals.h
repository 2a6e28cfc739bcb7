#pragma once

#include "app/services.h"
#include "quiz/rule_of_play.h"
#include "screens/form_window.h"
#include "screens/frm_capitals_speech.h"

#include <array>
#include <memory>
#include <span>

class QAction;
class QLabel;
class QPushButton;

namespace screens {

class AnswerPanel;
class SleighPicture;

enum class ControlKind { AnswerPanel, Label, WrappingLabel, Sleigh, Button };

struct TwipsRectangle {
    double left, top, width, height;
};

struct ControlFont {
    double points = 0;  // none: the window's font
    bool bold = false;
};

struct ControlColours {
    bool coloured = false;  // none: the desktop's
    std::uint32_t text = 0, back = 0;
};

// One control of the quiz screen as designed.
struct ControlDesign {
    const char* name;
    int index;  // in its control array, or -1
    ControlKind kind;
    const char* text;  // its caption (in the context "QuizScreen"), or a Picture's resource
    TwipsRectangle rectangle;
    ControlFont font;
    ControlColours colours;
    int tabIndex;  // -1: takes no keyboard focus
    bool visible;
    bool enabled;
};

// Its text as shown: a caption in the child's language.
QString ControlText(const ControlDesign& design);

// The country label's text for a row: the country in the form the question needs.
QString CountryText(quiz::Row row);

// Its object name: lblAns(2) for the third of the lblAns array.
QString ControlName(const ControlDesign& design);

// The quiz screen: one game lives exactly as long as one instance of this window.
class frmCapitals : public FormWindow {
public:
    static constexpr app::WindowId kId = app::WindowId::frmCapitals;
    // Builds the screen, hidden and with no question yet: the registry builds it while the
    // title screen waits, and loads it as it opens.
    frmCapitals(app::WindowRegistry& registry, const app::Services& services);
    // The load handler: the first question, as the screen opens.
    void Load();

    // Does ahead what the first opening would otherwise spend before its first paint:
    // loading the fonts and rasterising the glyphs of every text the screen can show. Shows
    // and plays nothing. The registry runs it once (screens/windows.h).
    static void PrepareFirstOpening();

    std::int16_t QuesNum() const { return QuesNum_; }
    // The controls as designed, back to front.
    static std::span<const ControlDesign> Controls();

protected:
    void keyPressEvent(QKeyEvent* event) override;

private:
    void BuildControls();
    QWidget* MakeControl(const ControlDesign& design);
    void BuildMenus();

    void Form_Load();
    void cmdHome_Click();
    void cmdNext_Click();
    void lblAns_Click(std::int16_t Index);
    void mnuFileExit_Click();
    void mnuSoundsOn_Click();
    void mnuSoundsOff_Click();
    void mnuInfoAbout_Click();

    void NewQuestion();
    void Apply(const quiz::Effects& effects);
    void FitCountryLabel();

    app::Services services_;
    quiz::RuleOfPlay game_;
    std::int16_t QuesNum_ = 0;

    QPushButton* cmdNext_ = nullptr;
    QLabel* lblQues_ = nullptr;
    std::array<AnswerPanel*, quiz::QuestionBank::AnswerCount> lblAns_{};
    SleighPicture* imgBus_ = nullptr;
    QAction* mnuSoundsOn_ = nullptr;
    QAction* mnuSoundsOff_ = nullptr;
    std::unique_ptr<QuizSpeech> speech_;
};

}  // namespace screens
