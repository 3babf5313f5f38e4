#include "core/editing/lrc.h"

#include <cmath>
#include <cstdio>
#include <vector>

#include "core/common/text_encoding.h"
#include "core/playback/song_clock.h"
#include "core/songstore/song.h"

namespace corvane {

namespace {

std::string TrimmedEnd(std::string s) {
    while (!s.empty() && (s.back() == ' ' || s.back() == '\t')) s.pop_back();
    return s;
}

}  // namespace

std::string LrcTime(int64_t ms) {
    if (ms < 0) ms = 0;
    const int64_t hundredths = (ms + 5) / 10;
    char buffer[32];
    std::snprintf(buffer, sizeof buffer, "%02lld:%02lld.%02lld", static_cast<long long>(hundredths / 6000),
                  static_cast<long long>(hundredths / 100 % 60), static_cast<long long>(hundredths % 100));
    return buffer;
}

std::string LrcOfSong(const Song& song, bool words) {
    SongClock clock(song);
    std::vector<std::string> titles;
    std::string body, line;
    int64_t lineMs = -1;
    bool wordStarts = true;  // the next syllable begins a word
    auto endLine = [&] {
        if (lineMs >= 0) body += "[" + LrcTime(lineMs) + "]" + TrimmedEnd(line) + "\n";
        line.clear();
        lineMs = -1;
        wordStarts = true;
    };
    for (int32_t i = song[SONG_LIST].next; i != 0; i = song[i].next) {
        const MidiEvent& e = song[i];
        if (e.status == kTempoEvent) clock.Tempo(e.time, e.data1);
        if (e.status != song.lyricEventType || e.text.empty()) continue;
        const std::string text = DecodeToUtf8(e.text, song.textEncoding);
        if (text[0] == '@') {
            if (text.size() > 1 && text[1] == 'T') titles.push_back(TrimmedEnd(text.substr(2)));
            continue;
        }
        // A carriage return ends the line, after whatever stands before it.
        const size_t cr = text.find('\r');
        const std::string sung = text.substr(0, cr);
        if (!sung.empty()) {
            const int64_t ms = clock.At(e.time);
            if (lineMs < 0) lineMs = ms;
            if (words && wordStarts) line += "<" + LrcTime(ms) + ">";
            line += sung;
            wordStarts = sung.back() == ' ';
        }
        if (cr != std::string::npos) endLine();
    }
    endLine();
    std::string out;
    if (!titles.empty()) out += "[ti:" + titles[0] + "]\n";
    if (titles.size() > 1) out += "[ar:" + titles[1] + "]\n";
    return out + body;
}

}  // namespace corvane
