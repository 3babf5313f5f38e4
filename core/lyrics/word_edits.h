#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace corvane {

class Song;

// The corrections of single words from the page's popup menu. Each marks the song as changed.

// Whether a record is an event of the song (not freed by a delete or an undo since it was clicked).
bool EventInSong(const Song& song, int32_t event);

// The Lyric dialog shows and edits a word without the separator that ends it (its trailing
// spaces), and keeps that separator: the text to show, and the text to store for what was typed.
std::u16string_view LyricWordOf(std::u16string_view text);
std::u16string LyricTextOf(std::u16string_view typed, std::u16string_view oldText);

// Takes the event out of the song; a syllable's chord stays.
void DeleteWordEvent(Song& song, int32_t event);
// Puts a line break directly after the event, at its time and on its track, so that the next
// word starts a line.
int32_t InsertNewlineAfter(Song& song, int32_t event);
// Sets a lyric event's text exactly as typed; false, with the first character the song's text
// cannot hold, when it cannot be stored.
bool SetLyricText(Song& song, int32_t event, std::u16string_view text, char32_t& unencodable);

// The three list choices of the chord dialog: root pitch class, chord type code, and bass
// (0 none, n = pitch class n - 1).
struct ChordChoice {
    int root = 0;
    int type = 0;
    int bass = 0;
    bool operator==(const ChordChoice&) const = default;
};
// The choice a chord label's caption ("F#m7/E  ") stands for; C major without bass for anything
// that names no chord.
ChordChoice ChordChoiceOfSymbol(std::string_view caption);
// OK in the chord dialog: a chord event gets the chosen chord; for a syllable a new chord event
// goes directly after it, at its time and on its track. Returns the chord event.
int32_t ApplyChordChoice(Song& song, int32_t event, bool isChordEvent, const ChordChoice& choice);

}  // namespace corvane
