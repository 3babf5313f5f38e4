/*
 * Dialog for choosing the wallpaper picture number and three colour values. The chosen picture is
 * kept in selectedPicture_ and paintEvent tiles it across the dialog's background, behind 13
 * clickable samples. The values in values_ change by vertical drags on three boxes, which
 * eventFilter sends to the lblColour_Mouse* handlers. Settings are written only by OK, which also
 * asks about a restart and keeps the answer for restartChosen; Cancel rejects without writing.
 */
#include "ui/wallpaper/frm_wallpaper.h"

#include <QApplication>
#include <QMouseEvent>
#include <QPainter>
#include <QScreen>
#include <algorithm>
#include <functional>
#include <utility>

#include "core/common/prompts.h"
#include "core/common/settings.h"
#include "ui/common/background.h"
#include "ui/common/tiling.h"
#include "ui/common/twips.h"
#include "ui/wallpaper/wallpaper_pictures.h"

namespace corvane {

namespace {

// A clickable sample of one wallpaper picture, showing it from its corner as far as it fits.
class WallpaperSample : public QWidget {
public:
    // The picture is loaded once, when the sample is made.
    WallpaperSample(int index, QWidget* parent, std::function<void(int)> clicked)
        : QWidget(parent), index_(index), picture_(WallpaperPicture(index)), clicked_(std::move(clicked)) {
        setObjectName("BG");
        setToolTip("Click here to select this wallpaper.");
        setCursor(Qt::PointingHandCursor);
    }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        painter.drawTiledPixmap(rect(), picture_);
    }
    void mouseReleaseEvent(QMouseEvent* event) override {
        // Fires only when the left button is released inside the sample, so dragging off it before
        // release selects nothing.
        if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint())) clicked_(index_);
    }

private:
    int index_;
    QPixmap picture_;
    std::function<void(int)> clicked_;
};

// Uses the widget's screen, then the primary screen, and finally the widget's own size if neither
// exists.
QSize ScreenSize(const QWidget* w) {
    const QScreen* screen = w->screen() != nullptr ? w->screen() : QApplication::primaryScreen();
    return screen != nullptr ? screen->geometry().size() : w->size();
}

}  // namespace

frmWallPaper::frmWallPaper(QWidget* parent, Settings& settings, Prompts& prompts)
    : QDialog(parent), settings_(settings), prompts_(prompts), selectedPicture_(settings.wallpaperIndex) {
    setObjectName("frmWallPaper");
    setWindowTitle("Wallpaper");
    setWindowFlags(Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                   Qt::WindowCloseButtonHint);
    setFixedSize(ToPixels(this, 10980), ToPixels(this, 2760));
    SetBackground(this, QColor(224, 224, 224));

    auto* caption = new QLabel("Toolbox background", this);
    caption->setObjectName("lblToolbox");
    PlaceTwips(caption, 120, 870, 4000, 285);

    // Nine square samples in the top row, three wide ones and a wider one below.
    for (int n = 0; n < kWallpaperCount; ++n) {
        auto* sample = new WallpaperSample(n, this, [this](int index) { BG_Click(index); });
        // Samples 0..8 sit at x = 840n in the top row, and 9..11 at 1680 * (n - 9) in the lower
        // row (n = 10 gives 1680). Every higher number, which here is only 12, goes to x = 5040.
        if (n <= 8) {
            PlaceTwips(sample, 840 * n, 1200, 855, 855);
        } else if (n <= 11) {
            PlaceTwips(sample, 1680 * (n - 9), 2040, 1695, 735);
        } else {
            PlaceTwips(sample, 5040, 2040, 2535, 735);
        }
        BG.push_back(sample);
    }

    PlainColor = new QFrame(this);
    PlainColor->setObjectName("PlainColor");
    PlainColor->setFrameShape(QFrame::Panel);
    PlainColor->setFrameShadow(QFrame::Raised);
    // Panel on the right whose background shows the chosen colour.
    PlaceTwips(PlainColor, 7560, 0, 3495, 2775);
    auto* pageCaption = new QLabel("Karoake display background", PlainColor);
    pageCaption->setObjectName("lblPlainColor");
    PlaceTwips(pageCaption, 240, 300, 3000, 285);

    // Stored values are clamped to 0..255 before they are shown or edited.
    values_ = {std::clamp(settings.backgroundRed, 0, 255), std::clamp(settings.backgroundGreen, 0, 255),
               std::clamp(settings.backgroundBlue, 0, 255)};
    const char* const names[] = {"lblRed", "lblGreen", "lblBlue"};
    const QColor boxColours[] = {QColor(255, 0, 0), QColor(0, 255, 0), QColor(0, 255, 255)};
    // Pointers to the members, so the loop can fill lblRed, lblGreen and lblBlue.
    QLabel** const boxes[] = {&lblRed, &lblGreen, &lblBlue};
    // Relies on kRed..kBlue being 0..2, since they index the arrays above.
    for (int c = kRed; c <= kBlue; ++c) {
        QLabel* box = new QLabel(QString::number(values_[static_cast<size_t>(c)]), PlainColor);
        box->setObjectName(names[c]);
        box->setAlignment(Qt::AlignCenter);
        box->setFrameShape(QFrame::Panel);
        box->setFrameShadow(QFrame::Sunken);
        box->setToolTip("Drag the values up and down with the mouse to adjust the colors.");
        box->setCursor(Qt::SizeVerCursor);
        SetBackground(box, boxColours[c]);
        box->installEventFilter(this);
        // Boxes are 1050 twips apart: c = 2 sits at 240 + 2100 = 2340.
        PlaceTwips(box, 240 + 1050 * c, 780, 855, 450);
        *boxes[c] = box;
    }

    btnOK = new QPushButton("OK", PlainColor);
    btnOK->setObjectName("btnOK");
    btnOK->setDefault(true);
    PlaceTwips(btnOK, 240, 1560, 1335, 420);
    btnCancel = new QPushButton("Cancel", PlainColor);
    btnCancel->setObjectName("btnCancel");
    PlaceTwips(btnCancel, 1755, 1560, 1335, 420);
    connect(btnOK, &QPushButton::clicked, this, [this] { btnOK_Click(); });
    connect(btnCancel, &QPushButton::clicked, this, [this] { reject(); });

    // Centred on the whole screen, not on the parent.
    const QRect screen(QPoint(0, 0), ScreenSize(this));
    move(screen.center() - rect().center());
    PaintScreen();
}

