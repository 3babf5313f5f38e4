/*
 * Tests the bar clipboard (CopyBars, PasteBars and the bar-range checks its dialogs use) and the
 * undo history that every edit of a Song writes to. Songs are built by chaining InsertEvent calls,
 * each new event going after the one returned before. They are compared through List, Clipboard or
 * test::PoolDump; PoolDump covers the whole event pool, so undo and redo can be checked for exact
 * restoration. The EditUndo tests use a Fixture that ties a song to a recording MIDI output, a
 * mixer and a tap editor. They run sequences of edits, then walk every undo step back and every
 * redo step forward.
 */
#include "core/editing/undo_clipboard.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "core/editing/extract.h"
#include "core/editing/transpose.h"
#include "core/lyrics/display_mode.h"
#include "core/lyrics/tapping.h"
#include "core/lyrics/word_edits.h"
#include "core/playback/midi_out.h"
#include "core/playback/mixer.h"
#include "core/songstore/song.h"
#include "tests/support/recording_midi_device.h"
#include "tests/support/scripted_prompts.h"
#include "tests/support/song_view.h"

namespace corvane {
namespace {

// The part of an event these tests compare: time, status, first data byte and text. data2 and the
// links are left out.
struct Ev {
    int32_t time;
    int status, data1;
    std::string text;
    bool operator==(const Ev&) const = default;
};
std::ostream& operator<<(std::ostream& os, const Ev& e) { return os << "{" << e.time << " " << e.status << " " << e.data1 << " " << e.text << "}"; }

std::vector<Ev> List(const Song& song, int32_t head) {
    std::vector<Ev> out;
    // Walks a linked list from its head's next until index 0.
    for (int32_t i = song[head].next; i != 0; i = song[i].next) out.push_back({song[i].time, song[i].status, song[i].data1, song[i].text.str()});
    return out;
}

std::vector<Ev> Clipboard(const Song& song) {
    std::vector<Ev> out;
    // Clipboard events hold times relative to the start of the first copied bar, as the expected
    // lists below show.
    for (const MidiEvent& e : song.clipboard) out.push_back({e.time, e.status, e.data1, e.text.str()});
    return out;
}

// In 4/4 at division 480 a bar is 1920 ticks: a note on in each of bars 1 to 6, a lyric in bar 2.
struct SixBars {
    Song song;
    SixBars() {
        int32_t at = SONG_LIST;
        for (int bar = 0; bar < 6; ++bar) {
            // Each note sits 10 ticks into its bar, at bar × 1920 + 10, with pitches 60 to 65. The
            // lyric at tick 1940 falls in bar 2.
            at = song.InsertEvent(SONG_LIST, at, bar * 1920 + 10, 0x90, 60 + bar, 100, {}, 0);
            if (bar == 1) at = song.InsertEvent(SONG_LIST, at, 1920 + 20, kLyricEvent, 0, 0, "two ", 0);
        }
    }
};

std::vector<Ev> NotesOff(int32_t time) {
    std::vector<Ev> out;
    // Controller 123 on each of the 16 channels, statuses 176 to 191: the block that bar edits put
    // at each seam.
    for (int channel = 0; channel < 16; ++channel) out.push_back({time, 176 + channel, 123, ""});
    return out;
}

std::vector<Ev> Join(std::initializer_list<std::vector<Ev>> parts) {
    std::vector<Ev> out;
    for (const auto& p : parts) out.insert(out.end(), p.begin(), p.end());
    return out;
}

// A paste that the test expects to succeed.
void Paste(Song& song, int32_t bar) {
    std::string error;
    // PasteBars reports a refusal through error, which is printed if the paste fails.
    EXPECT_TRUE(PasteBars(song, bar, error)) << error;
}

TEST(BarClipboard, CopyTakesTheBarsAndLeavesTheSongAsItWas) {
    SixBars s;
    const std::string before = test::PoolDump(s.song);
    // Bars 2 to 3 cover ticks 1920 to 5759. The clipboard keeps their events relative to tick
    // 1920, so 1930 becomes 10 and 3850 becomes 1930.
    CopyBars(s.song, 2, 3, false);
    EXPECT_EQ(s.song.clipboardBars, 2);
    EXPECT_EQ(Clipboard(s.song), (std::vector<Ev>{{10, 0x90, 61, ""}, {20, kLyricEvent, 0, "two "}, {1930, 0x90, 62, ""}}));
    EXPECT_EQ(test::PoolDump(s.song), before);
    EXPECT_TRUE(s.song.undoCaption.empty()) << "a copy takes no snapshot";
    // Copying bars beyond the last event empties the clipboard, as the check below shows.
    CopyBars(s.song, 50, 60, false);
    EXPECT_EQ(test::PoolDump(s.song), before) << "bars past the end copy nothing and add nothing";
    EXPECT_TRUE(Clipboard(s.song).empty());
}

TEST(BarClipboard, CutClosesTheGapAndPasteOpensOne) {
    SixBars s;
    // The cut removes ticks 1920 to 5759 and moves later events back by 3840: 5770 becomes 1930,
    // 7690 becomes 3850 and 9610 becomes 5770. A block of notes-off marks the seam at 1920.
    CopyBars(s.song, 2, 3, true);
    const std::vector<Ev> afterCut = Join({{{10, 0x90, 60, ""}}, NotesOff(1920), {{1930, 0x90, 63, ""}},
                                           {{3850, 0x90, 64, ""}, {5770, 0x90, 65, ""}}});
    EXPECT_EQ(List(s.song, SONG_LIST), afterCut);

    // Paste the two bars in front of bar 3 (tick 3840): they come between, the rest moves on;
    // notes-off stand where the pasted bars begin and where the moved ones begin.
    Paste(s.song, 3);
    EXPECT_EQ(List(s.song, SONG_LIST),
              Join({{{10, 0x90, 60, ""}}, NotesOff(1920), {{1930, 0x90, 63, ""}}, NotesOff(3840),
                    {{3850, 0x90, 61, ""}, {3860, kLyricEvent, 0, "two "}, {5770, 0x90, 62, ""}}, NotesOff(7680),
                    {{7690, 0x90, 64, ""}, {9610, 0x90, 65, ""}}}));

    // A cut of bars past the song's end leaves nothing behind there.
    const std::string before = test::PoolDump(s.song);
    CopyBars(s.song, 50, 60, true);
    EXPECT_EQ(test::PoolDump(s.song), before);
}

// One note on each downbeat (4/4, division 480), each a beat long: a moved bar must sound as it
// did, so the notes-off of every bar edit stand in front of the note that starts on the bar line.
TEST(BarClipboard, NotesOnTheBarLineKeepSounding) {
    auto downbeats = [] {
        Song song;
        int32_t at = SONG_LIST;
        for (int bar = 0; bar < 5; ++bar) {
            // Each note-on and its note-off point at each other through partner. The note-off is
            // inserted with the note-on as its partner, and the note-on is then given the
            // note-off's index.
            const int32_t on = at = song.InsertEvent(SONG_LIST, at, bar * 1920, 0x90, 60 + bar, 100, {}, 0);
            at = song.InsertEvent(SONG_LIST, at, bar * 1920 + 480, 0x80, 60 + bar, 0, {}, on);
            song[on].partner = at;
        }
        return song;
    };
    auto note = [](int32_t time, int pitch) { return std::vector<Ev>{{time, 0x90, pitch, ""}, {time + 480, 0x80, pitch, ""}}; };
    struct Case {
        const char* name;
        std::function<void(Song&)> edit;
        std::vector<Ev> expected;
    } const cases[] = {
        {"copy of bar 2", [](Song& song) { CopyBars(song, 2, 2, false); },
         Join({note(0, 60), note(1920, 61), note(3840, 62), note(5760, 63), note(7680, 64)})},
        {"cut of bar 2", [](Song& song) { CopyBars(song, 2, 2, true); },
         Join({note(0, 60), NotesOff(1920), note(1920, 62), note(3840, 63), note(5760, 64)})},
        {"bar 2 pasted at bar 4",
         [](Song& song) {
             CopyBars(song, 2, 2, false);
             std::string error;
             PasteBars(song, 4, error);
         },
         Join({note(0, 60), note(1920, 61), note(3840, 62), NotesOff(5760), note(5760, 61), NotesOff(7680),
               note(7680, 63), note(9600, 64)})},
        {"bar 2 pasted at bar 1",
         [](Song& song) {
             CopyBars(song, 2, 2, false);
             std::string error;
             PasteBars(song, 1, error);
         },
         Join({NotesOff(0), note(0, 61), NotesOff(1920), note(1920, 60), note(3840, 61), note(5760, 62),
               note(7680, 63), note(9600, 64)})},
    };
    // Cut of bar 2: the block at 1920 comes before note 62, now moved to 1920. Paste at bar 4:
    // blocks at 5760 and 7680, each ahead of the note-on at that tick. Paste at bar 1: a block
    // even at tick 0, the song's start. A plain copy adds nothing.
    for (const Case& k : cases) {
        Song song = downbeats();
        k.edit(song);
        EXPECT_EQ(List(song, SONG_LIST), k.expected) << k.name;
    }
}

TEST(BarClipboard, APasteThatWouldOutgrowTheSongIsRefused) {
    // Division 32767 in 4/1: a bar is 4 × 131068 = 524272 ticks, so 4096 bars fit in 32 bits.
    struct Case {
        int32_t from, thru, at;
        bool fits;
        int32_t lastEvent = 1000;
    } const cases[] = {
        {1, 1, 4000, true}, {1, 1, 4096, true}, {1, 1, 4097, false}, {1, 2, 4095, true},
        {1, 2, 4096, false}, {1, 5000, 1, false}, {1, 4000, 1, true}, {1, 4096, 2, false},
        // The song's own last event moves on with the paste.
        {1, 1, 2, true, 2000000000}, {1, 1, 2, false, 2147000000},
    };
    // Bar 4096 ends at 4096 × 524272 = 2147418112 ticks, below 2^31 − 1 = 2147483647, so a paste
    // that would make the song reach past bar 4096 is refused. Pasting one bar at bar 2 also moves
    // the last event on by 524272: from 2000000000 it fits, but from 2147000000 it would reach
    // 2147524272 and is refused.
    for (const Case& k : cases) {
        Song song;
        // The fields are set in order as division, numerator, denominator and tempo, matching the
        // 4/1 at division 32767 above.
        song.header() = {32767, 4, 1, 120};
        const int32_t on = song.InsertEvent(SONG_LIST, SONG_LIST, 0, 0x90, 60, 100, {}, 0);
        song.InsertEvent(SONG_LIST, on, k.lastEvent, 0x80, 60, 0, {}, on);
        CopyBars(song, k.from, k.thru, false);
        const std::string before = test::PoolDump(song);
        std::string error;
        EXPECT_EQ(PasteBars(song, k.at, error), k.fits) << k.from << "-" << k.thru << " at " << k.at;
        if (k.fits) {
            for (int32_t i = song[SONG_LIST].next; i != 0; i = song[i].next) EXPECT_GE(song[i].time, 0);
            EXPECT_EQ(song.undoCaption, "Undo paste");
        } else {
            // A refused paste leaves the pool exactly as it was.
            EXPECT_EQ(test::PoolDump(song), before);
            EXPECT_EQ(error, "The bars cannot be pasted at bar " + std::to_string(k.at) +
                                 ": the song would be longer than a MIDI file can hold.");
            EXPECT_EQ(song.undoCaption, "") << "a refused paste is no step";
        }
    }
}

TEST(BarClipboard, PasteTwiceAndUndoRestoresTheSongAndTheTempo) {
    SixBars s;
    s.song.header().tempoBpm = 100;
    const std::vector<Ev> before = List(s.song, SONG_LIST);
    CopyBars(s.song, 1, 1, false);
    {
        EditStep step(s.song, "paste");  // one step of several calls, the tempo with it
        s.song.header().tempoBpm = 140;
        Paste(s.song, 7);
        Paste(s.song, 8);  // the clipboard stays for another paste
    }
    EXPECT_EQ(s.song.undoCaption, "Undo paste");
    // Bar 1 holds one note, so the clipboard still holds that one event after both pastes.
    EXPECT_EQ(Clipboard(s.song).size(), 1u);
    // One Undo takes back both pastes and the tempo change, because the EditStep made them a
    // single step.
    UndoLastAction(s.song);
    EXPECT_EQ(List(s.song, SONG_LIST), before);
    EXPECT_EQ(s.song.header().tempoBpm, 100);
    EXPECT_TRUE(s.song.undoCaption.empty());
}

TEST(BarClipboard, ANewSongEmptiesTheClipboard) {
    SixBars s;
    CopyBars(s.song, 2, 3, false);
    // NewSong also clears the clipboard and its bar count.
    s.song.NewSong();
    EXPECT_TRUE(s.song.clipboard.empty());
    EXPECT_EQ(s.song.clipboardBars, 0);
}

TEST(BarClipboard, TheDialogsCheckTheirBars) {
    struct Case {
        std::string from, thru;
        BarsCheck check;
        std::string message;
    } const cases[] = {
        {"2", "3", BarsCheck::Ok, ""},          {"3", "2", BarsCheck::BadRange, "Invalid range"},
        {"", "2", BarsCheck::BadFrom, "Bar from invalid"}, {"2", "abc", BarsCheck::BadThru, "Bar thru invalid"},
        {"10000", "2", BarsCheck::Ignore, ""},  {"2", "10000", BarsCheck::Ignore, ""},
        {"2.5", "2.5", BarsCheck::Ok, ""},      // halves to even: 2 and 2
        {"0.5", "3", BarsCheck::BadFrom, "Bar from invalid"}, {"-1e300", "3", BarsCheck::BadFrom, "Bar from invalid"},
    };
    for (const Case& k : cases) {
        int32_t from = 0, thru = 0;
        // from and thru receive the parsed bar numbers. Numbers are rounded half to even, so 2.5
        // gives 2, and 0.5 gives 0, which is below bar 1 and invalid. 10000 and 12000 give Ignore,
        // with no message.
        EXPECT_EQ(CheckBarRange(k.from, k.thru, from, thru), k.check) << k.from << " " << k.thru;
        // The second argument of BarsCheckMessage selects the single-bar wording used with
        // CheckBar.
        EXPECT_EQ(BarsCheckMessage(k.check, false), k.message) << k.from << " " << k.thru;
    }
    int32_t bar = 0;
    EXPECT_EQ(CheckBar("0", bar), BarsCheck::BadFrom);
    EXPECT_EQ(BarsCheckMessage(BarsCheck::BadFrom, true), "Bar invalid");
    EXPECT_EQ(CheckBar("12000", bar), BarsCheck::Ignore);
    // A leading blank is accepted.
    EXPECT_EQ(CheckBar(" 4", bar), BarsCheck::Ok);
    EXPECT_EQ(bar, 4);
}

// Every edit of the program is a step that Edit > Undo takes back and Edit > Redo makes again.
// Four bars of 4/4 at division 480: a note pair in each bar, lyrics in bar 2, a bank select
// and a system exclusive message at the start.
struct Fixture {
    Song song;
    RecordingDeviceLayer devices;
    test::ScriptedPrompts prompts;
    // MidiOut is built from devices and prompts, so those members must be declared before it:
    // members are initialised in declaration order.
    MidiOut out{devices, prompts};
    Mixer mixer;
    TapEditor editor;
    LyricEntryCounters counters;
    int32_t lyric = 0, note = 0;

