#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

#include "core/playlist/playlist.h"

namespace corvane {

// A playlist file (.plm): the 15 bytes "CrvnMp playlist", the int16 1, then for each song an
// int16 entry mark 1, the file name and the folder (each an int16 length and its bytes), then
// the int16 0. Numbers are little-endian.
inline constexpr const char* kPlaylistMagic = "CrvnMp playlist";
inline constexpr size_t kPlaylistMagicSize = 15;
// Far more than any list of song names needs; a larger file is refused before it is read.
inline constexpr uint64_t kMaxPlaylistFileBytes = 16u << 20;

inline constexpr const char* kNotAPlaylistMessage = "This is not a Corvane playlist.";

// The file's bytes for a list: only the folders the songs use are written, each with its song.
std::string PlaylistBytes(const Playlist& list);

// Reads a playlist's bytes into `list`. A file without the magic, with a name or folder length
// that is negative or runs past the end, or that ends before its end mark is refused with the
// message in `error` (naming the file as `name`), and `list` is left as it was.
bool ReadPlaylistBytes(const std::string& bytes, const std::string& name, Playlist& list, std::string& error);

enum class PlaylistOpenResult { Loaded, Missing, Refused };

// Loads the playlist file `path` into `list`. Missing: there is no such file, and nothing is
// said or changed. Refused: `error` says why, and `list` is as it was. A loaded list with songs
// has its first song selected; one without has nothing selected.
PlaylistOpenResult PlaylistOpen(const std::string& path, Playlist& list, std::string& error);

// Replaces the file `path` with the list, the safe way; false with the message in `error`.
bool PlaylistSave(const std::string& path, const Playlist& list, std::string& error);

// The folder part of a path, ending in its separator; empty when the path has no folder.
std::string FolderOfPath(const std::string& path);

// The name a playlist is saved under: ".plm" appended when the path holds no "." anywhere.
std::string PlaylistSaveName(const std::string& chosen);

}  // namespace corvane
