/*
 * Keeps for each of the 16 channels the index of the song event that holds its volume, with 0 or
 * less meaning none. It also converts between a knob's position in twips and a volume of 0 to 127.
 * Setting a volume edits or inserts a controller-7 event inside an undo step and sends it at once.
 * FollowUndo re-links the indexes after the song's list changes.
 */
#include "core/playback/mixer.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "core/playback/midi_out.h"
#include "core/songstore/song.h"

namespace corvane {

int Mixer::ChannelVolume(const Song& song, int channel) const {
    const int32_t event = channelVolumeEvent[static_cast<size_t>(channel)];
    // The volume is the event's second data byte.
    return event > 0 ? song[event].data2 : kDefaultVolume;
}

double Mixer::KnobLeftForValue(int value) {
    // Value 0 puts the knob's left at 2257.5, and value 127 puts it at 4072.5, so its centre runs
    // from 2400 to 4215.
    return kTrackLeft - kKnobWidth / 2.0 + value * static_cast<double>(kTrackWidth) / 127;
}

double Mixer::ClampKnobLeft(double left) {
    const double half = kKnobWidth / 2.0;
    // The bounds keep the knob's centre between the track's two ends.
    return std::clamp(std::round(left), kTrackLeft - half, kTrackLeft + kTrackWidth - half);
}

int Mixer::ValueOfKnob(double left) {
    // Whole-number division of the rounded offset, as the slider always has.
    const long offset = std::lround(std::nearbyint(left - kTrackLeft + kKnobWidth / 2.0));
    // For example, left 2957.5 gives offset 700, and 700 / 14 = 50. The track's end gives 1815 /
    // 14 = 129, which is clamped to 127.
    return static_cast<int>(std::clamp(offset / 14, 0L, 127L));
}

void Mixer::SetChannelVolume(Song& song, MidiOut& out, int channel, int value) {
    int32_t& event = channelVolumeEvent[static_cast<size_t>(channel)];
    // One drag of a slider is one step: its moves share a key that the next drag does not.
    EditStep step(song, "volume", "volume " + std::to_string(channel) + " " + std::to_string(drag_));
    if (event <= 0) {
        // A channel without a volume event gets a new one. Its index is kept so that later moves
        // of the same slider edit it instead.
        event = song.InsertEvent(SONG_LIST, SONG_LIST, 0, 176 + channel, 7, value, {}, 0);
    } else {
        song[event].data2 = static_cast<int16_t>(value);
    }
    out.MidiOut_Controller(channel, 7, value);
}

void Mixer::FollowUndo(const Song& song) {
    std::array<bool, 16> inSong{};
    for (size_t channel = 0; channel < 16; ++channel) {
        // Each live index is remembered, so one that an undo cleared can be restored when a redo
        // brings the event back.
        if (channelVolumeEvent[channel] > 0) knownVolumeEvent_[channel] = channelVolumeEvent[channel];
    }
    for (int32_t i = song[SONG_LIST].next; i != 0; i = song[i].next) {
        const MidiEvent& e = song[i];
        if (e.status < 176 || e.status > 191 || e.data1 != 7) continue;
        const size_t channel = static_cast<size_t>(e.status - 176);
        // A channel keeps its index only while that index is still a controller-7 event of the
        // same channel in the list. For example, if an undo removes event 42 of channel 3, the
        // channel gets 0, and after a redo it gets 42 again.
        if (knownVolumeEvent_[channel] == i) inSong[channel] = true;
    }
    for (size_t channel = 0; channel < 16; ++channel) {
        channelVolumeEvent[channel] = inSong[channel] ? knownVolumeEvent_[channel] : 0;
    }
}

void Mixer::SendChannelVolumes(const Song& song, MidiOut& out) const {
    for (int channel = 0; channel < 16; ++channel) {
        const int32_t event = channelVolumeEvent[static_cast<size_t>(channel)];
        // Only channels that have a volume event are sent.
        if (event > 0) out.MidiOut_ShortMsg(static_cast<uint32_t>(176 + channel + 7 * 256 + song[event].data2 * 65536));
    }
}

}  // namespace corvane
