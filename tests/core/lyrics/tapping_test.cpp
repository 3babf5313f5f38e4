/*
 * Checks tap entry of lyrics and chords: each press takes the next syllable, word, chord or line
 * from the editor's text and inserts it into the song at the press tick, with any line breaks owed
 * placed before it. Session builds a song of four note-ons together with the editor and counters.
 * Its Press gives TapLine or TapSyllable the play cursor, which is the first event after the
 * press, and Tapped then lists every non-note event for comparison. Further tests cover event
 * order at a shared tick, the selection after each press, the track given to tapped events, undo
 * steps per playback, refused characters and how file text becomes editor text.
 */
#include "core/lyrics/tapping.h"

#include <gtest/gtest.h>

#include <algorithm>

#include "core/lyrics/display_mode.h"
#include "core/songstore/song.h"

namespace corvane {
namespace {

// The status the tapped chord events are expected to carry in these cases.
constexpr int kChord = 127;

struct Shown {
    int32_t time;
    int status;
    std::string text;
    // Defaulted equality compares tick, status and text, so EXPECT_EQ can compare whole vectors of
    // them.
    bool operator==(const Shown&) const = default;
};
std::ostream& operator<<(std::ostream& os, const Shown& s) {
    std::string text;
    // Each CR prints as <CR>, so a line break that fails to match stays visible in the output.
    for (const char c : s.text) text += c == '\r' ? std::string("<CR>") : std::string(1, c);
    return os << "{" << s.time << " " << s.status << " \"" << text << "\"}";
}

// A song of notes at ticks 0, 1000, 2000 and 3000, played to by presses of the tap key at the
// given ticks, with the editor's caret before `caret` characters.
struct Session {
    Song song;
    TapEditor editor;
    LyricEntryCounters counters;
    std::vector<TapOutcome> outcomes;

