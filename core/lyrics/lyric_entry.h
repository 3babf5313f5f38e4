#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace corvane {

// Where lyric entry stands in the editor text when playing starts.
struct LyricEntryCounters {
    int nSkipLines = 0;           // line breaks to insert before the next tapped word
    int32_t nLyricLineStart = 0;  // 1-based start of the caret's line (Chords and lyrics mode)
    int32_t nChordLineStart = 0;  // 1-based start of the chord line above it
};

// The counters for an editor text whose lines end in CR LF, with `caret` characters before the
// caret: the line ends between the last printed character and the caret (1 when nothing
// printed comes before it), and in Chords and lyrics mode the starts of the two lines.
LyricEntryCounters SetInitialSkipLine(std::u16string_view text, int32_t caret, bool chordsAndLyrics);

}  // namespace corvane
