/*
 * Converts between chord symbols such as "C#m7/E", list choices and the hex text of chord events.
 * ChordData writes the fixed header followed by root, type and bass bytes, and ChordSymbol reads
 * those bytes back from fixed offsets. A note byte holds a note number 1..7 in its low four bits
 * and an accidental in its high four bits. PitchClassOfXfNote turns a note byte back into a pitch
 * class, and NoteName turns that into text.
 */
#include "core/lyrics/chords.h"

#include "core/songstore/hex_text.h"
#include "core/songstore/song.h"

namespace corvane {

namespace {

constexpr std::string_view kChordHeader = "43 7B 01 ";
// Bass byte that means no bass. ChordSymbol then adds no slash part, and ChordDataFromLists writes
// it for bass index 0 or any index outside 1..12.
constexpr int kNoBass = 0x7F;

// The byte written for each pitch class: sharps as sharp notes, Eb and Bb as flat notes.
constexpr int kPitchClassByte[12] = {0x31, 0x41, 0x32, 0x23, 0x33, 0x34, 0x44, 0x35, 0x45, 0x36, 0x27, 0x37};

// Trims spaces only, so tabs stay. A view of nothing but spaces gives an empty view.
std::string_view Trim(std::string_view s) {
    const size_t first = s.find_first_not_of(' ');
    if (first == std::string_view::npos) return {};
    return s.substr(first, s.find_last_not_of(' ') - first + 1);
}

// Note number 1..7 of a note letter in either case; 0 for any other character.
int NoteNumberOfLetter(char c) {
    switch (c) {
        case 'C': case 'c': return 1;
        case 'D': case 'd': return 2;
        case 'E': case 'e': return 3;
        case 'F': case 'f': return 4;
        case 'G': case 'g': return 5;
        case 'A': case 'a': return 6;
        case 'B': case 'b': return 7;
        default: return 0;
    }
}

// The offsets ChordSymbol reads (9, 12 and 15) assume that each byte takes three characters after
// the nine-character header. A fixed last byte closes the text.
std::string ChordData(int root, int type, int bass) {
    std::string text(kChordHeader);
    AppendHexByte(text, static_cast<uint8_t>(root));
    AppendHexByte(text, static_cast<uint8_t>(type));
    AppendHexByte(text, static_cast<uint8_t>(bass));
    text += "7F ";
    return text;
}

}  // namespace

const std::array<std::string, kChordTypeCount>& ChordTypeNames() {
    static const std::array<std::string, kChordTypeCount> names = {
        "",        "6",       "Maj7",     "Maj7(#11)", "add(9)",  "Maj7(9)", "6(9)",   "aug",     "m",
        "m6",      "m7",      "m7b5",     "madd(9)",   "m7(9)",   "m7(11)",  "mMaj7",  "mMaj7(9)", "dim",
        "dim7",    "7",       "7sus4",    "7b5",       "7(9)",    "7(#11)",  "7(13)",  "7(b9)",   "7(b13)",
        "7(#9)",   "Maj7aug", "7aug",     "1+8",       "1+5",     "sus4",    "1+2+5",
    };
    return names;
}

bool IsChordEvent(const MidiEvent& e) {
    return e.status == kSequencerEvent && e.text.compare(0, kChordHeader.size(), kChordHeader) == 0;
}

// Lower-case digits give -1, and so does text shorter than two characters.
int HexByteValue(std::string_view text) {
    auto digit = [](char c) {
        if (c >= '0' && c <= '9') return c - '0';
        if (c >= 'A' && c <= 'F') return c - 'A' + 10;
        return -1;
    };
    if (text.size() < 2) return -1;
    const int high = digit(text[0]);
    const int low = digit(text[1]);
    return high < 0 || low < 0 ? -1 : high * 16 + low;
}

// Low values 1..7 map to the semitones of C..B, and any other low value counts as its own semitone
// number. High nibble 3 is natural, and each step away from it is one sharp or flat, capped at
// three sharps. Example: 0x52 gives 2 semitones, plus 2 sharps, which is 4.
int PitchClassOfXfNote(int byte) {
    static constexpr int kSemitones[8] = {0, 0, 2, 4, 5, 7, 9, 11};
    const int number = byte & 15;
    const int semitones = number >= 1 && number <= 7 ? kSemitones[number] : number;
    const int high = byte / 16;  // an unreadable byte (-1) counts as 3 flats on note 15
    const int accidental = high >= 6 ? 3 : high - 3;
    return (semitones + 12 + accidental) % 12;
}

std::string NoteName(int pitchClass) {
    static const char* const kNames[12] = {"C", "C#", "D", "Eb", "E", "F", "F#", "G", "G#", "A", "Bb", "B"};
    return pitchClass >= 0 && pitchClass < 12 ? kNames[pitchClass] : "";
}

// A type outside the table falls back to code 0, the bare note name. A bass equal to the root is
// left off, so a chord stored as C over C reads "C".
std::string ChordSymbol(std::string_view chordData) {
    auto byteAt = [&](size_t pos) { return pos < chordData.size() ? HexByteValue(chordData.substr(pos)) : -1; };
    const int root = PitchClassOfXfNote(byteAt(9));
    int type = byteAt(12);
    if (type < 0 || type >= kChordTypeCount) type = 0;
    std::string symbol = NoteName(root) + ChordTypeNames()[type];
    const int bassByte = byteAt(15);
    if (bassByte != kNoBass) {
        const int bass = PitchClassOfXfNote(bassByte);
        if (bass != root) {
            symbol += '/';
            symbol += NoteName(bass);
        }
    }
    return symbol;
}

std::string ChordDataFromLists(int rootIndex, int typeIndex, int bassIndex) {
    // The double modulo keeps negative indexes in range: -1 becomes 11.
    const int root = kPitchClassByte[((rootIndex % 12) + 12) % 12];
    const int bass = bassIndex >= 1 && bassIndex <= 12 ? kPitchClassByte[bassIndex - 1] : kNoBass;
    return ChordData(root, typeIndex, bass);
}

std::string ChordDataFromSymbol(std::string_view text) {
    text = Trim(text);
    if (text.empty()) return {};
    // The first character must be a note letter. Without one the result is empty, which tapping
    // treats as no chord.
    const int rootNumber = NoteNumberOfLetter(text[0]);
    if (rootNumber == 0) return {};
    int root = 0x30 + rootNumber;
    int bass = kNoBass;

    std::string_view rest = text.substr(1);
    // Only one accidental is read. A second "#" or "b" stays in the type part and then matches no
    // type name.
    if (!rest.empty() && rest[0] == '#') {
        root += 0x10;
        rest.remove_prefix(1);
    } else if (!rest.empty() && rest[0] == 'b') {
        root -= 0x10;
        rest.remove_prefix(1);
    }

    std::string_view typePart = rest;
    const size_t slash = rest.find('/');
    if (slash != std::string_view::npos) {
        typePart = rest.substr(0, slash);
        const std::string_view bassPart = rest.substr(slash + 1);
        if (!bassPart.empty()) {
            // A bass that names no note letter is dropped; the chord itself stands.
            const int bassNumber = NoteNumberOfLetter(bassPart[0]);
            if (bassNumber != 0) {
                bass = 0x30 + bassNumber;
                if (bassPart.size() > 1 && bassPart[1] == '#') bass += 0x10;
                if (bassPart.size() > 1 && bassPart[1] == 'b') bass -= 0x10;
            }
        }
    }

    int type = 0;
    typePart = Trim(typePart);
    // A type part that matches no name falls back to code 0, so "Cxyz" is stored as plain C.
    for (int code = 0; code < kChordTypeCount; ++code) {
        if (typePart == Trim(ChordTypeNames()[code])) {
            type = code;
            break;
        }
    }
    return ChordData(root, type, bass);
}

}  // namespace corvane
