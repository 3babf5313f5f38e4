#pragma once

#include <string>
#include <string_view>

namespace corvane {

// Lyric bytes are single-byte Windows-1252 text; the windows show and take UTF-8.
std::string Windows1252ToUtf8(std::string_view bytes);
// Characters that Windows-1252 cannot hold become "?".
std::string Utf8ToWindows1252(std::string_view text);

}  // namespace corvane
