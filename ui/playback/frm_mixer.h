#pragma once

#include <QLabel>
#include <QPushButton>
#include <QWidget>
#include <array>

namespace corvane {

class MidiOut;
class Mixer;
class Song;

// The "Mixer" window: one row per channel with the instrument's name and a volume slider.
// It is modeless and stays usable while a song plays.
class frmMixer : public QWidget {
    Q_OBJECT
public:
    frmMixer(Song& song, Mixer& mixer, MidiOut& out, QWidget* mainWindow);

    // Places a channel's knob for the volume it shows.
    void ShowChannelVolume(int channel);
    void SetVoiceName(int channel, const QString& name);

    // The knob's drag, with positions in twips inside the knob.
    void lblVolume_MouseDown(int channel, int x);
    void lblVolume_MouseMove(int channel, int x);
    void lblVolume_MouseUp();

    std::array<QLabel*, 16> lblVoiceName{};
    std::array<QLabel*, 16> lblVolumeSlider{};
    std::array<QLabel*, 16> lblVolume{};
    QPushButton* btnExit;

    // Where a knob stands, in twips.
    double KnobLeft(int channel) const { return knobLeft_[static_cast<size_t>(channel)]; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void MoveKnob(int channel, double left);

    Song& song_;
    Mixer& mixer_;
    MidiOut& out_;
    std::array<double, 16> knobLeft_{};
    bool nVolumeMouseDown = false;
    int nMouseDownIndex = 0;
    int volumeGrabX = 0;
};

}  // namespace corvane
