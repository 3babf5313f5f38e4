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

// Saves the song to MidiFile. An existing file is only replaced after the question was
// answered OK, and only once the new file has been written completely beside it, so a failed
// save leaves the old file as it was. Reports every problem itself; true when the file was saved.
bool WriteSongFile(Song& song, Prompts& prompts);

}  // namespace corvane
