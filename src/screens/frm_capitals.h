#pragma once

#include "form_window.h"
#include "rule_of_play.h"
#include "services.h"

#include <QLabel>

#include <array>

class QAction;
class QPushButton;

namespace screens {

// An answer panel: a label that reports clicks while it is enabled.
class AnswerPanel : public QLabel {
    Q_OBJECT
public:
    using QLabel::QLabel;

signals:
    void clicked();

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
};

// The quiz screen: one game lives exactly as long as one instance of this window.
class frmCapitals : public FormWindow {
public:
    frmCapitals(app::WindowRegistry& registry, const Services& services);

    // Does ahead, once per run, what the first opening would otherwise spend before its first
    // paint: decoding the map, and loading the fonts and rasterising the glyphs of every
    // text the screen can show. Shows and plays nothing.
    static void PrepareFirstOpening();

    std::int16_t QuesNum() const { return QuesNum_; }
    const quiz::RuleOfPlay& Game() const { return game_; }

private:
    void BuildControls();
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

    Services services_;
    quiz::RuleOfPlay game_;
    std::int16_t QuesNum_ = 0;

    QPushButton* cmdNext_ = nullptr;
    QLabel* lblQues_ = nullptr;
    QLabel* lblQuestion_ = nullptr;
    QPushButton* cmdHome_ = nullptr;
    std::array<AnswerPanel*, 4> lblAns_{};
    QLabel* imgBus_ = nullptr;
    QAction* mnuSoundsOn_ = nullptr;
    QAction* mnuSoundsOff_ = nullptr;
};

}  // namespace screens
