#pragma once

#include <string>

namespace corvane {

class Song;

struct RenderOptions {
    bool halfSpeed = false;
    std::string startBar;      // as typed in the "start from" box; empty for the beginning
    double tailSeconds = 1.5;  // sound after the last event: the release and the reverberation
    int sampleRate = 44100;
    double maxSeconds = 6 * 3600;  // a WAV file holds a little under 7 hours of this sound
};

// Plays the song through the built-in synthesizer into a 16-bit stereo WAV file, with the
// player's timing (tempo changes, start bar, half speed), as fast as the machine renders.
// Returns false with the reason in `error`.
bool RenderSongToWav(Song& song, const RenderOptions& options, const std::string& path, std::string& error);

}  // namespace corvane
