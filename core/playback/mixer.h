#pragma once

#include <array>
#include <cstdint>

namespace corvane {

class MidiOut;
class Song;

// The channel volume mixer: for each channel the volume event (controller 7) its slider shows
// and edits, and the arithmetic of the slider's knob, in twips.
class Mixer {
public:
    static constexpr int kTrackLeft = 2400;
    static constexpr int kTrackWidth = 1815;
    static constexpr int kKnobWidth = 285;
    static constexpr int kDefaultVolume = 100;

    std::array<int32_t, 16> channelVolumeEvent{};

    // Forgets the volume events of a song that is gone.
    void Clear() {
        channelVolumeEvent.fill(0);
        knownVolumeEvent_.fill(0);
    }
    // After an undo or a redo: a channel keeps its volume event while the event is in the song,
    // and has it again when a redo brings it back.
    void FollowUndo(const Song& song);
    // The volume a channel's slider shows: its volume event's value, or 100 without one.
    int ChannelVolume(const Song& song, int channel) const;
    // Where the knob of a volume stands: its centre value/127 of the way along the track.
    static double KnobLeftForValue(int value);
    // Keeps a dragged knob's centre on the track.
    static double ClampKnobLeft(double left);
    // The volume of a dragged knob: its centre's offset on the track in twips divided by 14.
    static int ValueOfKnob(double left);
    // A slider is pressed: the moves until the next press are one drag, one undo step.
    void BeginDrag() { ++drag_; }
    // Sets a channel's volume from its slider: in the song (a new event at its very start for a
    // channel without one) and at once on the output.
    void SetChannelVolume(Song& song, MidiOut& out, int channel, int value);
    // Sends every channel's volume event again.
    void SendChannelVolumes(const Song& song, MidiOut& out) const;

private:
    std::array<int32_t, 16> knownVolumeEvent_{};
    uint32_t drag_ = 0;
};

}  // namespace corvane
