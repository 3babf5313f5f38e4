#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace corvane {

// Lyric text files: text in the song's encoding whose lines the editor keeps ending CR LF.

// A text file larger than this is no lyrics, and is refused rather than read.
constexpr uint64_t kMaxTextFileBytes = 16 * 1024 * 1024;

// Reads a regular file as the editor shows it: each line (ended by CR, CR LF or LF) followed by
// CR LF. False with the message in `error` when it cannot be read.
bool ReadLyricsTextFile(const std::string& path, std::string_view encoding, std::u16string& editorText,
                        std::string& error);

// Writes the editor text unchanged as the whole file, replacing an existing one only once the
// new one is complete. A character the file cannot hold is named in `error` and nothing is
// written.
bool WriteLyricsTextFile(const std::string& path, std::string_view encoding, const std::u16string& editorText,
                         std::string& error);

}  // namespace corvane