    Session(std::u16string text, int32_t caret, int mode) {
        for (int32_t t = 0; t <= 3000; t += 1000) {
            // Each note goes where FindInsertPosition places its tick, giving notes at 0, 1000,
            // 2000 and 3000.
            song.InsertEvent(SONG_LIST, song.FindInsertPosition(t, SONG_LIST), t, 0x90, 60, 100, {}, 0);
        }
        editor.text = std::move(text);
        editor.selStart = caret;
        // Chord lines are looked for only in chords-and-lyrics mode.
        counters = SetInitialSkipLine(editor.text, caret, mode == kModeChordsAndLyrics);
    }
    // The next event the player handles at `now`: the first one after it.
    int32_t PlayCursor(int32_t now) const {
        // For now = 1000 this passes the notes at 0 and 1000 and returns the one at 2000; at 3000
        // or later it returns 0, the end of the list.
        int32_t i = song[SONG_LIST].next;
        while (i != 0 && song[i].time <= now) i = song[i].next;
        return i;
    }
    void Press(int mode, int32_t now) {
        // Line mode has its own call, which takes no counters; each outcome is kept for the tests
        // that read it.
        outcomes.push_back(mode == kModeLines ? TapLine(song, editor, PlayCursor(now), now)
                                              : TapSyllable(song, editor, counters, mode, PlayCursor(now), now));
    }
    // The tapped events: everything but the notes.
    std::vector<Shown> Tapped() const {
        std::vector<Shown> out;
        for (int32_t i = song[SONG_LIST].next; i != 0; i = song[i].next) {
            // The notes are all 0x90, so any other status marks an event made by the taps.
            if (song[i].status != 0x90) out.push_back({song[i].time, song[i].status, song[i].text.str()});
        }
        return out;
    }
};

// Chord data texts, compared verbatim with the text of the tapped chord events.
const std::string kC = "43 7B 01 31 00 7F 7F ", kG = "43 7B 01 35 00 7F 7F ", kAm7 = "43 7B 01 36 0A 7F 7F ";

TEST(Tapping, SyllablesWordsAndLineBreaks) {
    struct Case {
        const char* name;
        std::u16string text;
        int32_t caret;
        int mode;
        std::vector<int32_t> presses;
        std::vector<Shown> tapped;
    } const cases[] = {
        {"a continued syllable and a word; nothing before the caret owes no line", u"Hel-lo world", 0, kModeWords,
         {100, 200, 300}, {{100, 5, "Hel"}, {200, 5, "lo "}, {300, 5, "world "}}},
        {"a line break goes in front of the next syllable, at its time", u"one\r\ntwo\r\n", 0, kModeWords, {100, 1500},
         {{100, 5, "one "}, {1500, 5, "\r"}, {1500, 5, "two "}}},
        {"two blank lines: three line breaks", u"one\r\n\r\n\r\ntwo", 0, kModeWords, {100, 200},
         {{100, 5, "one "}, {200, 5, "\r"}, {200, 5, "\r"}, {200, 5, "\r"}, {200, 5, "two "}}},
        {"the caret at the start of a later line owes one line break", u"zero\r\none", 6, kModeWords, {100},
         {{100, 5, "\r"}, {100, 5, "one "}}},
        {"presses after the last syllable insert nothing", u"end", 0, kModeWords, {100, 200, 300},
         {{100, 5, "end "}}},
        {"chords, a symbol that names none is used up", u"C  Am7 -G H C", 0, kModeChords, {100, 200, 300, 400, 500},
         {{100, kChord, kC}, {200, kChord, kAm7}, {300, kChord, kG}, {500, kChord, kC}}},
        {"chords and lyrics: a chord in the syllable's column", u"C      G\r\nHel-lo world\r\nF\r\nla", 10,
         kModeChordsAndLyrics, {100, 200, 300, 400},
         {{100, 5, "\r"}, {100, 5, "Hel"}, {100, kChord, kC}, {200, 5, "lo "}, {300, 5, "world "}, {300, kChord, kG},
          {400, 5, "\r"}, {400, 5, "la "}, {400, kChord, "43 7B 01 34 00 7F 7F "}}},
        {"a whole line, its line break after it", u"see you to-\r\nnext one", 0, kModeLines, {100, 200},
         {{100, 5, "see "}, {100, 5, "you "}, {100, 5, "to"}, {100, 5, "\r"}, {200, 5, "next "}, {200, 5, "one "}}},
        {"two spaces in a line make a word of one space", u"a  b\r\n\r\n", 0, kModeLines, {100, 200},
         {{100, 5, "a "}, {100, 5, " "}, {100, 5, "b "}, {100, 5, "\r"}, {100, 5, "\r"}}},
        {"tapping between events of the same tick puts the syllable after them", u"on", 0, kModeWords, {1000},
         {{1000, 5, "on "}}},
        {"chords: the line ends passed over go in before the next chord", u"C G\r\nAm7\r\n\r\nC", 0, kModeChords,
         {100, 200, 300, 400, 500},
         {{100, kChord, kC}, {200, kChord, kG}, {300, 5, "\r"}, {300, kChord, kAm7}, {400, 5, "\r"}, {400, 5, "\r"},
          {400, kChord, kC}}},
        {"lines: a spaces-only line is passed over, its line end goes in before the next line",
         u"see you to-\r\nmor  row\r\n   \r\nlast line", 0, kModeLines, {100, 200, 300, 400, 500},
         {{100, 5, "see "}, {100, 5, "you "}, {100, 5, "to"}, {100, 5, "\r"}, {200, 5, "mor "}, {200, 5, " "},
          {200, 5, "row "}, {200, 5, "\r"}, {300, 5, "\r"}, {300, 5, "last "}, {300, 5, "line "}}},
        {"lines: the caret at a line's end goes on with the next line", u"one\r\ntwo\r\nthree", 3, kModeLines,
         {100, 200, 300}, {{100, 5, "\r"}, {100, 5, "two "}, {100, 5, "\r"}, {200, 5, "three "}}},
        {"lines: blank first lines", u"\r\n \r\nfirst\r\nsecond", 0, kModeLines, {100, 200, 300},
         {{100, 5, "\r"}, {100, 5, "\r"}, {100, 5, "first "}, {100, 5, "\r"}, {200, 5, "second "}}},
    };
    // Each case starts from a fresh session; in the two blank lines case, the press at 100 takes
    // "one " and the press at 200 puts three "\r" events at 200 before "two ".
    for (const Case& k : cases) {
        Session s(k.text, k.caret, k.mode);
        for (const int32_t now : k.presses) s.Press(k.mode, now);
        EXPECT_EQ(s.Tapped(), k.tapped) << k.name;
    }
}

TEST(Tapping, TheTappedEventsStandBetweenThePastAndTheComing) {
    Session s(u"a b", 0, kModeWords);
    // The cursor is then the note at 2000, so "a " goes after the note at 1000, and "b " at 1500
    // goes before the note at 2000.
    s.Press(kModeWords, 1000);  // as the note at 1000 plays
    s.Press(kModeWords, 1500);
    std::vector<std::pair<int32_t, std::string>> order;
    for (int32_t i = s.song[SONG_LIST].next; i != 0; i = s.song[i].next) order.push_back({s.song[i].time, s.song[i].text.str()});
    const std::vector<std::pair<int32_t, std::string>> expected = {
        {0, ""}, {1000, ""}, {1000, "a "}, {1500, "b "}, {2000, ""}, {3000, ""}};
    EXPECT_EQ(order, expected);
}

// The player may not yet have sent the note due at the moment of a press: the syllables tapped
// then still follow that note, in the order they were typed.
TEST(Tapping, TapsAtTheTimeOfANoteTheCursorHasNotPassedFollowIt) {
    Session s(u"a b c", 0, kModeWords);
    // The second event, the note at 1000, is handed in as the cursor, unchanged, for all three
    // presses.
    const int32_t noteAt1000 = s.song[s.song[SONG_LIST].next].next;
    for (int press = 0; press < 3; ++press) TapSyllable(s.song, s.editor, s.counters, kModeWords, noteAt1000, 1000);
    std::vector<std::pair<int32_t, std::string>> order;
    for (int32_t i = s.song[SONG_LIST].next; i != 0; i = s.song[i].next) order.push_back({s.song[i].time, s.song[i].text.str()});
    const std::vector<std::pair<int32_t, std::string>> expected = {{0, ""},      {1000, ""},    {1000, "a "},
                                                                   {1000, "b "}, {1000, "c "}, {2000, ""}, {3000, ""}};
    EXPECT_EQ(order, expected);
}

TEST(Tapping, TheTapCursorMovesOverWhatWasTaken) {
    struct Case {
        std::u16string text;
        int mode;
        std::vector<std::pair<int32_t, int32_t>> selections;  // after each press
    } const cases[] = {
        {u"Hel-lo world", kModeWords, {{0, 4}, {4, 2}, {7, 5}, {7, 5}}},  // the "-" is taken with its syllable
        {u"one two\r\n\r\nthree\r\n", kModeLines, {{0, 11}, {11, 7}, {18, 0}}},
    };
    for (const Case& k : cases) {
        Session s(k.text, 0, k.mode);
        for (const auto& expected : k.selections) {
            // Every press is at the same tick; only the selection it leaves is checked.
            s.Press(k.mode, 100);
            EXPECT_EQ(std::make_pair(s.editor.selStart, s.editor.selLength), expected);
        }
    }
}

// A song whose lyrics (or chords) lie on another track than the notes: events tapped at the tick
// of a word or chord join its track, so that a saved and reopened song keeps them in order beside
// it; elsewhere they go on the current track.
TEST(Tapping, TappedEventsBesideAWordAtTheirTickGoOnItsTrack) {
    struct Case {
        const char* name;
        int mode;
        std::u16string text;
        int32_t wordTrack;            // of a word (or chord) at 1000 and another at 1500; 0 for none
        int status;                   // of those two events
        std::vector<int32_t> tracks;  // of the tapped events, in song order
    } const cases[] = {
        {"words at the ticks of words on track 2", kModeWords, u"a\r\nb", 2, 5, {2, 2, 2}},
        {"lines at the tick of a word on track 3", kModeLines, u"a b\r\n", 3, 5, {3, 3, 3}},
        {"chords at the ticks of chords on track 4", kModeChords, u"C G", 4, kChord, {4, 4}},
        {"syllables at the ticks of chords on track 4", kModeWords, u"a b", 4, kChord, {4, 4}},
        {"no word at those ticks: the current track", kModeWords, u"a\r\nb", 0, 5, {1, 1, 1}},
    };
    for (const Case& k : cases) {
        Session s(k.text, 0, k.mode);
        std::vector<int32_t> given;
        // Two events at 1000 and 1500 on wordTrack, held in given so they are left out of the
        // tracks compared.
        if (k.wordTrack != 0) {
            for (const int32_t time : {1000, 1500}) {
                const int32_t e = s.song.InsertEvent(SONG_LIST, s.song.FindInsertPosition(time, SONG_LIST), time, k.status, 0,
                                                     0, k.status == kChord ? kG : "x ", 0);
                s.song[e].track = k.wordTrack;
                given.push_back(e);
            }
        }
        // A word at 500 on track 6 is no neighbour of presses at 1000 and 1500.
        const int32_t far = s.song.InsertEvent(SONG_LIST, s.song.FindInsertPosition(500, SONG_LIST), 500, 5, 0, 0, "y ", 0);
        s.song[far].track = 6;
        for (const int32_t now : {1000, 1500}) s.Press(k.mode, now);
        std::vector<int32_t> tracks;
        for (int32_t i = s.song[SONG_LIST].next; i != 0; i = s.song[i].next) {
            const MidiEvent& e = s.song[i];
            // Notes and the placed events are skipped, so what is left between 1000 and 1500 was
            // tapped; in the first case "a " at 1000 and the "\r" and "b " at 1500 make three.
            const bool before = e.status == 0x90 || std::find(given.begin(), given.end(), i) != given.end();
            if (e.time >= 1000 && e.time <= 1500 && !before) tracks.push_back(e.track);
        }
        EXPECT_EQ(tracks, k.tracks) << k.name;
    }
}

// One Undo takes back everything tapped during one playback; a word edit or an undo between
// two playbacks keeps them apart.
TEST(Tapping, TheTapsOfOnePlaybackAreOneUndoStep) {
    Session s(u"one two three four five six", 0, kModeWords);
    // The last argument numbers the playback; presses with the same number join one undo step.
    auto press = [&](int32_t now, int take) {
        Tap(s.song, s.editor, s.counters, kModeWords, s.PlayCursor(now), now, take);
    };
    press(100, 1);
    press(200, 1);
    EXPECT_EQ(s.song.undoCaption, "Undo recording");
    press(1100, 2);  // the next playback, straight after
    press(1200, 2);
    // This one Undo takes back both presses of playback 2, leaving those of playback 1.
    ASSERT_TRUE(s.song.Undo());
    EXPECT_EQ(s.Tapped(), (std::vector<Shown>{{100, 5, "one "}, {200, 5, "two "}}));
    EXPECT_EQ(s.song.redoCaption, "Redo recording");
    s.editor.selStart = 7;  // the tap cursor back after "two", as the user would put it
    s.editor.selLength = 0;
    // Playback 3 comes after an undo and makes a step of its own; undoing it and then playback 1
    // empties the song of taps, and nothing is left to undo.
    press(1300, 3);  // after an undo
    ASSERT_TRUE(s.song.Undo());
    EXPECT_EQ(s.Tapped(), (std::vector<Shown>{{100, 5, "one "}, {200, 5, "two "}}));
    ASSERT_TRUE(s.song.Undo());
    EXPECT_EQ(s.Tapped(), std::vector<Shown>{});
    EXPECT_FALSE(s.song.Undo());
}

TEST(Tapping, ASyllableTheSongCannotHoldIsUsedUpButNotInserted) {
    Session s(u"na\u00efve\r\n\u0151 r\u00fcck", 0, kModeWords);
    // Three presses take three syllables; the second one holds a character the song cannot hold.
    for (int32_t now : {100, 200, 300}) s.Press(kModeWords, now);
    EXPECT_EQ(s.Tapped(), (std::vector<Shown>{{100, 5, "na\xEFve "}, {300, 5, "\r"}, {300, 5, "r\xFC" "ck "}}))
        << "the line break owed waits for the next syllable that goes in";
    ASSERT_EQ(s.outcomes.size(), 3u);
    // The press counts as tapped and its syllable is used up, yet nothing goes in; refused holds
    // the text and unencodable the character.
    EXPECT_TRUE(s.outcomes[1].tapped);
    EXPECT_FALSE(s.outcomes[1].inserted);
    EXPECT_EQ(s.outcomes[1].refused, u"\u0151");
    EXPECT_EQ(s.outcomes[1].unencodable, U'\u0151');
}

TEST(EditorTextOfFile, EveryLineEndsWithCrLf) {
    struct Case {
        std::string file;
        std::u16string text;
    } const cases[] = {
        {"one\r\ntwo\r\n", u"one\r\ntwo\r\n"}, {"one\rtwo", u"one\r\ntwo\r\n"}, {"one\ntwo\n\n", u"one\r\ntwo\r\n\r\n"},
        {"", u""},                              {"caf\xE9", u"caf\u00e9\r\n"},
    };
    // Read as Windows-1252: CR, LF and CR LF all become CR LF, a last line without an ending gets
    // one, an empty file stays empty, and byte E9 becomes U+00E9.
    for (const Case& k : cases) EXPECT_EQ(EditorTextOfFile(k.file, "Windows-1252"), k.text) << k.file;
}

}  // namespace
}  // namespace corvane
