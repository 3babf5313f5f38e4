#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace corvane {

// Lyric and text event bytes are kept as they are in the file; the windows, extraction, text
// files and tapping decode and encode them in the song's text encoding, named as the Settings menu
// and corvane-cli name it ("UTF-8", "Windows-1252", "Shift-JIS", ...).
inline constexpr std::string_view kDefaultTextEncoding = "Windows-1252";

// Every encoding offered, in menu order.
const std::vector<std::string>& TextEncodingNames();
// The offered name `name` stands for (any case, "-" and "_" alike), or "" when none.
std::string KnownTextEncoding(std::string_view name);

// The encoding of a song's text bytes: UTF-8 when they are valid UTF-8 with some non-ASCII
// character, otherwise the detector's answer when it is one of the offered encodings, otherwise
// Windows-1252.
std::string DetectTextEncoding(std::string_view bytes);

// Bytes as text. A byte the encoding does not define keeps its value as a character, so that
// decoding never fails and an unknown byte shows as what it was.
std::string DecodeToUtf8(std::string_view bytes, std::string_view encoding);
// Bytes as editor text; there a byte that cannot be decoded is a code point of its own (a lone
// low surrogate, U+DC80 .. U+DCFF) that EncodeSongText turns back into the same byte, so text
// nobody edited goes back byte for byte.
std::u16string DecodeSongText(std::string_view bytes, std::string_view encoding);
// Editor text as bytes. Exact: it fails, naming the first character the encoding cannot hold,
// rather than putting something else in its place.
bool EncodeSongText(std::u16string_view text, std::string_view encoding, std::string& bytes, char32_t& unencodable);
// The text of a file that begins with a UTF-16 byte-order mark (FF FE or FE FF), as UTF-8 without
// the mark; false, and `utf8` untouched, for any other file. A lone surrogate becomes U+FFFD.
bool Utf16FileToUtf8(std::string_view bytes, std::string& utf8);
// A character for a message: itself and its code point, as in "ő" (U+0151).
std::string DescribeCharacter(char32_t c);

}  // namespace corvane
