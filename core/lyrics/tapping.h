#pragma once

#include <cstdint>
#include <string>

#include "core/lyrics/lyric_entry.h"

namespace corvane {

class Song;

// The lyrics editor as tapping reads and moves it: its text, with lines ending CR LF, and its
// selection (0-based start and length), which is the tap cursor.
struct TapEditor {
    std::u16string text;
    int32_t selStart = 0;
    int32_t selLength = 0;
};

// What one press of the tap key did.
struct TapOutcome {
    bool tapped = false;    // a syllable, chord or line was taken from the editor
    bool inserted = false;  // and something went into the song
    // The editor line to bring to the top of the box (0-based position in the text), or -1 to
    // bring the selection into view.
    int32_t viewTop = -1;
    // A syllable or line the song's text cannot hold: taken from the editor, not inserted.
    std::u16string refused;
    char32_t unencodable = 0;
};

// Where tapped events go: after every event at or before `now`, starting the search at the
// record before `playCursor` (the next event the player handles).
int32_t TapInsertionPoint(const Song& song, int32_t playCursor, int32_t now);

// Takes the next syllable after the tap cursor (the next chord in Chords mode) and puts it into
// the song at `now`, after the line breaks still owed, with its chord in Chords and lyrics mode;
// in Chords mode only the chord goes in. Tapped events go on the track of the lyrics around them.
TapOutcome TapSyllable(Song& song, TapEditor& editor, LyricEntryCounters& counters, int displayMode,
                       int32_t playCursor, int32_t now);
// Lines mode: takes the next line and puts its words into the song at `now`, then a line break
// for every line end after it. Blank lines before it are passed over; their line ends go in first.
TapOutcome TapLine(Song& song, TapEditor& editor, int32_t playCursor, int32_t now);

// One press of the tap key in a display mode: a line in Lines mode, otherwise a syllable or chord.
// The presses of one playback (`take`, a number that changes with each playback) make one undo
// step, "recording".
TapOutcome Tap(Song& song, TapEditor& editor, LyricEntryCounters& counters, int displayMode, int32_t playCursor,
               int32_t now, int take);

// Characters the tap key passes over between syllables: spaces, line ends and the hyphen that
// splits a word ("Hel-lo").
bool IsTapSeparator(char16_t c);
// How many presses of the tap key take the syllables of `text` (Words mode).
int CountTapSyllables(std::u16string_view text);

// The editor text of a text file in `encoding`: each line (ended by CR, CR LF or LF) followed by CR LF.
std::u16string EditorTextOfFile(std::string_view bytes, std::string_view encoding);

}  // namespace corvane
