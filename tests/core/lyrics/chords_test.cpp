#include "core/lyrics/chords.h"

#include <gtest/gtest.h>

#include "core/songstore/song.h"

namespace corvane {
namespace {

TEST(Chords, SymbolOfChordData) {
    struct Case {
        const char* data;
        const char* symbol;
    } const cases[] = {
        {"43 7B 01 31 00 7F 7F ", "C"},
        {"43 7B 01 27 13 35 7F ", "Bb7/G"},
        {"43 7B 01 22 08 7F 7F ", "C#m"},       // D flat shows under its fixed name
        {"43 7B 01 46 02 7F 7F ", "BbMaj7"},    // A sharp too
        {"43 7B 01 31 22 7F 7F ", "C"},         // type 34 and above: major
        {"43 7B 01 31 XX 7F 7F ", "C"},         // unreadable type: major
        {"43 7B 01 31 00 31 7F ", "C"},         // a bass equal to the root is not shown
        {"43 7B 01 41 0A 33 7F ", "C#m7/E"},
        {"43 7B 01 23 0B 27 7F ", "Ebm7b5/Bb"},
        {"43 7B 01 33 20 7F 00 ", "Esus4"},     // the bass chord type is not read
        {"43 7B 01 04 21 7F 7F ", "D1+2+5"},    // three flats on F
        {"43 7B 01 6A 00 7F 7F ", "C#"},        // note number 10 counts as semitones, plus 3
        {"43 7B 01 31 00", "C"},                // a short text has no bass
    };
    for (const Case& k : cases) EXPECT_EQ(ChordSymbol(k.data), k.symbol) << k.data;
}

TEST(Chords, HexByteValueAndNoteNames) {
    struct Case {
        const char* text;
        int value;
    } const cases[] = {{"7F", 127}, {"00 ", 0}, {"A0", 160}, {"7f", -1}, {"G1", -1}, {"7", -1}, {"", -1}};
    for (const Case& k : cases) EXPECT_EQ(HexByteValue(k.text), k.value) << k.text;
    EXPECT_EQ(NoteName(3), "Eb");
    EXPECT_EQ(NoteName(12), "");
    EXPECT_EQ(NoteName(-1), "");
}

TEST(Chords, DataOfTypedSymbols) {
    struct Case {
        const char* typed;
        const char* data;
    } const cases[] = {
        {"  am7 ", "43 7B 01 36 0A 7F 7F "},
        {"Ebm7b5/Bb", "43 7B 01 23 0B 27 7F "},
        {"C#/", "43 7B 01 41 00 7F 7F "},
        {"CMaj7", "43 7B 01 31 02 7F 7F "},
        {"Cmaj7", "43 7B 01 31 00 7F 7F "},  // type names are case-sensitive: unknown means major
        {"Cb", "43 7B 01 21 00 7F 7F "},
        {"E#", "43 7B 01 43 00 7F 7F "},
        {"G7sus4/f#", "43 7B 01 35 14 44 7F "},
        {"D / A", "43 7B 01 32 00 7F 7F "},   // a bass part must start with its letter
        {"Dm/H", "43 7B 01 32 08 7F 7F "},    // a bass that is no note is dropped, the chord kept
        {"B", "43 7B 01 37 00 7F 7F "},
        {"H7", ""},
        {"/E", ""},
        {"   ", ""},
        {"", ""},
    };
    for (const Case& k : cases) EXPECT_EQ(ChordDataFromSymbol(k.typed), k.data) << "'" << k.typed << "'";
}

TEST(Chords, DataFromListChoices) {
    EXPECT_EQ(ChordDataFromLists(11, 32, 0), "43 7B 01 37 20 7F 7F ");
    EXPECT_EQ(ChordDataFromLists(1, 10, 5), "43 7B 01 41 0A 33 7F ");
    EXPECT_EQ(ChordDataFromLists(10, 19, 8), "43 7B 01 27 13 35 7F ");
}

// A chord typed as shown and the same chord chosen from the lists are stored identically.
TEST(Chords, TypingAShownSymbolGivesTheChosenChord) {
    for (int root = 0; root < 12; ++root) {
        for (int type = 0; type < kChordTypeCount; ++type) {
            for (int bass = 0; bass <= 12; ++bass) {
                const std::string chosen = ChordDataFromLists(root, type, bass);
                const std::string symbol = ChordSymbol(chosen);
                const std::string expected = bass == root + 1 ? ChordDataFromLists(root, type, 0) : chosen;
                ASSERT_EQ(ChordDataFromSymbol(symbol), expected) << symbol;
            }
        }
    }
}

TEST(Chords, ChordEventsAreRecognisedByStatusAndHeader) {
    MidiEvent e;
    e.status = kSequencerEvent;
    e.text = "43 7B 01 31 00 7F 7F ";
    EXPECT_TRUE(IsChordEvent(e));
    e.text = "43 7B 0C 01 ";
    EXPECT_FALSE(IsChordEvent(e));
    e.text = "43 7B 01";
    EXPECT_FALSE(IsChordEvent(e));
    e.text = "43 7B 01 31 00 7F 7F ";
    e.status = kSysExEvent;
    EXPECT_FALSE(IsChordEvent(e));
}

}  // namespace
}  // namespace corvane
