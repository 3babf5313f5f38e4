#include "core/lyrics/word_edits.h"

#include <gtest/gtest.h>

#include "core/songstore/song.h"

namespace corvane {
namespace {

struct Fixture {
    Song song;
    int32_t Add(int32_t time, int status, std::string text) {
        return song.InsertEvent(SONG_LIST, song.FindInsertPosition(time, SONG_LIST), time, status, 0, 0, std::move(text), 0);
    }
    std::vector<std::pair<int32_t, std::string>> Listed() const {
        std::vector<std::pair<int32_t, std::string>> out;
        for (int32_t i = song[SONG_LIST].next; i != 0; i = song[i].next) out.push_back({song[i].time, song[i].text});
        return out;
    }
};

TEST(ChordDialog, PreselectsTheChordOfALabel) {
    struct Case {
        std::string caption;
        ChordChoice choice;
    } const cases[] = {
        {"F#m7/E  ", {6, 10, 5}}, {"C", {0, 0, 0}}, {"Bbsus4", {10, 32, 0}}, {"G/B", {7, 0, 12}},
        {"twin", {0, 0, 0}},  // no chord: C major without bass
        {"", {0, 0, 0}},
    };
    for (const Case& k : cases) EXPECT_EQ(ChordChoiceOfSymbol(k.caption), k.choice) << k.caption;
}

TEST(ChordDialog, OkInsertsAChordAfterASyllableOrChangesAChord) {
    Fixture f;
    const int32_t syllable = f.Add(960, kLyricEvent, "lo ");
    f.Add(960, 0x90, "");
    const int32_t chord = ApplyChordChoice(f.song, syllable, false, {11, 32, 0});
    EXPECT_EQ(f.Listed(), (std::vector<std::pair<int32_t, std::string>>{{960, "lo "}, {960, "43 7B 01 37 20 7F 7F "}, {960, ""}}));
    EXPECT_EQ(f.song[chord].status, 127);
    EXPECT_TRUE(f.song.songChanged);

    f.song.songChanged = false;
    EXPECT_EQ(ApplyChordChoice(f.song, chord, true, {6, 10, 5}), chord);
    EXPECT_EQ(f.song[chord].text, "43 7B 01 44 0A 33 7F ") << "F#m7/E, in place";
    EXPECT_EQ(f.song[chord].time, 960);
    EXPECT_TRUE(f.song.songChanged);
}

TEST(WordPopup, NewlineDeleteAndEdit) {
    Fixture f;
    const int32_t one = f.Add(100, kLyricEvent, "one ");
    const int32_t two = f.Add(200, kLyricEvent, "two ");
    InsertNewlineAfter(f.song, two);  // the last word: an empty line follows it on the page
    EXPECT_EQ(f.Listed(), (std::vector<std::pair<int32_t, std::string>>{{100, "one "}, {200, "two "}, {200, "\r"}}));
    EXPECT_TRUE(f.song.songChanged);

    char32_t bad = 0;
    EXPECT_TRUE(SetLyricText(f.song, one, u" Ein-", bad));
    EXPECT_EQ(f.song[one].text, " Ein-") << "stored exactly as typed";
    EXPECT_FALSE(SetLyricText(f.song, one, u"\u0151", bad));
    EXPECT_EQ(bad, U'\u0151');
    EXPECT_EQ(f.song[one].text, " Ein-") << "unchanged";

    DeleteWordEvent(f.song, two);
    EXPECT_EQ(f.Listed(), (std::vector<std::pair<int32_t, std::string>>{{100, " Ein-"}, {200, "\r"}}));
}

TEST(WordPopup, EditStoresTextInTheSongsEncoding) {
    struct Case {
        std::string encoding;
        std::u16string typed;
        std::string stored;     // empty: refused
        char32_t unencodable;
    } const cases[] = {
        {"UTF-8", u"H\u00f6lle", "H\xC3\xB6lle", 0},
        {"Windows-1252", u"H\u00f6lle", "H\xF6lle", 0},
        {"Windows-1258", u"M\u1ed9t", "M\xF4\xF2t", 0},
        {"Shift-JIS", u"\u3055\u304f\u3089", "\x82\xB3\x82\xAD\x82\xE7", 0},
        {"Shift-JIS", u"H\u00f6lle", "", U'\u00f6'},
        {"Windows-1252", u"\u3055", "", U'\u3055'},
        {"Windows-1251", u"\u0151", "", U'\u0151'},
    };
    for (const Case& k : cases) {
        Fixture f;
        f.song.textEncoding = k.encoding;
        const int32_t event = f.Add(0, kLyricEvent, "old");
        char32_t bad = 0;
        EXPECT_EQ(SetLyricText(f.song, event, k.typed, bad), !k.stored.empty()) << k.encoding;
        EXPECT_EQ(f.song[event].text, k.stored.empty() ? "old" : k.stored) << k.encoding;
        EXPECT_EQ(bad, k.unencodable) << k.encoding;
    }
}

}  // namespace
}  // namespace corvane
