#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

namespace corvane {

class Prompts;
class Song;

// Reads the Standard MIDI File at `path` into the song list, merging its tracks in time order,
// then pairs the notes, settles the lyric code and lays the page out again. The caller has set
// MidiFile. Returns false, with a message unless the file does not exist, when the file is
// missing, cannot be opened or is not a metrical format 0 or 1 file. A file that ends before
// its data does keeps every complete event, reports that it is damaged and returns true.
bool ReadSongFile(Song& song, const std::string& path, Prompts& prompts);

// The same for a file's bytes held in memory; `name` stands for the file in messages.
bool ReadSongBytes(Song& song, const std::string& name, const uint8_t* data, size_t size, Prompts& prompts);

}  // namespace corvane
