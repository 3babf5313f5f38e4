#pragma once

#include <string>
#include <vector>

#include "core/songstore/song.h"

namespace corvane::test {

// One event of a list as the next program sees it, for comparisons in tests.
struct EventView {
    int32_t index, time, status, data1, data2, track, partner;
    std::string text;
    bool operator==(const EventView&) const = default;
};

inline std::vector<EventView> Events(const Song& song, int32_t head = SONG_LIST) {
    std::vector<EventView> out;
    for (int32_t i = song[head].next; i != 0; i = song[i].next) {
        const MidiEvent& e = song[i];
        out.push_back({i, e.time, e.status, e.data1, e.data2, e.track, e.partner, e.text.str()});
    }
    return out;
}

inline std::vector<int32_t> Indexes(const Song& song, int32_t head) {
    std::vector<int32_t> out;
    for (int32_t i = song[head].next; i != 0; i = song[i].next) out.push_back(i);
    return out;
}

// The song as `corvane-cli dump` prints it (header, then index, time, status, data, track,
// partner and text of each event), and the pool's free records and highest index, so that an
// undo must give back the very records, not copies.
inline std::string PoolDump(const Song& song) {
    const SongHeader& h = song.header();
    std::string out = "header " + std::to_string(h.division) + " " + std::to_string(h.beatsPerBar) + " " +
                      std::to_string(h.beatUnit) + " " + std::to_string(h.tempoBpm) + " format " +
                      std::to_string(song.fileFormat) + " tracks " + std::to_string(song.trackCount) + " type " +
                      std::to_string(song.lyricEventType) + "\n";
    for (int32_t i = song[SONG_LIST].next; i != 0; i = song[i].next) {
        const MidiEvent& e = song[i];
        for (const long value : {long{i}, long{e.time}, long{e.status}, long{e.data1}, long{e.data2}, long{e.track},
                                 long{e.partner}}) {
            out += std::to_string(value) + " ";
        }
        out += "\"" + e.text.str() + "\"\n";
    }
    out += "free";
    for (int32_t i = song[FREE_LIST].next; i != 0; i = song[i].next) out += " " + std::to_string(i);
    out += "\nhighest " + std::to_string(song.HighestIndex()) + "\n";
    return out;
}

inline std::ostream& operator<<(std::ostream& os, const EventView& e) {
    return os << "{" << e.index << " t" << e.time << " s" << e.status << " " << e.data1 << " " << e.data2 << " tr"
              << e.track << " p" << e.partner << " \"" << e.text << "\"}";
}

}  // namespace corvane::test
