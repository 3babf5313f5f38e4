#pragma once

#include "core/common/settings.h"
#include "core/page/page_layout.h"
#include "core/playback/midi_out.h"
#include "core/playback/mixer.h"
#include "core/playback/patch_names.h"
#include "core/playback/player.h"
#include "core/songstore/song.h"

namespace corvane {

class Clock;
class MidiDeviceLayer;
class Prompts;

// Everything the program works on, made once and handed to the windows: the song and its
// page, the settings, the output and the player.
struct AppParts {
    AppParts(MidiDeviceLayer& devices, Prompts& shownPrompts, Clock& programClock)
        : prompts(shownPrompts), clock(programClock), midiOut(devices, shownPrompts),
          player(song, page, midiOut, mixer, programClock, patchNames) {}

    Prompts& prompts;
    Clock& clock;  // the player's clock, which also times the autosave
    Song song;
    Page page;
    Settings settings;
    PatchNames patchNames;
    MidiOut midiOut;
    Mixer mixer;
    Player player;
};

}  // namespace corvane
