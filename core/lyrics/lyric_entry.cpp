/*
 * Finds where lyric entry resumes from the editor caret. A backward walk counts the line ends
 * owed, and in Chords and lyrics mode a second walk finds the two line starts.
 */
#include "core/lyrics/lyric_entry.h"

namespace corvane {

LyricEntryCounters SetInitialSkipLine(std::u16string_view text, int32_t caret, bool chordsAndLyrics) {
    LyricEntryCounters c;
    // Character at a 1-based position, 0 outside the text.
    auto at = [&](int64_t position) -> char16_t {
        return position >= 1 && position <= static_cast<int64_t>(text.size()) ? text[static_cast<size_t>(position - 1)]
                                                                             : u'\0';
    };
    // Example: "la\r\n\r\n" with caret 6 counts the CRs at positions 5 and 3, stops at "a", and
    // gives 2.
    for (int64_t a = caret; a >= 1; --a) {
        if (a == 1) {
            c.nSkipLines = 1;
            break;
        }
        const char16_t ch = at(a - 1);
        if (ch == u'\r') {
            ++c.nSkipLines;
        } else if (ch > 32) {
            break;
        }
    }
    if (!chordsAndLyrics) return c;
    for (int64_t a = int64_t{caret} + 1; a >= 2; --a) {
        if (at(a - 1) != u'\n') continue;
        if (c.nLyricLineStart != 0) {
            c.nChordLineStart = static_cast<int32_t>(a);
            break;
        }
        c.nLyricLineStart = static_cast<int32_t>(a);
    }
    if (c.nLyricLineStart == 0) c.nLyricLineStart = 1;
    if (c.nChordLineStart == 0) c.nChordLineStart = 1;
    return c;
}

}  // namespace corvane
