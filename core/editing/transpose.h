#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string_view>

namespace corvane {

class Song;

// Which of the 16 MIDI channels an edit applies to; index i is channel i (status low four bits).
using ChannelChoice = std::array<bool, 16>;

// Every channel but channel 10 (index 9), the General MIDI drums, which have no pitch to move.
ChannelChoice DefaultTransposeChannels();

// A note number moved by `shift` semitones and folded back by an octave when it leaves the
// range: below 1 it goes up 12, then above 127 it goes down 12.
int TransposedNote(int note, int shift);

// A shift typed into the Transpose box: a whole number from -12 to 12, with or without its sign
// ("2", "+2", " -7 "); nullopt for anything else.
std::optional<int> SemitonesOfText(std::string_view text);

// Edit > Transpose: moves the note-ons and note-offs of the chosen channels by `shift`
// (-12 .. +12) semitones, as one undo step. Other events are left alone. A shift of 0, or one
// that would move no note, changes nothing and records no step (false).
bool TransposeSong(Song& song, int shift, const ChannelChoice& channels);

// Edit > Convert to GM: after an undo snapshot, removes every system-exclusive message and bank
// select (controllers 0 and 32) and puts a General MIDI System On message first in the song.
void ConvertToGM(Song& song);

// Edit > Convert to MIDI type 0: the next save writes the whole song as one track.
void ConvertToType0(Song& song);

}  // namespace corvane
