/*
 * Tests the routines that turn a song's event list into editor text (running lyrics, a line of
 * chord symbols, or chord lines above lyric lines), the mode switch that picks among them, removal
 * of lyric and chord events with undo, and recoding of the lyric status. Each test builds a fresh
 * Song through Fill and runs one routine on a std::u16string editor buffer. It then compares the
 * narrowed text or walks the event list from SONG_LIST along next until index 0. Extraction must
 * leave the song unmarked, while removal must mark it changed and leave an undo snapshot.
 */
#include "core/editing/extract.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/editing/undo_clipboard.h"
#include "core/lyrics/chords.h"
#include "core/lyrics/display_mode.h"
#include "core/songstore/song.h"

namespace corvane {
namespace {

// A hand-built event: a syllable unless another status is given; Chord() makes a chord event.
struct Ev {
    int32_t time;
    std::string text;
    // Defaults to kLyricEvent, so a bare {time, text} counts as a syllable only while the song's
    // lyricEventType is still that code.
    int status = kLyricEvent;
};
// The stored text is ChordDataFromSymbol's encoding under kSequencerEvent, so a plain sequencer
// text such as "7F 7F" serves as a non-chord control case.
Ev Chord(int32_t time, const std::string& symbol) { return {time, ChordDataFromSymbol(symbol), kSequencerEvent}; }

void Fill(Song& song, const std::vector<Ev>& events) {
    int32_t last = SONG_LIST;
    // Each InsertEvent result becomes the anchor for the next insert, so events land in vector
    // order even when several share a time.
    for (const Ev& e : events) last = song.InsertEvent(SONG_LIST, last, e.time, e.status, 0, 0, e.text, 0);
}

// Converts unit by unit, which round-trips only the ASCII texts these tests use.
std::string Narrow(const std::u16string& text) { return std::string(text.begin(), text.end()); }
std::u16string Wide(const std::string& text) { return std::u16string(text.begin(), text.end()); }

TEST(ExtractLyrics, RunningTextWithHyphensAndLineBreaks) {
    struct Case {
        const char* what;
        std::vector<Ev> events;
        std::string editor;  // before
        std::string expected;
    } const cases[] = {
        {"syllables of a word joined, words keep their spaces",
         {{0, "Hel"}, {1, "lo "}, {2, "world "}, {3, "\r"}, {4, "good"}, {5, "bye "}},
         "", "Hel-lo world \r\ngood-bye "},
        {"two line breaks give an empty line", {{0, "Hel"}, {1, "lo "}, {2, "\r"}, {3, "\r"}, {4, "you "}}, "",
         "Hel-lo \r\n\r\nyou "},
        {"no line break before the first text", {{0, "\r"}, {1, "one "}, {2, "\r"}, {3, "two"}}, "", "one \r\ntwo"},
        {"an editor of spaces takes no line break", {{0, "\rone"}}, "  ", "  one"},
        {"joined to an editor that ends with a letter", {{0, "lo "}}, "Hel", "Hel-lo "},
        {"no hyphen after a line end, a space or a slash", {{0, "a"}}, "x\r\n", "x\r\na"},
        {"slash and backslash start a line and a word", {{0, "one"}, {1, "/two"}, {2, "\\three"}}, "",
         "one\r\ntwo\r\nthree"},
        {"a syllable starting with a space starts a word", {{0, "one"}, {1, " two"}}, "", "one two"},
        {"@ headers, text events and empty texts are left out",
         {{0, "@TTitle"}, {0, "@LEnglish"}, {1, "la", kTextEvent}, {2, ""}, {3, "sing"}}, "", "sing"},
        {"a song without lyrics leaves the editor alone", {{0, "x", kTextEvent}}, "kept", "kept"},
    };
    // A fresh song per case keeps events from carrying over; the editor starts with the case's
    // text because extraction appends to it, e.g. "Hel" plus syllable "lo " gives "Hel-lo ".
    for (const Case& k : cases) {
        Song song;
        Fill(song, k.events);
        std::u16string editor = Wide(k.editor);
        ExtractLyrics(song, editor);
        EXPECT_EQ(Narrow(editor), k.expected) << k.what;
    }
}

TEST(ExtractLyrics, FollowsTheLyricCode) {
    Song song;
    // With the lyric code switched to kTextEvent, the kLyricEvent syllable is the one skipped.
    song.lyricEventType = kTextEvent;
    Fill(song, {{0, "text ", kTextEvent}, {1, "lyric ", kLyricEvent}});
    std::u16string editor;
    ExtractLyrics(song, editor);
    EXPECT_EQ(Narrow(editor), "text ");
}

TEST(ExtractChords, EverySymbolWithASpaceOnOneLine) {
    Song song;
    Fill(song, {Chord(0, "C"), {0, "one "}, Chord(10, "G"), {20, "\r"}, Chord(30, "Am"), {40, "7F 7F", kSequencerEvent},
                Chord(50, "F")});
    std::u16string editor = u"x";
    ExtractChords(song, editor);
    // Line breaks and syllables add nothing here; each chord symbol gets one trailing space after
    // the existing "x".
    EXPECT_EQ(Narrow(editor), "xC G Am F ") << "appended; a sequencer event that is no chord is left out";
}

TEST(ExtractChordsAndLyrics, ChordLinesAboveLyricLines) {
    struct Case {
        const char* what;
        std::vector<Ev> events;
        std::string expected;
    } const cases[] = {
        {"a chord wider than its syllable: the filler after it becomes the hyphen",
         {Chord(0, "Am7"), {0, "Hel"}, {100, "lo "}}, "Am7    \r\nHel-lo "},
        {"each chord over the first letter of its syllable",
         {Chord(0, "C"), {0, "Hel"}, {100, "lo "}, Chord(200, "G"), {200, "world "}}, "C      G     \r\nHel-lo world "},
        {"a line break ends a pair of lines; no line end after the last",
         {Chord(0, "F"), {0, "one "}, {50, "\r"}, {100, "two "}}, "F   \r\none \r\n    \r\ntwo "},
        {"line breaks without text make no empty lines", {{0, "\r"}, {10, "\r"}, {20, "a "}, {30, "\r"}, {40, "\r"}},
         "  \r\na \r\n"},
        {"a syllable starting with a space moves its chord over the letter",
         {{0, "one"}, Chord(100, "D"), {100, " two "}}, "    D   \r\none two "},
        {"@ headers are left out", {{0, "@TTitle"}, {10, "la "}}, "   \r\nla "},
    };
    // Chord line is padded to the lyric line's width: "C" over "Hel" then "G" over "world" puts G
    // at column 7, since "Hel-lo " is 7 wide, and both lines reach 13.
    for (const Case& k : cases) {
        Song song;
        Fill(song, k.events);
        std::u16string editor;
        ExtractChordsAndLyrics(song, editor);
        EXPECT_EQ(Narrow(editor), k.expected) << k.what;
    }
}

TEST(ExtractForMode, ChoosesTheFormAndTouchesNoEvent) {
    Song song;
    Fill(song, {Chord(0, "C"), {0, "la "}});
    const struct {
        int mode;
        std::string expected;
    } cases[] = {{kModeWords, "la "}, {kModeLines, "la "}, {kModeChords, "C "}, {kModeChordsAndLyrics, "C  \r\nla "}};
    for (const auto& k : cases) {
        std::u16string editor;
        ExtractForMode(song, k.mode, editor);
        EXPECT_EQ(Narrow(editor), k.expected) << k.mode;
    }
    // Extraction only reads events, so neither a change flag nor an undo caption may appear.
    EXPECT_FALSE(song.Changed());
    EXPECT_EQ(song.undoCaption, "");
}

// What is left of a song with every kind of text after Remove in a mode: status and text.
TEST(RemoveLyricsAndChords, ByDisplayModeWithAnUndoSnapshot) {
    // Mixes a header, a text event, a chord, syllables, an empty event of status 0x90, a line
    // break and a non-chord sequencer text, so each mode's removal set is visible in what remains.
    const std::vector<Ev> song = {{0, "@TTitle"}, {0, "la", kTextEvent}, Chord(0, "C"), {0, "Hel"}, {0, "", 0x90},
                                  {10, "\r"},     {10, "7F 7F", kSequencerEvent},        {20, "lo "}};
    const struct {
        int mode;
        std::vector<std::string> left;
    } cases[] = {
        {kModeWords, {ChordDataFromSymbol("C"), "", "7F 7F"}},
        {kModeLines, {ChordDataFromSymbol("C"), "", "7F 7F"}},
        {kModeChords, {"@TTitle", "la", "Hel", "", "\r", "7F 7F", "lo "}},
        {kModeChordsAndLyrics, {"", "7F 7F"}},
    };
    for (const auto& k : cases) {
        Song s;
        Fill(s, song);
        RemoveLyricsAndChords(s, k.mode);
        std::vector<std::string> left;
        // Collects texts in list order, so the expected vectors also check that survivors keep
        // their order.
        for (int32_t i = s[SONG_LIST].next; i != 0; i = s[i].next) left.push_back(s[i].text.str());
        EXPECT_EQ(left, k.left) << k.mode;
        EXPECT_TRUE(s.Changed());
        EXPECT_EQ(s.undoCaption, "Undo remove");

        // Undo must restore all eight events, not just the ones a single mode removed.
        UndoLastAction(s);
        int32_t count = 0;
        for (int32_t i = s[SONG_LIST].next; i != 0; i = s[i].next) ++count;
        EXPECT_EQ(count, static_cast<int32_t>(song.size())) << "undo brings every event back";
    }
}

TEST(ChangeLyricEventType, RecodesEveryLyricEvent) {
    Song song;
    Fill(song, {{0, "one "}, {0, "", 0x90}, {10, "\r"}, {20, "two "}});
    auto statuses = [&song] {
        std::vector<int> out;
        for (int32_t i = song[SONG_LIST].next; i != 0; i = song[i].next) out.push_back(song[i].status);
        return out;
    };
    ChangeLyricEventType(song, kTextEvent);
    EXPECT_EQ(song.lyricEventType, kTextEvent);
    // Every kLyricEvent event, line breaks included, takes the literal status 1 the test expects
    // for kTextEvent; the 0x90 event is untouched.
    EXPECT_EQ(statuses(), (std::vector<int>{1, 0x90, 1, 1}));
    ChangeLyricEventType(song, kTextEvent);
    EXPECT_EQ(statuses(), (std::vector<int>{1, 0x90, 1, 1})) << "the type already chosen changes nothing";
    ChangeLyricEventType(song, kLyricEvent);
    EXPECT_EQ(song.lyricEventType, kLyricEvent);
    EXPECT_EQ(statuses(), (std::vector<int>{5, 0x90, 5, 5}));
    // Recoding sets no change flag, unlike RemoveLyricsAndChords.
    EXPECT_FALSE(song.Changed());
}

}  // namespace
}  // namespace corvane
