#pragma once

#include "display/page_layout.h"
#include "playback/midi_out.h"
#include "playback/mixer.h"
#include "playback/player.h"
#include "shell/patch_names.h"
#include "shell/settings.h"
#include "songstore/song.h"

namespace corvane {

class Clock;
class MidiDeviceLayer;
class Prompts;

// Everything the program works on, made once and handed to the windows: the song and its
// page, the settings, the output and the player.
struct AppParts {
    AppParts(MidiDeviceLayer& devices, Prompts& prompts, Clock& clock)
        : prompts(prompts), midiOut(devices, prompts), player(song, page, midiOut, mixer, clock, patchNames) {}

    Prompts& prompts;
    Song song;
    Page page;
    Settings settings;
    PatchNames patchNames;
    MidiOut midiOut;
    Mixer mixer;
    Player player;
};

}  // namespace corvane
