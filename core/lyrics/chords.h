#pragma once

#include <array>
#include <string>
#include <string_view>

namespace corvane {

struct MidiEvent;

// The chord type names, indexed by XF chord type code; code 0 (major) has an empty name.
constexpr int kChordTypeCount = 34;
const std::array<std::string, kChordTypeCount>& ChordTypeNames();

// A chord event: sequencer-specific data holding an XF chord message.
bool IsChordEvent(const MidiEvent& e);

// The first two characters read as upper-case hex digits; -1 when either is no such digit.
int HexByteValue(std::string_view text);
// Pitch class 0..11 of an XF note byte (accidental in the high four bits, note number in the low).
int PitchClassOfXfNote(int byte);
// The fixed name of a pitch class ("C", "C#", "D", "Eb", ...); empty outside 0..11.
std::string NoteName(int pitchClass);

// "C#m7/E" and the like, from a chord event's data text.
std::string ChordSymbol(std::string_view chordData);
// The chord data text for a root pitch class, a type code and a bass choice (0 none, n = pitch class n-1).
std::string ChordDataFromLists(int rootIndex, int typeIndex, int bassIndex);
// The chord data text for a typed chord symbol; empty when the text names no chord.
std::string ChordDataFromSymbol(std::string_view text);

}  // namespace corvane
