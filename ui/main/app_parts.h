#pragma once

#include "core/common/settings.h"
#include "core/page/page_layout.h"
#include "core/playback/midi_out.h"
#include "core/playback/mixer.h"
#include "core/playback/mixer_follower.h"
#include "core/playback/page_follower.h"
#include "core/playback/patch_names.h"
#include "core/playback/player.h"
#include "core/songstore/song.h"

namespace corvane {

class Clock;
class MidiDeviceLayer;
class Prompts;

// Everything the program works on, made once and handed to the windows: the song and its
// page, the settings, the output, the player and what follows it on the page and the mixer.
struct AppParts {
    AppParts(MidiDeviceLayer& devices, Prompts& shownPrompts, Clock& programClock)
        : prompts(shownPrompts), clock(programClock), midiOut(devices, shownPrompts), player(song, midiOut, programClock),
          pageFollower(song, page, programClock), mixerFollower(song, mixer, patchNames) {
        // At a stop the page is put back before the mixer shows the start bar again.
        player.AddListener(pageFollower);
        player.AddListener(mixerFollower);
    }
    AppParts(const AppParts&) = delete;
    AppParts& operator=(const AppParts&) = delete;

    Prompts& prompts;
    Clock& clock;  // the player's clock, which also times the autosave
    Song song;
    Page page;
    Settings settings;
    PatchNames patchNames;
    MidiOut midiOut;
    Mixer mixer;
    Player player;
    PageFollower pageFollower;
    MixerFollower mixerFollower;
};

}  // namespace corvane
