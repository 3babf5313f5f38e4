#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "core/songstore/tempo_map.h"

namespace corvane {

class Song;

// One syllable of the singer's view: its text as the page shows it (UTF-8), the chord above
// it in "Chords and lyrics" mode, and when its colour wipe starts and ends, in milliseconds of
// the song played from its start at its own speed.
struct SingerSyllable {
    std::string text;
    std::string chord;
    int64_t startMs = 0;
    int64_t endMs = 0;
};

// One lyric line of the song, as the singer's view shows it whole.
struct SingerLine {
    std::vector<SingerSyllable> syllables;
    // Dots count down to this line: the first line, and a line after a long instrumental gap.
    bool countdown = false;
    // One dot of its countdown: a beat at the line's start, or two or four beats when beats
    // are quicker than kShortestDotMs, so that the dots go with the music at a pace a singer can follow.
    int64_t dotMs = 500;

    int64_t StartMs() const { return syllables.front().startMs; }
    int64_t EndMs() const { return syllables.back().endMs; }
    std::string Text() const;
};

// How far the wipe has come across a line: the syllable being coloured (-1 before the first)
// and the part of it already coloured, 0 to 1.
struct SingerWipe {
    int syllable = -1;
    double fraction = 0;
};

// The song's lyrics split into lines for the singer's view, with the times the player sings
// them, and what the view shows at a moment of the song.
class SingerLines {
public:
    static constexpr int64_t kCountdownGapMs = 4000;
    static constexpr int kCountdownDots = 4;
    static constexpr int64_t kShortestDotMs = 400;
    // A line longer than this many characters is broken in two before a word, so that its
    // text stays large.
    static constexpr size_t kLongestLine = 40;

    SingerLines() = default;
    // `withChords`: the chord symbols the page attached to the syllables ("Chords and lyrics").
    SingerLines(const Song& song, bool withChords);

    const std::vector<SingerLine>& Lines() const { return lines_; }
    // The song's time of the player's position in ticks, by the same tempo rules.
    int64_t MsAtTick(int32_t tick) const;
    // The line being sung or coming next at `ms`: the first whose wipe has not ended; -1 once
    // every line has been sung.
    int CurrentLine(int64_t ms) const;
    // The dots shown before the current line: one for each dot's time left when a countdown
    // line is at most kCountdownDots of them away, else 0.
    int CountdownDots(int64_t ms) const;
    SingerWipe WipeAt(int line, int64_t ms) const;
    // How much of a syllable is coloured at `ms`: 0 before its start, 1 from its end.
    static double WipeFraction(const SingerSyllable& syllable, int64_t ms);

private:
    std::vector<SingerLine> lines_;
    TempoMap tempo_;  // the song's time from its start, as played
};

}  // namespace corvane
