#pragma once

#include <QDialog>
#include <QFrame>
#include <QLabel>
#include <QPixmap>
#include <QPushButton>
#include <array>
#include <vector>

namespace corvane {

class Prompts;
struct Settings;

// The "Wallpaper" window: the toolbox picture chosen from 13 samples and previewed as tiles
// over the whole window, and the karaoke page's colour set by dragging its three values.
class frmWallPaper : public QDialog {
    Q_OBJECT
public:
    enum Colour { kNone = -1, kRed = 0, kGreen = 1, kBlue = 2 };

    frmWallPaper(QWidget* parent, Settings& settings, Prompts& prompts);

    // True after OK when the user chose to restart the program at once.
    bool restartChosen() const { return restartChosen_; }

    // Tiles the window with the selected picture and paints the panel in the current colour.
    void PaintScreen();
    void BG_Click(int index);

    std::vector<QWidget*> BG;  // the samples, by picture number
    QFrame* PlainColor;
    QLabel* lblRed;
    QLabel* lblGreen;
    QLabel* lblBlue;
    QPushButton* btnOK;
    QPushButton* btnCancel;

protected:
    void paintEvent(QPaintEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QLabel* BoxOf(int colour) const;
    void lblColour_MouseDown(int colour, int y);
    void lblColour_MouseMove(int colour, int y);
    void lblColour_MouseUp();
    void ShowPanelColour();
    void btnOK_Click();

    Settings& settings_;
    Prompts& prompts_;
    int selectedPicture_;
    std::array<int, 3> values_{};
    int dragColour_ = kNone;
    int dragValue_ = 0;  // the dragged value and the mouse height (twips) at the press
    int dragY_ = 0;
    QPixmap preview_;  // the picture tiled over the window
    bool restartChosen_ = false;
};

}  // namespace corvane
