#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace corvane {

// Lyric text files: text in the song's encoding whose lines the editor keeps ending CR LF.

// A text file larger than this is no lyrics, and is refused rather than read.
constexpr uint64_t kMaxTextFileBytes = 16 * 1024 * 1024;

// The encoding a lyric text file is read in: UTF-8 when it begins with the UTF-8 byte-order mark
// or its bytes are valid UTF-8 with some non-ASCII character; the song's encoding for a plain
// ASCII file, and for 8-bit text when `songEncodingKnown` (the song's own text shows it, or the
// user chose it) and it is a code page; else the encoding the file's bytes look like.
std::string TextFileEncoding(std::string_view bytes, std::string_view songEncoding, bool songEncodingKnown);

// Reads a regular file as the editor shows it, in its TextFileEncoding (named in `fileEncoding`)
// and without a byte-order mark: each line (ended by CR, CR LF or LF) followed by CR LF. False
// with the message in `error` when it cannot be read.
bool ReadLyricsTextFile(const std::string& path, std::string_view songEncoding, bool songEncodingKnown,
                        std::u16string& editorText, std::string& fileEncoding, std::string& error);

// Writes the editor text unchanged as the whole file, replacing an existing one only once the
// new one is complete. A character the file cannot hold is named in `error` and nothing is
// written.
bool WriteLyricsTextFile(const std::string& path, std::string_view encoding, const std::u16string& editorText,
                         std::string& error);

}  // namespace corvane
