#include "core/playback/mixer_follower.h"

#include <cmath>

#include "core/playback/mixer.h"
#include "core/songstore/song.h"

namespace corvane {

void MixerFollower::FillScreen(const std::string& startBar) {
    mixer_.Clear();
    mixer_.channelVolumeEvent = StartVolumeEvents(song_, startBar);
    // The instruments: the last program change of each channel up to the same place.
    const double bar = std::nearbyint(LeadingNumber(startBar));
    const double n = bar >= 2 ? bar - 1 : 1;
    const SongHeader& h = song_.header();
    const double limit = static_cast<double>(h.division) * 4 * h.beatsPerBar * n / h.beatUnit;
    for (int32_t i = song_[SONG_LIST].next; i != 0 && !(song_[i].time > limit); i = song_[i].next) {
        const MidiEvent& e = song_[i];
        const int channel = e.status % 16;
        if (e.status >= 192 && e.status <= 207 && channel != 9 && setVoiceName) {
            setVoiceName(channel, PatchName(patchNames_, e.data1));
        }
    }
    for (int channel = 0; channel < 16; ++channel) {
        if (showChannelVolume) showChannelVolume(channel);
    }
}

void MixerFollower::PlayingCtrlsUpdate(int32_t event) {
    if (event <= 0) return;
    const MidiEvent& e = song_[event];
    const int channel = e.status % 16;
    if (e.status >= 176 && e.status <= 191 && e.data1 == 7) {
        mixer_.channelVolumeEvent[static_cast<size_t>(channel)] = event;
        if (showChannelVolume) showChannelVolume(channel);
    } else if (e.status >= 192 && e.status <= 207 && channel != 9) {
        if (setVoiceName) setVoiceName(channel, PatchName(patchNames_, e.data1));
    }
}

}  // namespace corvane
