/*
 * Assembles Standard MIDI File bytes for tests from small pieces: big-endian integers,
 * variable-length numbers, tagged chunks with their lengths, and track events. Every piece returns
 * a new byte vector, and operator+ joins them, so a whole file reads as one expression; Smf puts
 * the MThd header in front of the given MTrk chunks and counts them for it.
 */
#pragma once

#include <cstdint>
#include <initializer_list>
#include <string>
#include <vector>

namespace corvane::test {

// Small pieces that assemble Standard MIDI File bytes in tests.
using Bytes = std::vector<uint8_t>;

inline Bytes operator+(Bytes a, const Bytes& b) {
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

// Seven bits per byte, most significant group first, with the high bit set on every byte but the
// last: 200 gives groups 0x01 and 0x48, written 0x81 0x48. The do-while writes 0 as the single
// byte 0x00.
inline Bytes Vlq(uint32_t value) {
    Bytes groups;
    do {
        groups.insert(groups.begin(), static_cast<uint8_t>(value & 0x7F));
        value >>= 7;
    } while (value != 0);
    for (size_t i = 0; i + 1 < groups.size(); ++i) groups[i] |= 0x80;
    return groups;
}

// Keeps only the low `bytes` bytes, most significant first: Be(0x12345, 2) gives 0x23 0x45.
inline Bytes Be(uint32_t value, int bytes) {
    Bytes out;
    for (int i = bytes - 1; i >= 0; --i) out.push_back(static_cast<uint8_t>(value >> (8 * i)));
    return out;
}

inline Bytes Text(const std::string& s) { return Bytes(s.begin(), s.end()); }

inline Bytes Chunk(const std::string& id, const Bytes& data) {
    // The length field counts only the data, not the id or itself.
    return Text(id) + Be(static_cast<uint32_t>(data.size()), 4) + data;
}

inline Bytes Header(int format, int tracks, int division) {
    return Chunk("MThd", Be(format, 2) + Be(tracks, 2) + Be(division, 2));
}

inline Bytes Track(std::initializer_list<Bytes> events) {
    Bytes data;
    for (const Bytes& e : events) data = data + e;
    return Chunk("MTrk", data);
}

// A track event: delta time and the event's bytes.
inline Bytes Ev(uint32_t delta, const Bytes& bytes) { return Vlq(delta) + bytes; }

inline Bytes Meta(uint32_t delta, uint8_t type, const Bytes& data) {
    return Vlq(delta) + Bytes{0xFF, type} + Vlq(static_cast<uint32_t>(data.size())) + data;
}
inline Bytes Meta(uint32_t delta, uint8_t type, const std::string& text) { return Meta(delta, type, Text(text)); }

inline Bytes EndOfTrack() { return {0x00, 0xFF, 0x2F, 0x00}; }

inline Bytes Smf(int format, int division, std::initializer_list<Bytes> tracks) {
    Bytes file = Header(format, static_cast<int>(tracks.size()), division);
    for (const Bytes& t : tracks) file = file + t;
    return file;
}

}  // namespace corvane::test
