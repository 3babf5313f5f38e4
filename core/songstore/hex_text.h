#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace corvane {

// Binary data kept in the song as text: each byte as two upper-case hex digits and a space.
std::string HexText(const uint8_t* bytes, size_t count);
inline std::string HexText(const std::vector<uint8_t>& bytes) { return HexText(bytes.data(), bytes.size()); }

// Appends one byte in hex text form to `text`.
void AppendHexByte(std::string& text, uint8_t byte);
// Appends `count` bytes in hex text form to `text`.
void AppendHexText(std::string& text, const uint8_t* bytes, size_t count);

// The bytes of a hex text: a pair of digits at every third character, so "43 7B 01 " and
// "43 7B 01" read the same. A pair that is not hex reads like a number prefix ("4Z" is 4).
std::vector<uint8_t> HexTextBytes(std::string_view text);

}  // namespace corvane
