#pragma once

#include <string>

#include "core/common/progress.h"

namespace corvane {

class Song;

struct RenderOptions {
    bool halfSpeed = false;
    int keyShift = 0;          // semitones, as the karaoke window's key box
    int tempoPercent = 100;    // as the karaoke window's tempo box
    std::string startBar;      // as typed in the "start from" box; empty for the beginning
    double tailSeconds = 1.5;  // sound after the last event: the release and the reverberation
    int sampleRate = 44100;
    double maxSeconds = 6 * 3600;  // a WAV file holds a little under 7 hours of this sound
    // Hears the share of the sound rendered now and then; answering false stops the rendering,
    // which then leaves no file and returns false with kRenderCancelled as the error.
    Progress progress;
};

inline constexpr const char* kRenderCancelled = "The rendering was cancelled.";

// Plays the song through the built-in synthesizer into a 16-bit stereo WAV file, with the
// player's timing (tempo changes, start bar, half speed, key and tempo), as fast as the machine renders.
// Returns false with the reason in `error`.
bool RenderSongToWav(Song& song, const RenderOptions& options, const std::string& path, std::string& error);

}  // namespace corvane
