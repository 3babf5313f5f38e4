#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace corvane {

class Prompts;
class Song;

// The data of one track chunk of the song (everything after the chunk length): time signature
// and first tempo on track 1, the track name, the track's events in song order, end of track.
// A tempo event of 0 per minute is set to 120 in the song on the way.
std::vector<uint8_t> BuildTrack(Song& song, int32_t track, const std::string& trackName);

// The whole Standard MIDI File of the song, as WriteSongFile writes it. Throws
// std::runtime_error with the user's message when a track cannot be built.
std::vector<uint8_t> BuildSongFile(Song& song);

// What went wrong in a save, as the user reads it; empty `message` when the song was saved.
struct SaveProblem {
    std::string message;
    bool critical = false;  // the system failed (rather than refusing a read-only or odd file)
    explicit operator bool() const { return !message.empty(); }
};

// Writes the song to MidiFile, replacing a file there only once the new one has been written
// completely beside it, so a failed save leaves the old file as it was. Asks nothing.
SaveProblem SaveSongFile(Song& song);

// Saves the song to MidiFile as File > Save does: an existing file is only replaced after the
// question was answered OK, and every problem is shown; true when the file was saved.
bool WriteSongFile(Song& song, Prompts& prompts);

}  // namespace corvane