void frmWallPaper::PaintScreen() {
    // Reloaded on each selection; update() then repaints the tiles.
    preview_ = WallpaperPicture(selectedPicture_);
    update();
    ShowPanelColour();
}

void frmWallPaper::paintEvent(QPaintEvent* event) {
    QDialog::paintEvent(event);
    if (preview_.isNull()) return;
    QPainter painter(this);
    const QSize screen = ScreenSize(this);
    // Tiles over the screen's size rather than the dialog's, and drawing is clipped to the dialog.
    PaintTiles(painter, preview_, screen.width(), screen.height());
}

// The panel colour changes only here: when a picture is chosen and when a drag ends, not during
// the drag.
void frmWallPaper::ShowPanelColour() { SetBackground(PlainColor, QColor(values_[0], values_[1], values_[2])); }

void frmWallPaper::BG_Click(int index) {
    selectedPicture_ = index;
    PaintScreen();
}

// Gives the box for kRed..kBlue, and null for any other number.
QLabel* frmWallPaper::BoxOf(int colour) const {
    QLabel* const boxes[] = {lblRed, lblGreen, lblBlue};
    return colour >= kRed && colour <= kBlue ? boxes[colour] : nullptr;
}

void frmWallPaper::lblColour_MouseDown(int colour, int y) {
    // Starts a drag: the box, its value at the press and the press height in twips.
    dragColour_ = colour;
    dragValue_ = values_[static_cast<size_t>(colour)];
    dragY_ = y;
}

void frmWallPaper::lblColour_MouseMove(int colour, int y) {
    // Moves for another box are ignored, and so is every move while no drag is active (kNone).
    if (colour != dragColour_) return;
    // 30 twips up raise the value by one; the remainder of a step counts for nothing.
    const int value = std::clamp(dragValue_ + (dragY_ - y) / 30, 0, 255);
    values_[static_cast<size_t>(colour)] = value;
    BoxOf(colour)->setText(QString::number(value));
}

void frmWallPaper::lblColour_MouseUp() {
    if (dragColour_ == kNone) return;
    dragColour_ = kNone;
    // The panel is repainted only for a release that ends a drag.
    ShowPanelColour();
}

bool frmWallPaper::eventFilter(QObject* watched, QEvent* event) {
    for (int c = kRed; c <= kBlue; ++c) {
        if (watched != BoxOf(c)) continue;
        const QEvent::Type type = event->type();
        // Other events on a box leave the loop and go to the base filter.
        if (type != QEvent::MouseButtonPress && type != QEvent::MouseMove && type != QEvent::MouseButtonRelease) break;
        const auto* mouse = static_cast<QMouseEvent*>(event);
        // Height inside the box; the box does not move, so differences are pure pointer movement.
        const int y = ToTwips(this, mouse->position().toPoint().y());
        if (type == QEvent::MouseButtonPress) lblColour_MouseDown(c, y);
        // Moves count only while a button is held.
        if (type == QEvent::MouseMove && mouse->buttons() != Qt::NoButton) lblColour_MouseMove(c, y);
        if (type == QEvent::MouseButtonRelease) lblColour_MouseUp();
        // Mouse events on the boxes are consumed here.
        return true;
    }
    return QDialog::eventFilter(watched, event);
}

void frmWallPaper::btnOK_Click() {
    settings_.wallpaperIndex = selectedPicture_;
    settings_.backgroundRed = values_[0];
    settings_.backgroundGreen = values_[1];
    settings_.backgroundBlue = values_[2];
    // Settings are written before the question, and the dialog is accepted whatever the answer.
    restartChosen_ = prompts_.YesNo("Restart program to effectuate changed wallpaper?");
    accept();
}

}  // namespace corvane
