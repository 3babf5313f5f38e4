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
        out.push_back({i, e.time, e.status, e.data1, e.data2, e.track, e.partner, e.text});
    }
    return out;
}

inline std::vector<int32_t> Indexes(const Song& song, int32_t head) {
    std::vector<int32_t> out;
    for (int32_t i = song[head].next; i != 0; i = song[i].next) out.push_back(i);
    return out;
}

inline std::ostream& operator<<(std::ostream& os, const EventView& e) {
    return os << "{" << e.index << " t" << e.time << " s" << e.status << " " << e.data1 << " " << e.data2 << " tr"
              << e.track << " p" << e.partner << " \"" << e.text << "\"}";
}

}  // namespace corvane::test