    Fixture() {
        out.BuildMidiOutMenu();
        song.header().tempoBpm = 100;
        // A system exclusive message and a bank select on channel 1 (controller 0, value 1) at
        // tick 0, so that ConvertToGM has something to remove.
        int32_t at = song.InsertEvent(SONG_LIST, SONG_LIST, 0, kSysExEvent, 0, 0, "F0 41 10 F7", 0);
        at = song.InsertEvent(SONG_LIST, at, 0, 176, 0, 1, {}, 0);
        for (int bar = 0; bar < 4; ++bar) {
            // Each note-on goes at the bar line and its note-off half a bar later, at bar × 1920 +
            // 960, with partner linking both ways. Bar 2 also gets the syllables at 1920 and 2400
            // between them.
            const int32_t on = song.InsertEvent(SONG_LIST, at, bar * 1920, 0x90, 60 + bar, 100, {}, 0);
            if (bar == 0) note = on;
            at = on;
            if (bar == 1) {
                lyric = at = song.InsertEvent(SONG_LIST, at, 1920, kLyricEvent, 0, 0, "Hel", 0);
                at = song.InsertEvent(SONG_LIST, at, 2400, kLyricEvent, 0, 0, "lo ", 0);
            }
            at = song.InsertEvent(SONG_LIST, at, bar * 1920 + 960, 0x80, 60 + bar, 0, {}, on);
            song[on].partner = at;
        }
        editor.text = u"one two three\r\n";
        counters = SetInitialSkipLine(editor.text, 0, false);
    }
    // A tap during the playback numbered `take`.
    void TapAt(int32_t now, int take = 1) {
        // cursor ends on the first event after now, or on 0 at the end of the list. Taps made in
        // the same take are expected to join into one step.
        int32_t cursor = song[SONG_LIST].next;
        while (cursor != 0 && song[cursor].time <= now) cursor = song[cursor].next;
        Tap(song, editor, counters, kModeWords, cursor, now, take);
    }
};

using Edit = std::function<void(Fixture&)>;
struct Named {
    std::string caption;  // the Undo entry after the edit
    Edit edit;
    bool joins = false;   // undone and redone with the edit before
};

TEST(EditUndo, EveryStepUndoesAndRedoesToTheSameSong) {
    char32_t unencodable = 0;
    const struct Case {
        const char* name;
        std::vector<Named> edits;
    } cases[] = {
        {"taps and word edits",
         {{"Undo recording", [](Fixture& f) { f.TapAt(100); }},
          {"Undo recording", [](Fixture& f) { f.TapAt(2000); }, true},  // the same playback
          {"Undo edit", [&](Fixture& f) { SetLyricText(f.song, f.lyric, u"Hal", unencodable); }},
          {"Undo newline", [](Fixture& f) { InsertNewlineAfter(f.song, f.lyric); }},
          {"Undo chord", [](Fixture& f) { ApplyChordChoice(f.song, f.lyric, false, ChordChoice{}); }},
          {"Undo delete", [](Fixture& f) { DeleteWordEvent(f.song, f.lyric); }},
          {"Undo recording", [](Fixture& f) { f.TapAt(3000); }}}},  // after a word edit, a step of its own
        {"bars cut, copied and pasted",
         {{"Undo cut", [](Fixture& f) { CopyBars(f.song, 2, 2, true); }},
          {"Undo paste", [](Fixture& f) { Paste(f.song, 1); }},
          {"Undo paste", [](Fixture& f) {
               CopyBars(f.song, 1, 1, false);  // no step: the song is as it was
               Paste(f.song, 5);
           }}}},
        {"whole-song edits",
         {{"Undo transpose", [](Fixture& f) { TransposeSong(f.song, 5, DefaultTransposeChannels()); }},
          {"Undo convert to GM", [](Fixture& f) { ConvertToGM(f.song); }},
          {"Undo type 0", [](Fixture& f) { ConvertToType0(f.song); }},
          {"Undo remove", [](Fixture& f) { RemoveLyricsAndChords(f.song, kModeWords); }}}},
        {"mixer and tempo",
         {{"Undo volume", [](Fixture& f) { f.mixer.SetChannelVolume(f.song, f.out, 2, 80); }},
          {"Undo volume", [](Fixture& f) { f.mixer.SetChannelVolume(f.song, f.out, 2, 70); }, true},  // one drag
          {"Undo volume", [](Fixture& f) { f.mixer.SetChannelVolume(f.song, f.out, 5, 30); }},
          {"Undo paste", [](Fixture& f) {
               EditStep step(f.song, "paste");  // one step of several calls, the tempo with it
               f.song.header().tempoBpm = 140;
               CopyBars(f.song, 1, 1, false);
               Paste(f.song, 3);
               Paste(f.song, 3);
           }}}},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        Fixture f;
        // dumps[n] is the pool after the first n edits; dumps[0] is the untouched fixture.
        std::vector<std::string> dumps = {test::PoolDump(f.song)};
        for (const Named& e : k.edits) {
            e.edit(f);
            EXPECT_EQ(f.song.undoCaption, e.caption) << dumps.size();
            EXPECT_EQ(f.song.redoCaption, "");
            dumps.push_back(test::PoolDump(f.song));
        }
        // Steps joined to the one before (a slider's drag) are undone with it.
        std::vector<size_t> stops = {0};
        // stops lists the edit counts at which an undo step ends. In the taps case edit 1 joins
        // edit 0, so stops is 0, 2, 3, 4, 5, 6, 7. The first undo then goes from dumps[7] to
        // dumps[6] and the last from dumps[2] to dumps[0].
        for (size_t n = 1; n < k.edits.size(); ++n) {
            if (!k.edits[n].joins) stops.push_back(n);
        }
        stops.push_back(k.edits.size());
        // Undo walks the stops backwards and Redo forwards; once all are used up, both return
        // false.
        for (size_t s = stops.size() - 1; s > 0; --s) {
            ASSERT_TRUE(f.song.Undo());
            EXPECT_EQ(test::PoolDump(f.song), dumps[stops[s - 1]]) << "undo to " << stops[s - 1];
        }
        EXPECT_FALSE(f.song.Undo());
        EXPECT_EQ(f.song.undoCaption, "");
        for (size_t s = 1; s < stops.size(); ++s) {
            ASSERT_TRUE(f.song.Redo());
            EXPECT_EQ(test::PoolDump(f.song), dumps[stops[s]]) << "redo to " << stops[s];
        }
        EXPECT_FALSE(f.song.Redo());
        // After every step is redone, the Undo entry is again the last edit's caption.
        EXPECT_EQ(f.song.undoCaption, k.edits.back().caption);
    }
}

TEST(EditUndo, ANewChangeClearsRedoAndLoadingOrNewClearsBoth) {
    Fixture f;
    char32_t unencodable = 0;
    const std::string before = test::PoolDump(f.song);
    SetLyricText(f.song, f.lyric, u"Hi", unencodable);
    DeleteWordEvent(f.song, f.lyric);
    // Undo takes back the delete, so Undo now offers the text edit and Redo offers the delete.
    ASSERT_TRUE(f.song.Undo());
    EXPECT_EQ(f.song.undoCaption, "Undo edit");
    EXPECT_EQ(f.song.redoCaption, "Redo delete");
    InsertNewlineAfter(f.song, f.lyric);
    EXPECT_EQ(f.song.redoCaption, "") << "a new change clears Redo";
    EXPECT_FALSE(f.song.Redo());
    ASSERT_TRUE(f.song.Undo());
    // The two undos take back the newline and the text edit, returning to the fixture's pool.
    ASSERT_TRUE(f.song.Undo());
    EXPECT_EQ(test::PoolDump(f.song), before);

    // A change that leaves the song as it was is no step; a menu action is one all the same.
    f.mixer.SetChannelVolume(f.song, f.out, 1, 90);
    f.song.Undo();
    EXPECT_EQ(f.song.redoCaption, "Redo volume");
    // Setting the syllable to its current text, "Hel", records no step and keeps "Redo volume".
    // ConvertToType0 is recorded anyway and clears Redo.
    SetLyricText(f.song, f.lyric, u"Hel", unencodable);
    EXPECT_EQ(f.song.undoCaption, "") << "the same text again changes nothing";
    EXPECT_EQ(f.song.redoCaption, "Redo volume");
    ConvertToType0(f.song);
    EXPECT_EQ(f.song.undoCaption, "Undo type 0");
    EXPECT_EQ(f.song.redoCaption, "");

    // NewSong empties both the undo and the redo history.
    f.song.NewSong();
    EXPECT_EQ(f.song.undoCaption, "");
    EXPECT_EQ(f.song.undoHistory().UndoCount() + f.song.undoHistory().RedoCount(), 0u);
}

TEST(EditUndo, TheTextTypeSettingRecodesTheKeptSteps) {
    Fixture f;
    char32_t unencodable = 0;
    SetLyricText(f.song, f.lyric, u"Hal", unencodable);
    DeleteWordEvent(f.song, f.lyric);
    // Changing the lyric event type also rewrites the kept steps. The lyric that was edited and
    // deleted comes back from undo with the new type, and redoing both steps gives the same pool
    // as just after the change.
    ChangeLyricEventType(f.song, kTextEvent);
    const std::string recoded = test::PoolDump(f.song);
    ASSERT_TRUE(f.song.Undo());
    ASSERT_TRUE(f.song.Undo());
    EXPECT_EQ(f.song[f.lyric].status, kTextEvent) << "the lyric comes back as the type now chosen";
    EXPECT_EQ(f.song.lyricEventType, kTextEvent);
    f.song.Redo();
    f.song.Redo();
    EXPECT_EQ(test::PoolDump(f.song), recoded);
}

TEST(EditUndo, AMixerSliderFollowsItsVolumeEventThroughUndoAndRedo) {
    Fixture f;
    f.mixer.SetChannelVolume(f.song, f.out, 4, 50);
    // The index of the volume event that channel 4's slider writes to.
    const int32_t event = f.mixer.channelVolumeEvent[4];
    f.song.Undo();
    // FollowUndo re-reads the slider state from the song after an Undo or Redo. With the volume
    // event undone the channel reads Mixer::kDefaultVolume; after Redo the same event index is
    // back with 50.
    f.mixer.FollowUndo(f.song);
    EXPECT_EQ(f.mixer.ChannelVolume(f.song, 4), Mixer::kDefaultVolume);
    f.song.Redo();
    f.mixer.FollowUndo(f.song);
    EXPECT_EQ(f.mixer.channelVolumeEvent[4], event);
    EXPECT_EQ(f.mixer.ChannelVolume(f.song, 4), 50);
}

}  // namespace
}  // namespace corvane
