#pragma once

#include <cstdint>
#include <string>

namespace corvane {

class Song;

// Lyrics and chords between the song and the lyrics editor. The editor text has its lines
// ending CR LF; extraction appends to it in the form tapping reads back.

// The song's syllables (status `lyricEventType`, "@" headers left out) as running text: "-"
// between two syllables of one word, CR LF for every line break after the first text.
void ExtractLyrics(const Song& song, std::u16string& editor);
// Every chord symbol followed by one space, on one line.
void ExtractChords(const Song& song, std::u16string& editor);
// A chord line above each lyric line, each chord over the first letter of its syllable. Links
// syllables to their chords first (AttachChords); chords linked to no syllable are left out.
void ExtractChordsAndLyrics(Song& song, std::u16string& editor);
// The extraction of a display mode: lyrics in Words and Lines mode, chords in Chords mode.
void ExtractForMode(Song& song, int displayMode, std::u16string& editor);

// Edit > Remove after an undo snapshot ("Undo remove"): every text and lyric event unless the
// mode is Chords, and every chord event in the Chords and "Chords and lyrics" modes. Marks the
// song as changed; the caller lays the page out again.
void RemoveLyricsAndChords(Song& song, int displayMode);

// The MIDI text type: `lyricEventType` becomes `type` (5 lyric, 1 text) and every event of the
// other code gets it.
void ChangeLyricEventType(Song& song, int16_t type);

}  // namespace corvane
