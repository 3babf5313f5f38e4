#pragma once

#include <string>
#include <string_view>

namespace corvane {

// Lyric bytes are single-byte Windows-1252 text; the windows show and take UTF-8.
std::string Windows1252ToUtf8(std::string_view bytes);
// Characters that Windows-1252 cannot hold become "?".
std::string Utf8ToWindows1252(std::string_view text);

// Song text bytes as the editors show them, and editor text as the song keeps it. Encoding is
// exact: it fails, naming the first character the song's text cannot hold, rather than putting
// something else in its place.
std::u16string DecodeSongText(std::string_view bytes);
bool EncodeSongText(std::u16string_view text, std::string& bytes, char32_t& unencodable);
// A character for a message: itself and its code point, as in "ő" (U+0151).
std::string DescribeCharacter(char32_t c);

}  // namespace corvane
