/*
 * Builds a tool window with sixteen channel rows, each holding a name label, a boxed track and a
 * grey knob label whose text is the channel's volume. ShowChannelVolume reads a volume from the
 * Mixer, turns it into a left edge in twips with Mixer::KnobLeftForValue and moves the knob there.
 * A drag works the other way: eventFilter passes the knob's mouse events to the lblVolume_Mouse*
 * handlers, which move the knob, convert its new left edge with Mixer::ValueOfKnob and send the
 * value with Mixer::SetChannelVolume. knobLeft_ keeps each knob's exact left edge in twips, and
 * each drag step is added to that stored value rather than to the pixel-rounded position.
 */
#include "ui/playback/frm_mixer.h"

#include <QMouseEvent>

#include "core/playback/mixer.h"
#include "ui/common/background.h"
#include "ui/common/twips.h"

namespace corvane {

namespace {

// Vertical distance in twips between rows: row c sits c * 200 twips below row 0, so row 15's knob
// top is 270 + 3000 = 3270.
constexpr int kRowStep = 200;

}  // namespace

frmMixer::frmMixer(Song& song, Mixer& mixer, MidiOut& out, QWidget* mainWindow)
    : QWidget(mainWindow, Qt::Tool | Qt::CustomizeWindowHint | Qt::WindowTitleHint),
      song_(song), mixer_(mixer), out_(out) {
    setObjectName("frmMixer");
    setWindowTitle("Mixer");
    setFixedSize(ToPixels(this, 4545), ToPixels(this, 4350));
    SetBackground(this, QColor(0xE0, 0xE0, 0xE0));

    const auto place = PlaceTwips;
    auto* panel = new QLabel(this);
    panel->setFrameShape(QFrame::Box);
    place(panel, 120, 120, 4335, 3495);

    // The knob's value in the largest font in which "127" fits inside the knob's border.
    QFont small = font();
    // Inner pixel size of a knob: its width less 4 pixels and the 180-twip height less 2 pixels.
    const int knobWidth = ToPixels(this, Mixer::kKnobWidth) - 4, knobHeight = ToPixels(this, 180) - 2;
    // Tries 12 px down to 5 px and keeps the first size that fits. If none fits, the loop ends
    // with 5 px still set. The height test adds back the 2 pixels, so the full knob height counts.
    for (int pixels = 12; pixels >= 5; --pixels) {
        small.setPixelSize(pixels);
        const QFontMetrics metrics(small);
        if (metrics.horizontalAdvance("127") <= knobWidth && metrics.height() <= knobHeight + 2) break;
    }
    QFont bold = font();
    bold.setBold(true);
    for (int c = 0; c < 16; ++c) {
        const int down = c * kRowStep;
        // Channel 9 is labelled "Drums" from the start and SetVoiceName never overwrites it. Every
        // other row starts blank.
        auto* name = new QLabel(c == 9 ? "Drums" : "", this);
        name->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        name->setFont(bold);
        place(name, 240, 240 + down, 1935, 255);
        auto* track = new QLabel(this);
        track->setFrameShape(QFrame::Box);
        place(track, Mixer::kTrackLeft, 330 + down, Mixer::kTrackWidth, 75);
        auto* knob = new QLabel(this);
        knob->setObjectName(QString("lblVolume%1").arg(c));
        knob->setFrameShape(QFrame::Box);
        knob->setContentsMargins(0, 0, 0, 0);
        knob->setMargin(0);
        knob->setAlignment(Qt::AlignCenter);
        knob->setFont(small);
        knob->setAutoFillBackground(true);
        QPalette kp = knob->palette();
        kp.setColor(QPalette::Window, QColor(0x80, 0x80, 0x80));
        kp.setColor(QPalette::WindowText, Qt::white);
        knob->setPalette(kp);
        knob->setToolTip("Move the sliders to change the volume of each instrument.");
        // Presses, moves and releases on the knob go to eventFilter below.
        knob->installEventFilter(this);
        // Every knob starts at 4080 twips. ShowChannelVolume at the end of the constructor moves
        // it to match the current volume.
        place(knob, 4080, 270 + down, Mixer::kKnobWidth, 180);
        lblVoiceName[static_cast<size_t>(c)] = name;
        lblVolumeSlider[static_cast<size_t>(c)] = track;
        lblVolume[static_cast<size_t>(c)] = knob;
    }
    btnExit = new QPushButton("Exit", this);
    btnExit->setObjectName("btnExit");
    place(btnExit, 1560, 3840, 1215, 375);
    // Exit only hides the window, so its widgets and knob positions survive until it is shown
    // again.
    connect(btnExit, &QPushButton::clicked, this, &QWidget::hide);

    if (mainWindow != nullptr) {
        const QRect main = mainWindow->frameGeometry();
        // Centres over the main window. For example, main left 100 and width 800 with a 300-pixel
        // mixer gives 100 + 400 - 150 = 350.
        move(main.left() + main.width() / 2 - width() / 2, main.top() + main.height() / 2 - height() / 2);
    }
    for (int c = 0; c < 16; ++c) ShowChannelVolume(c);
}

// Stores the exact left edge but moves the widget to the edge truncated to whole twips and then
// converted to pixels. The knob's height is left as it is.
void frmMixer::MoveKnob(int channel, double left) {
    knobLeft_[static_cast<size_t>(channel)] = left;
    QLabel* knob = lblVolume[static_cast<size_t>(channel)];
    knob->move(ToPixels(this, static_cast<int>(left)), knob->y());
}

void frmMixer::ShowChannelVolume(int channel) {
    // Channel numbers outside 0..15 are ignored here; the other per-channel methods index the
    // arrays without a check.
    if (channel < 0 || channel > 15) return;
    const int value = mixer_.ChannelVolume(song_, channel);
    MoveKnob(channel, Mixer::KnobLeftForValue(value));
    lblVolume[static_cast<size_t>(channel)]->setText(QString::number(value));
}

void frmMixer::SetVoiceName(int channel, const QString& name) {
    if (channel == 9) return;  // channel 9 always reads "Drums"
    QLabel* label = lblVoiceName[static_cast<size_t>(channel)];
    // A long name is shortened at its end rather than cut off at its start.
    label->setText(label->fontMetrics().elidedText(name, Qt::ElideRight, label->width()));
    // The tooltip keeps the whole name even when the label shows it shortened.
    label->setToolTip(name);
}

// x is the press position inside the knob, in twips. It is later compared against move positions,
// and the Mixer is told at every press that a drag begins.
void frmMixer::lblVolume_MouseDown(int channel, int x) {
    volumeGrabX = x;
    nVolumeMouseDown = true;
    nMouseDownIndex = channel;
    mixer_.BeginDrag();
}

void frmMixer::lblVolume_MouseMove(int channel, int x) {
    // Moves count only after a press on this same knob and before the release.
    if (!nVolumeMouseDown || channel != nMouseDownIndex) return;
    // New left edge = stored edge + how far the pointer is from where it grabbed the knob. For
    // example, edge 3000, grab 90 and pointer 150 give 3060 before clamping.
    const double left = Mixer::ClampKnobLeft(KnobLeft(channel) + x - volumeGrabX);
    MoveKnob(channel, left);
    const int value = Mixer::ValueOfKnob(left);
    lblVolume[static_cast<size_t>(channel)]->setText(QString::number(value));
    // The volume is sent on every move, not only when the button is released.
    mixer_.SetChannelVolume(song_, out_, channel, value);
}

// Any release ends the drag, whichever knob it lands on.
void frmMixer::lblVolume_MouseUp() { nVolumeMouseDown = false; }

bool frmMixer::eventFilter(QObject* watched, QEvent* event) {
    const QEvent::Type type = event->type();
    // Only the three mouse event types are handled; everything else goes to the base filter.
    if (type != QEvent::MouseButtonPress && type != QEvent::MouseMove && type != QEvent::MouseButtonRelease) {
        return QWidget::eventFilter(watched, event);
    }
    for (int c = 0; c < 16; ++c) {
        if (watched != lblVolume[static_cast<size_t>(c)]) continue;
        // Position relative to the knob, converted from pixels to twips.
        const int x = ToTwips(this, static_cast<int>(static_cast<QMouseEvent*>(event)->position().x()));
        if (type == QEvent::MouseButtonPress) {
            lblVolume_MouseDown(c, x);
        } else if (type == QEvent::MouseMove) {
            lblVolume_MouseMove(c, x);
        } else {
            lblVolume_MouseUp();
        }
        // The knob's mouse events are consumed here, so the label never handles them itself.
        return true;
    }
    return QWidget::eventFilter(watched, event);
}

}  // namespace corvane
