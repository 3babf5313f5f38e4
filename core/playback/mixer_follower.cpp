/*
 * Keeps the mixer display in step with playback. Each played volume event becomes its channel's
 * entry in the mixer, and each program change names the channel's instrument from the patch names.
 * At a stop, FillScreen rebuilds everything from the events up to the start bar.
 */
#include "core/playback/mixer_follower.h"

#include "core/playback/mixer.h"
#include "core/songstore/song.h"

namespace corvane {

void MixerFollower::FillScreen(const std::string& startBar) {
    mixer_.Clear();
    // Each channel starts from its first volume event up to the start bar, or 0.
    mixer_.channelVolumeEvent = StartVolumeEvents(song_, startBar);
    // The instruments: the last program change of each channel up to the same place.
    ForEachEventToStartBar(song_, startBar, [this](int32_t i) {
        const MidiEvent& e = song_[i];
        const int channel = e.status % 16;
        // Later program changes overwrite earlier names, so the last one up to the start bar wins.
        // Channel 9 is the percussion channel and gets no name.
        if (e.status >= 192 && e.status <= 207 && channel != 9 && setVoiceName) {
            setVoiceName(channel, PatchName(patchNames_, e.data1));
        }
    });
    for (int channel = 0; channel < 16; ++channel) {
        if (showChannelVolume) showChannelVolume(channel);
    }
}

void MixerFollower::PlayingCtrlsUpdate(int32_t event) {
    if (event <= 0) return;
    const MidiEvent& e = song_[event];
    const int channel = e.status % 16;
    // Status 176 to 191 with controller 7 is a volume change on one of the 16 channels.
    if (e.status >= 176 && e.status <= 191 && e.data1 == 7) {
        mixer_.channelVolumeEvent[static_cast<size_t>(channel)] = event;
        if (showChannelVolume) showChannelVolume(channel);
    } else if (e.status >= 192 && e.status <= 207 && channel != 9) {
        if (setVoiceName) setVoiceName(channel, PatchName(patchNames_, e.data1));
    }
}

}  // namespace corvane
