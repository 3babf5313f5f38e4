#pragma once

namespace corvane {

// How the page shows the song and how tapping reads the editor: syllables (Words), whole lines
// (Lines), chord symbols (Chords), or chord lines above lyric lines (Chords and lyrics).
enum DisplayMode { kModeWords = 0, kModeLines = 1, kModeChords = 2, kModeChordsAndLyrics = 3 };

}  // namespace corvane
