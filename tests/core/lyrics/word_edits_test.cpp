/*
 * Tests for the edits made from the word popup, the chord dialog and the lyric dialog on a song's
 * event list, and for whether such edits survive saving and reopening. Events are added to the
 * list in time order and then read back as (tick, text) pairs by walking the list from SONG_LIST
 * until index 0. The cases cover inserting line breaks and chords beside a syllable, changing a
 * chord in place, setting a syllable's text in the song's encoding, deleting and undoing events,
 * and keeping inserted events next to their word through a file written with BuildSongFile and
 * read again.
 */
#include "core/lyrics/word_edits.h"

#include <gtest/gtest.h>

#include <functional>

#include "core/common/collecting_prompts.h"
#include "core/lyrics/chords.h"
#include "core/lyrics/display_mode.h"
#include "core/lyrics/tapping.h"
#include "core/songstore/midi_file_reader.h"
#include "core/songstore/midi_file_writer.h"
#include "core/songstore/song.h"
#include "tests/support/smf_builder.h"

namespace corvane {
namespace {

// Adds events at the position FindInsertPosition picks for their tick, so events with the same
// tick keep the order they were added in.
struct Fixture {
    Song song;
    int32_t Add(int32_t time, int status, std::string text) {
        return song.InsertEvent(SONG_LIST, song.FindInsertPosition(time, SONG_LIST), time, status, 0, 0, std::move(text), 0);
    }
    std::vector<std::pair<int32_t, std::string>> Listed() const {
        std::vector<std::pair<int32_t, std::string>> out;
        // Index 0 ends the list, so the walk stops after the last event linked from SONG_LIST.
        for (int32_t i = song[SONG_LIST].next; i != 0; i = song[i].next) out.push_back({song[i].time, song[i].text.str()});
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
    // The root is the semitone above C (F# 6, Bb 10, G 7). The bass field is 0 when there is none
    // and is nonzero for G/B and F#m7/E. A caption with no chord and an empty caption both give C
    // major with no bass.
    for (const Case& k : cases) EXPECT_EQ(ChordChoiceOfSymbol(k.caption), k.choice) << k.caption;
}

TEST(ChordDialog, OkInsertsAChordAfterASyllableOrChangesAChord) {
    Fixture f;
    const int32_t syllable = f.Add(960, kLyricEvent, "lo ");
    f.Add(960, 0x90, "");
    // With false the chord is inserted as a new event right after the syllable and before the note
    // that shares tick 960; its status is 127.
    const int32_t chord = ApplyChordChoice(f.song, syllable, false, {11, 32, 0});
    EXPECT_EQ(f.Listed(), (std::vector<std::pair<int32_t, std::string>>{{960, "lo "}, {960, "43 7B 01 37 20 7F 7F "}, {960, ""}}));
    EXPECT_EQ(f.song[chord].status, 127);
    EXPECT_TRUE(f.song.Changed());

    // After MarkSaved, Changed can only be true again because of the in-place edit below.
    f.song.MarkSaved();
    // With true the existing event is rewritten and its own index is returned; its tick stays the
    // same.
    EXPECT_EQ(ApplyChordChoice(f.song, chord, true, {6, 10, 5}), chord);
    EXPECT_EQ(f.song[chord].text, "43 7B 01 44 0A 33 7F ") << "F#m7/E, in place";
    EXPECT_EQ(f.song[chord].time, 960);
    EXPECT_TRUE(f.song.Changed());
}

TEST(WordPopup, NewlineDeleteAndEdit) {
    Fixture f;
    const int32_t one = f.Add(100, kLyricEvent, "one ");
    const int32_t two = f.Add(200, kLyricEvent, "two ");
    InsertNewlineAfter(f.song, two);  // the last word: an empty line follows it on the page
    EXPECT_EQ(f.Listed(), (std::vector<std::pair<int32_t, std::string>>{{100, "one "}, {200, "two "}, {200, "\r"}}));
    EXPECT_TRUE(f.song.Changed());

    char32_t bad = 0;
    // The text is stored exactly as typed, with the leading space and hyphen kept.
    EXPECT_TRUE(SetLyricText(f.song, one, u" Ein-", bad));
    EXPECT_EQ(f.song[one].text, " Ein-") << "stored exactly as typed";
    // A refused text reports the first character that cannot be stored in bad and leaves the
    // event's text as it was.
    EXPECT_FALSE(SetLyricText(f.song, one, u"\u0151", bad));
    EXPECT_EQ(bad, U'\u0151');
    EXPECT_EQ(f.song[one].text, " Ein-") << "unchanged";

    DeleteWordEvent(f.song, two);
    EXPECT_EQ(f.Listed(), (std::vector<std::pair<int32_t, std::string>>{{100, " Ein-"}, {200, "\r"}}));
}

TEST(LyricDialog, EditsTheWordAndKeepsTheSpaceThatEndsIt) {
    struct Case {
        std::u16string text, shown, typed, stored;
    } const cases[] = {
        {u"scale ", u"scale", u"scales", u"scales "},
        {u"scale ", u"scale", u"scales  ", u"scales "},  // typed spaces do not double the separator
        {u" Ein ", u" Ein", u" Eins", u" Eins "},       // a space in front stays as it is
        {u"Hel", u"Hel", u"Hal", u"Hal"},                // a syllable that continues has none
        {u"Hel", u"Hel", u"Hell ", u"Hell "},            // and ends its word when a space is typed
        {u" ", u"", u"and", u"and "},
    };
    for (const Case& k : cases) {
        EXPECT_EQ(LyricWordOf(k.text), k.shown);
        // LyricWordOf drops one trailing space for display. LyricTextOf collapses any trailing
        // spaces the user typed into the single space the old text ended with, or that the user
        // typed. A text with no trailing space gets one only if the user typed one.
        EXPECT_EQ(LyricTextOf(k.typed, k.text), k.stored);
    }
}

// The popup acts on the event it was opened for, as long as that is still in the song.
TEST(WordPopup, AnEventIsInTheSongUntilDeletedOrUndone) {
    Fixture f;
    const int32_t one = f.Add(100, kLyricEvent, "one ");
    const int32_t two = f.Add(200, kLyricEvent, "two ");
    const int32_t line = InsertNewlineAfter(f.song, one);
    for (const int32_t e : {one, two, line}) EXPECT_TRUE(EventInSong(f.song, e)) << e;
    // The list heads and index 0 are never events, and an index past HighestIndex has never been
    // used.
    for (const int32_t e : {0, SONG_LIST, FREE_LIST, f.song.HighestIndex() + 1}) EXPECT_FALSE(EventInSong(f.song, e)) << e;
    // Undoing the last step removes the line break inserted after "one ".
    ASSERT_TRUE(f.song.Undo());
    EXPECT_FALSE(EventInSong(f.song, line)) << "the undone line break";
    DeleteWordEvent(f.song, two);
    EXPECT_FALSE(EventInSong(f.song, two));
    EXPECT_TRUE(EventInSong(f.song, one));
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
        // Success is expected exactly when the case gives stored bytes; an empty stored value
        // marks a refused text.
        EXPECT_EQ(SetLyricText(f.song, event, k.typed, bad), !k.stored.empty()) << k.encoding;
        EXPECT_EQ(f.song[event].text, k.stored.empty() ? "old" : k.stored) << k.encoding;
        EXPECT_EQ(bad, k.unencodable) << k.encoding;
    }
}

// A song of two tracks: notes on track 1 and the words "w1 " .. "w4 " on track 2, each word at
// the tick of a note.
std::vector<uint8_t> LyricsOnTrackTwo() {
    using namespace test;  // NOLINT
    // Note n starts at tick 96·n: each note-on has delta 0 after the previous note-off at delta
    // 96. Each word after the first is 96 ticks after the one before, so it falls on its note's
    // tick.
    Bytes notes, words;
    for (uint8_t n = 0; n < 4; ++n) {
        notes = notes + Ev(0, {0x90, static_cast<uint8_t>(60 + n), 90}) + Ev(96, {0x80, static_cast<uint8_t>(60 + n), 0});
        // Meta type 0x05 is the lyric meta event of Standard MIDI Files.
        words = words + Meta(n == 0 ? 0 : 96, 0x05, "w" + std::to_string(n + 1) + " ");
    }
    return Smf(1, 96, {Track({notes, EndOfTrack()}), Track({words, EndOfTrack()})});
}

std::vector<std::string> LyricOrder(const Song& song) {
    std::vector<std::string> out;
    for (int32_t i = song[SONG_LIST].next; i != 0; i = song[i].next) {
        // Line breaks are shown as "/" and chord events as their symbol, so one list shows how
        // words, breaks and chords are interleaved.
        if (song[i].status == song.lyricEventType) out.push_back(song[i].text == "\r" ? "/" : song[i].text.str());
        if (IsChordEvent(song[i])) out.push_back(ChordSymbol(song[i].text));
    }
    return out;
}

// What is inserted beside a word goes on the word's track, so that saving and reopening keeps
// it where it stood (a line break after the word, not in front of it).
TEST(WordPopup, InsertedEventsKeepTheirPlaceThroughSaveAndReopen) {
    struct Case {
        const char* name;
        std::function<void(Song&, int32_t w2, int32_t w3)> edit;
        std::vector<std::string> order;
    } const cases[] = {
        {"newline after w2", [](Song& song, int32_t w2, int32_t) { InsertNewlineAfter(song, w2); },
         {"w1 ", "w2 ", "/", "w3 ", "w4 "}},
        {"chord attached to w3", [](Song& song, int32_t, int32_t w3) { ApplyChordChoice(song, w3, false, {7, 0, 0}); },
         {"w1 ", "w2 ", "w3 ", "G", "w4 "}},
        {"a syllable tapped as w3 sounds",
         [](Song& song, int32_t, int32_t w3) {
             // The editor holds the syllable "x"; tapping it at w3's event and tick places it
             // after w3, where it shows as "x ".
             TapEditor editor{u"x", 0, 0};
             LyricEntryCounters counters;
             Tap(song, editor, counters, kModeWords, song[w3].next, song[w3].time, 1);
         },
         {"w1 ", "w2 ", "w3 ", "x ", "w4 "}},
    };
    const std::vector<uint8_t> file = LyricsOnTrackTwo();
    for (const Case& k : cases) {
        CollectingPrompts prompts;
        Song song;
        // The same prompts object collects messages for both reads, so any message from either
        // read appears in the failure output.
        ASSERT_TRUE(ReadSongBytes(song, "two.kar", file.data(), file.size(), prompts)) << prompts.said;
        int32_t w2 = 0, w3 = 0;
        for (int32_t i = song[SONG_LIST].next; i != 0; i = song[i].next) {
            if (song[i].text == "w2 ") w2 = i;
            if (song[i].text == "w3 ") w3 = i;
        }
        // The current track is checked before the edit, so every case starts from the same state.
        ASSERT_EQ(song.currentTrack, 1);
        k.edit(song, w2, w3);
        ASSERT_EQ(LyricOrder(song), k.order) << k.name;
        // The edited song is written to file bytes and read into a fresh Song, and the
        // interleaving must match what it was before saving.
        const std::vector<uint8_t> saved = BuildSongFile(song);
        Song reopened;
        ASSERT_TRUE(ReadSongBytes(reopened, "two.kar", saved.data(), saved.size(), prompts)) << prompts.said;
        EXPECT_EQ(LyricOrder(reopened), k.order) << k.name;
    }
}

}  // namespace
}  // namespace corvane
