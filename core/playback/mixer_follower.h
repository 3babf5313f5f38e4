#pragma once

#include <functional>
#include <string>

#include "core/playback/patch_names.h"
#include "core/playback/player.h"

namespace corvane {

class Mixer;
class Song;

// The mixer's display while a song plays and after: each volume event played moves its
// channel's knob, each program change names the channel's instrument, and at a stop the
// display returns to the state at the start bar.
class MixerFollower : public PlayerListener {
public:
    MixerFollower(const Song& song, Mixer& mixer, const PatchNames& patchNames)
        : song_(song), mixer_(mixer), patchNames_(patchNames) {}

    // What the mixer's window shows; each may be left empty.
    std::function<void(int)> showChannelVolume;                 // place a channel's knob
    std::function<void(int, const std::string&)> setVoiceName;  // a channel's instrument name

    void EventSent(const Player&, int32_t event) override { PlayingCtrlsUpdate(event); }
    void Stopped(const Player& player) override { FillScreen(player.StartBar()); }

    // Brings the display to the state at the start bar (the "start from" text).
    void FillScreen(const std::string& startBar);
    // Updates the display for an event just played.
    void PlayingCtrlsUpdate(int32_t event);

private:
    const Song& song_;
    Mixer& mixer_;
    const PatchNames& patchNames_;
};

}  // namespace corvane
