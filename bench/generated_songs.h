/*
 * Builds Standard MIDI File bytes in memory for the benchmarks, with every helper appending to the
 * vector it is given, so bytes and events come out in the order of the calls. Events are written
 * as a variable-length delta time followed by the message. Tracks are wrapped in MTrk chunks after
 * an MThd header. GeneratedTrack derives its notes from a seed, so the same arguments always give
 * the same bytes.
 */
#pragma once
// Generated songs for the benchmarks: a large format-1 file and a typical karaoke file.
#include <cstdint>
#include <string>
#include <vector>

namespace corvane::bench {

using Bytes = std::vector<uint8_t>;

inline void Vlq(Bytes& out, uint32_t v) {
    uint8_t g[5];
    int n = 0;
    // Takes 7-bit groups from the low end, then writes them high group first with 0x80 on all but
    // the last; e.g. 200 gives groups 0x48 and 0x01, written as 0x81 0x48, and 0 still gives one
    // byte.
    do {
        g[n++] = v & 0x7F;
        v >>= 7;
    } while (v);
    while (n > 1) out.push_back(g[--n] | 0x80);
    out.push_back(g[0]);
}

inline void Meta(Bytes& out, uint32_t delta, uint8_t type, const std::string& data) {
    Vlq(out, delta);
    out.push_back(0xFF);
    out.push_back(type);
    Vlq(out, static_cast<uint32_t>(data.size()));
    out.insert(out.end(), data.begin(), data.end());
}

inline void Chunk(Bytes& file, const char* id, const Bytes& data) {
    file.insert(file.end(), id, id + 4);
    // The length is big-endian: 300 data bytes give 00 00 01 2C.
    for (int i = 3; i >= 0; --i) file.push_back(static_cast<uint8_t>(data.size() >> (8 * i)));
    file.insert(file.end(), data.begin(), data.end());
}

inline Bytes Header(int tracks, int division) {
    Bytes file;
    // Format 1, the track count in the low byte only, and the division high byte first: 480 gives
    // 0x01 0xE0.
    Chunk(file, "MThd", {0, 1, 0, static_cast<uint8_t>(tracks), static_cast<uint8_t>(division >> 8),
                         static_cast<uint8_t>(division)});
    return file;
}

// A track of `notes` notes on one channel, with a controller now and then, plus lyrics and
// tempo changes on the first track.
inline Bytes GeneratedTrack(int track, int notes, uint32_t seed, bool lyrics) {
    Bytes t;
    Meta(t, 0, 0x03, "Track " + std::to_string(track));
    const uint8_t channel = static_cast<uint8_t>(track % 16);
    for (int i = 0; i < notes; ++i) {
        // A linear congruential step; its shifted bits pick the note (36 to 83), the gap (0 to 23
        // ticks) and the length (12 to 23 ticks).
        seed = seed * 1103515245 + 12345;
        const auto note = static_cast<uint8_t>(36 + (seed >> 16) % 48);
        const uint32_t gap = (seed >> 8) % 24;
        // Every fourth note gets a lyric that carries the gap, and every 32nd lyric starts with a
        // backslash.
        if (lyrics && i % 4 == 0) Meta(t, gap, 0x05, i % 32 == 0 ? "\\la " : "la ");
        if (lyrics && i % 500 == 0) Meta(t, 0, 0x51, std::string("\x07\xA1\x20", 3));
        if (i % 50 == 0) {
            // After a lyric the note follows at delta 0, since the gap was already spent.
            Vlq(t, lyrics && i % 4 == 0 ? 0 : gap);
            // Every 50th note is preceded by controller 7, then delta 0 before the note-on.
            t.insert(t.end(), {static_cast<uint8_t>(0xB0 | channel), 7, static_cast<uint8_t>(i % 128)});
            Vlq(t, 0);
        } else {
            Vlq(t, lyrics && i % 4 == 0 ? 0 : gap);
        }
        t.insert(t.end(), {static_cast<uint8_t>(0x90 | channel), note, 90});
        Vlq(t, 12 + (seed >> 4) % 12);
        t.insert(t.end(), {static_cast<uint8_t>(0x80 | channel), note, 0});
    }
    Meta(t, 0, 0x2F, "");
    return t;
}

inline Bytes BigFile() {
    Bytes file = Header(16, 480);
    for (int track = 1; track <= 16; ++track) {
        // 16 tracks of 31,000 note pairs give about a million events; only track 1 has lyrics, and
        // track 16 wraps to channel 0.
        Chunk(file, "MTrk", GeneratedTrack(track, 31000, 77u * track, track == 1));
    }
    return file;
}

// About 60 KB: a lyrics track with some 2,000 syllables and eight instrument tracks.
inline Bytes KaraokeFile() {
    // Ten tracks: the tempo track, the words track and instrument tracks 3 to 10.
    Bytes file = Header(10, 120);
    Bytes tempo;
    Meta(tempo, 0, 0x58, std::string("\x04\x02\x18\x08", 4));
    Meta(tempo, 0, 0x51, std::string("\x07\xA1\x20", 3));
    Meta(tempo, 0, 0x2F, "");
    Chunk(file, "MTrk", tempo);
    Bytes words;
    Meta(words, 0, 0x03, "Words");
    const char* syllables[] = {"Twin", "kle ", "twin", "kle ", "lit", "tle ", "star\r"};
    // 2,000 syllables 60 ticks apart, cycling through seven, so every seventh ends with a carriage
    // return.
    for (int i = 0; i < 2000; ++i) Meta(words, 60, 0x05, syllables[i % 7]);
    Meta(words, 0, 0x2F, "");
    Chunk(file, "MTrk", words);
    for (int track = 3; track <= 10; ++track) Chunk(file, "MTrk", GeneratedTrack(track, 800, 13u * track, false));
    return file;
}

}  // namespace corvane::bench
