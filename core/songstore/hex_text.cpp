/*
 * Converts bytes to text with two upper-case hex digits and a space per byte, and converts such
 * text back to bytes. AppendHexText does the writing for the other two writers. HexTextBytes reads
 * a pair at every third character through HexDigit, which accepts either case.
 */
#include "core/songstore/hex_text.h"

namespace corvane {

namespace {

int HexDigit(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    return -1;
}

}  // namespace

void AppendHexByte(std::string& text, uint8_t byte) { AppendHexText(text, &byte, 1); }

void AppendHexText(std::string& text, const uint8_t* bytes, size_t count) {
    static constexpr char kDigits[] = "0123456789ABCDEF";
    const size_t at = text.size();
    // One resize covers all bytes: each takes three characters, trailing space included.
    text.resize(at + 3 * count);
    char* out = text.data() + at;
    for (size_t i = 0; i < count; ++i) {
        *out++ = kDigits[bytes[i] >> 4];
        *out++ = kDigits[bytes[i] & 15];
        *out++ = ' ';
    }
}

std::string HexText(const uint8_t* bytes, size_t count) {
    std::string text;
    AppendHexText(text, bytes, count);
    return text;
}

std::vector<uint8_t> HexTextBytes(std::string_view text) {
    std::vector<uint8_t> bytes;
    bytes.reserve(text.size() / 3 + 1);
    // Positions 1, 4, 7 ... counted from 1, while the position is less than the text's length.
    for (size_t pos = 1; pos < text.size(); pos += 3) {
        int value = 0;
        // A lone last character is never read, since pos must stay below the length, so "4" gives
        // no byte. A non-hex first digit gives 0, so "ZZ 41" gives 00 41.
        const int high = HexDigit(text[pos - 1]);
        if (high >= 0) {
            value = high;
            const int low = HexDigit(text[pos]);
            if (low >= 0) value = value * 16 + low;
        }
        bytes.push_back(static_cast<uint8_t>(value));
    }
    return bytes;
}

}  // namespace corvane
