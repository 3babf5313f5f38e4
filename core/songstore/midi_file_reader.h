#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "core/common/progress.h"

namespace corvane {

class Prompts;
class Song;

// Reads the Standard MIDI File at `path` into the song list, merging its tracks in time order,
// then pairs the notes, settles the lyric code and lays the page out again. The caller has set
// MidiFile. A name is looked up as FoundFilePath does. Returns false, with a message unless
// the file does not exist, when the file is missing, is not a regular file, cannot be opened,
// could take more memory than is available or is not a metrical format 0 or 1 file. A file that ends before
// its data does keeps every complete event, reports that it is damaged and returns true.
// `progress` hears the share of the file read now and then; when it answers false the reading
// stops and returns false with an empty song and no message.
// The same, saying nothing itself: what a user should be told (why the file was refused, or that
// it is damaged) is added to `told`, for the caller to show.
bool ReadSongFile(Song& song, const std::string& path, std::vector<std::string>& told, const Progress& progress = {});
// The same, showing what it has to tell through `prompts`.
bool ReadSongFile(Song& song, const std::string& path, Prompts& prompts, const Progress& progress = {});

// The file a name stands for, as the file lookup finds it (trimmed, the first match of a
// pattern), joined to the name's folder; empty when there is none.
std::string FoundFilePath(const std::string& name);

// The most memory a song file of `fileSize` bytes can take once loaded; a file whose worst case
// exceeds the memory available is refused before it is read.
uint64_t WorstCaseLoadBytes(uint64_t fileSize);

// The same for a file's bytes held in memory; `name` stands for the file in messages.
bool ReadSongBytes(Song& song, const std::string& name, const uint8_t* data, size_t size, Prompts& prompts);

}  // namespace corvane
