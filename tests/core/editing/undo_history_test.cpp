/*
 * Drives edits of a small song through its undo history and checks that Undo and Redo bring back
 * exactly the song each step started from or ended with. Dump renders the event list in order, the
 * free list and the highest index, so a restored song compares equal only if the same records sit
 * at the same indices. Fixture builds the song and the output, mixer and tap state that each edit
 * lambda works on. The first test keeps one dump per edit, undoes down through each stop and
 * redoes back up. The remaining tests cover Redo being cleared, NewSong, a lyric type change,
 * mixer slider tracking and the memory bound.
 */
#include "core/songstore/undo_history.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "core/editing/extract.h"
#include "core/editing/transpose.h"
#include "core/editing/undo_clipboard.h"
#include "core/lyrics/display_mode.h"
#include "core/lyrics/tapping.h"
#include "core/lyrics/word_edits.h"
#include "core/playback/midi_out.h"
#include "core/playback/mixer.h"
#include "core/songstore/song.h"
#include "tests/support/recording_midi_device.h"
#include "tests/support/scripted_prompts.h"

namespace corvane {
namespace {

// The song as `corvane-cli dump` prints it (header, then index, time, status, data, track,
// partner and text of each event), and the pool's free records and highest index, so that an
// undo must give back the very records, not copies.
std::string Dump(const Song& song) {
    const SongHeader& h = song.header();
    std::string out = "header " + std::to_string(h.division) + " " + std::to_string(h.beatsPerBar) + " " +
                      std::to_string(h.beatUnit) + " " + std::to_string(h.tempoBpm) + " format " +
                      std::to_string(song.fileFormat) + " tracks " + std::to_string(song.trackCount) + " type " +
                      std::to_string(song.lyricEventType) + "\n";
    // Index 0 ends a list, so following next from SONG_LIST prints events in song order, whatever
    // their indices.
    for (int32_t i = song[SONG_LIST].next; i != 0; i = song[i].next) {
        const MidiEvent& e = song[i];
        // Every field is widened to long so the braced list has one element type; the record index
        // comes first so a step rebuilt at another index fails the comparison.
        for (const long value : {long{i}, long{e.time}, long{e.status}, long{e.data1}, long{e.data2}, long{e.track},
                                 long{e.partner}}) {
            out += std::to_string(value) + " ";
        }
        out += "\"" + e.text.str() + "\"\n";
    }
    out += "free";
    // The free records are walked the same way, so an undo must also restore which records are
    // free and in what order.
    for (int32_t i = song[FREE_LIST].next; i != 0; i = song[i].next) out += " " + std::to_string(i);
    out += "\nhighest " + std::to_string(song.HighestIndex()) + "\n";
    return out;
}

// Four bars of 4/4 at division 480: a note pair in each bar, lyrics in bar 2, a bank select
// and a system exclusive message at the start.
struct Fixture {
    Song song;
    RecordingDeviceLayer devices;
    test::ScriptedPrompts prompts;
    // Declared after devices and prompts, which it is built from, because members are constructed
    // in declaration order.
    MidiOut out{devices, prompts};
    Mixer mixer;
    TapEditor editor;
    LyricEntryCounters counters;
    // Set by the constructor: lyric is the index of the "Hel" event in bar 2, and note is that of
    // the first note-on.
    int32_t lyric = 0, note = 0;

    Fixture() {
        out.BuildMidiOutMenu();
        song.header().tempoBpm = 100;
        // Each insert goes after the record returned by the one before, so at always names the
        // last event and the list stays in time order.
        int32_t at = song.InsertEvent(SONG_LIST, SONG_LIST, 0, kSysExEvent, 0, 0, "F0 41 10 F7", 0);
        at = song.InsertEvent(SONG_LIST, at, 0, 176, 0, 1, {}, 0);
        for (int bar = 0; bar < 4; ++bar) {
            // Bar b's note starts at b * 1920 and ends half a bar later; for bar 1 that is 1920 to
            // 2880, with the lyrics at 1920 and 2400 in between.
            const int32_t on = song.InsertEvent(SONG_LIST, at, bar * 1920, 0x90, 60 + bar, 100, {}, 0);
            if (bar == 0) note = on;
            at = on;
            if (bar == 1) {
                lyric = at = song.InsertEvent(SONG_LIST, at, 1920, kLyricEvent, 0, 0, "Hel", 0);
                at = song.InsertEvent(SONG_LIST, at, 2400, kLyricEvent, 0, 0, "lo ", 0);
            }
            at = song.InsertEvent(SONG_LIST, at, bar * 1920 + 960, 0x80, 60 + bar, 0, {}, on);
            // The note-off got the note-on as its partner when inserted; this points the note-on
            // back at it, so the pair is linked both ways.
            song[on].partner = at;
        }
        editor.text = u"one two three\r\n";
        counters = SetInitialSkipLine(editor.text, 0, false);
    }
    void TapAt(int32_t now) {
        // The play cursor is the first event later than now: TapAt(2000) passes the note and "Hel"
        // at 1920 and stops on "lo " at 2400.
        int32_t cursor = song[SONG_LIST].next;
        while (cursor != 0 && song[cursor].time <= now) cursor = song[cursor].next;
        Tap(song, editor, counters, kModeWords, cursor, now);
    }
};

using Edit = std::function<void(Fixture&)>;
// One edit of a case and the Undo caption expected right after it.
struct Named {
    std::string caption;  // the Undo entry after the edit
    Edit edit;
    bool joins = false;   // undone and redone with the edit before
};

TEST(UndoHistory, EveryStepUndoesAndRedoesToTheSameSong) {
    // Given to SetLyricText and not checked in this test.
    char32_t unencodable = 0;
    const struct Case {
        const char* name;
        std::vector<Named> edits;
    } cases[] = {
        {"taps and word edits",
         {{"Undo tap", [](Fixture& f) { f.TapAt(100); }},
          {"Undo tap", [](Fixture& f) { f.TapAt(2000); }},
          {"Undo edit", [&](Fixture& f) { SetLyricText(f.song, f.lyric, u"Hal", unencodable); }},
          {"Undo newline", [](Fixture& f) { InsertNewlineAfter(f.song, f.lyric); }},
          {"Undo chord", [](Fixture& f) { ApplyChordChoice(f.song, f.lyric, false, ChordChoice{}); }},
          {"Undo delete", [](Fixture& f) { DeleteWordEvent(f.song, f.lyric); }},
          {"Undo tap", [](Fixture& f) { f.TapAt(3000); }}}},
        {"bars cut, copied and pasted",
         {{"Undo cut", [](Fixture& f) { CopyBars(f.song, 2, 2, true); }},
          {"Undo paste", [](Fixture& f) { PasteBars(f.song, 1); }},
          {"Undo paste", [](Fixture& f) { CopyBars(f.song, 1, 1, false); }, true},  // a copy's notes-off
          {"Undo paste", [](Fixture& f) { PasteBars(f.song, 5); }}}},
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
               TakeUndoSnapshot(f.song, "paste");  // one step of several calls, the tempo with it
               f.song.header().tempoBpm = 140;
               CopyBars(f.song, 1, 1, false);
               PasteBars(f.song, 3);
               PasteBars(f.song, 3);
               // Closes the step opened by TakeUndoSnapshot; the tempo change, the copy and both
               // pastes are undone and redone as that one step.
               f.song.EndOpenSteps();
           }}}},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        // A fresh Fixture per case, so no history carries over between cases.
        Fixture f;
        // dumps[n] is the song after the first n edits; dumps[0] is the song as built.
        std::vector<std::string> dumps = {Dump(f.song)};
        for (const Named& e : k.edits) {
            e.edit(f);
            // Streaming dumps.size() names the failing edit; each change must also have emptied
            // Redo.
            EXPECT_EQ(f.song.undoCaption, e.caption) << dumps.size();
            EXPECT_EQ(f.song.redoCaption, "");
            dumps.push_back(Dump(f.song));
        }
        // Steps joined to the one before (a slider's drag, a copy) are undone with it.
        std::vector<size_t> stops = {0};
        for (size_t n = 1; n < k.edits.size(); ++n) {
            if (!k.edits[n].joins) stops.push_back(n);
        }
        // In the cut, copy and paste case, the join on edit 2 gives stops {0, 1, 3, 4}: three
        // Undos, the second taking back edits 1 and 2 together.
        stops.push_back(k.edits.size());
        for (size_t s = stops.size() - 1; s > 0; --s) {
            ASSERT_TRUE(f.song.Undo());
            EXPECT_EQ(Dump(f.song), dumps[stops[s - 1]]) << "undo to " << stops[s - 1];
        }
        EXPECT_FALSE(f.song.Undo());
        EXPECT_EQ(f.song.undoCaption, "");
        // Redo climbs the same stops back to the song after the last edit.
        for (size_t s = 1; s < stops.size(); ++s) {
            ASSERT_TRUE(f.song.Redo());
            EXPECT_EQ(Dump(f.song), dumps[stops[s]]) << "redo to " << stops[s];
        }
        EXPECT_FALSE(f.song.Redo());
        // With everything redone, the Undo caption is again that of the last edit.
        EXPECT_EQ(f.song.undoCaption, k.edits.back().caption);
    }
}

TEST(UndoHistory, ANewChangeClearsRedoAndLoadingOrNewClearsBoth) {
    Fixture f;
    char32_t unencodable = 0;
    const std::string before = Dump(f.song);
    // Two steps, an edit and then a delete; undoing the delete leaves the edit's caption on Undo
    // and the delete's on Redo.
    SetLyricText(f.song, f.lyric, u"Hi", unencodable);
    DeleteWordEvent(f.song, f.lyric);
    ASSERT_TRUE(f.song.Undo());
    EXPECT_EQ(f.song.undoCaption, "Undo edit");
    EXPECT_EQ(f.song.redoCaption, "Redo delete");
    InsertNewlineAfter(f.song, f.lyric);
    EXPECT_EQ(f.song.redoCaption, "") << "a new change clears Redo";
    EXPECT_FALSE(f.song.Redo());
    // The newline and the text edit are taken back, giving the song as built.
    ASSERT_TRUE(f.song.Undo());
    ASSERT_TRUE(f.song.Undo());
    EXPECT_EQ(Dump(f.song), before);

    // A change that leaves the song as it was is no step; a menu action is one all the same.
    f.mixer.SetChannelVolume(f.song, f.out, 1, 90);
    f.song.Undo();
    EXPECT_EQ(f.song.redoCaption, "Redo volume");
    // After those undos the lyric reads "Hel" again, so setting it makes no step and Redo keeps
    // its volume step.
    SetLyricText(f.song, f.lyric, u"Hel", unencodable);
    EXPECT_EQ(f.song.undoCaption, "") << "the same text again changes nothing";
    EXPECT_EQ(f.song.redoCaption, "Redo volume");
    TransposeSong(f.song, 0, DefaultTransposeChannels());
    EXPECT_EQ(f.song.undoCaption, "Undo transpose");
    EXPECT_EQ(f.song.redoCaption, "");

    f.song.NewSong();
    EXPECT_EQ(f.song.undoCaption, "");
    // NewSong empties both stacks, not only the captions.
    EXPECT_EQ(f.song.undoHistory().UndoCount() + f.song.undoHistory().RedoCount(), 0u);
}

TEST(UndoHistory, TheTextTypeSettingRecodesTheKeptSteps) {
    Fixture f;
    char32_t unencodable = 0;
    SetLyricText(f.song, f.lyric, u"Hal", unencodable);
    DeleteWordEvent(f.song, f.lyric);
    // The type change is not a step itself: the two Undos take back the delete and the edit, and
    // the lyric they restore already has the new type.
    ChangeLyricEventType(f.song, kTextEvent);
    const std::string recoded = Dump(f.song);
    ASSERT_TRUE(f.song.Undo());
    ASSERT_TRUE(f.song.Undo());
    EXPECT_EQ(f.song[f.lyric].status, kTextEvent) << "the lyric comes back as the type now chosen";
    EXPECT_EQ(f.song.lyricEventType, kTextEvent);
    // Redoing both steps gives exactly the song dumped after the type change.
    f.song.Redo();
    f.song.Redo();
    EXPECT_EQ(Dump(f.song), recoded);
}

TEST(UndoHistory, AMixerSliderFollowsItsVolumeEventThroughUndoAndRedo) {
    Fixture f;
    f.mixer.SetChannelVolume(f.song, f.out, 4, 50);
    // The index of the volume event the slider follows after the change.
    const int32_t event = f.mixer.channelVolumeEvent[4];
    f.song.Undo();
    // Called after each Undo or Redo so the mixer re-reads its volume events; after the undo the
    // channel is back at the default volume.
    f.mixer.FollowUndo(f.song);
    EXPECT_EQ(f.mixer.ChannelVolume(f.song, 4), Mixer::kDefaultVolume);
    f.song.Redo();
    f.mixer.FollowUndo(f.song);
    // Redo brings back the very record, so the slider follows the same index as before the undo.
    EXPECT_EQ(f.mixer.channelVolumeEvent[4], event);
    EXPECT_EQ(f.mixer.ChannelVolume(f.song, 4), 50);
}

// A synthetic history far larger than the bound: the oldest steps go, the newest stay, and
// the steps kept still undo to the song they were made from.
TEST(UndoHistory, TheOldestStepsAreDroppedBeyondTheMemoryBound) {
    Song song;
    int32_t at = SONG_LIST;
    // 20,000 notes at ticks 0 to 19999, each inserted after the last.
    for (int n = 0; n < 20000; ++n) at = song.InsertEvent(SONG_LIST, at, n, 0x90, 60, 100, {}, 0);
    // 1 << 20 is 1,048,576 bytes; at about 240 KB a step only some four steps fit, hence the
    // bounds of 2 and 10 below.
    song.undoHistory().SetLimit(size_t{1} << 20);
    std::vector<std::string> dumps;
    for (int step = 0; step < 200; ++step) {
        dumps.push_back(Dump(song));
        // One step per loop pass, covering the time shift made while it is in scope; each dump is
        // taken before its step.
        EditStep edit(song, "move");
        for (int32_t i = song[SONG_LIST].next; i != 0; i = song[i].next) song[i].time += 1;  // every record
    }
    const UndoHistory& history = song.undoHistory();
    EXPECT_LE(history.Bytes(), history.Limit());
    EXPECT_GT(history.UndoCount(), 2u);
    EXPECT_LT(history.UndoCount(), 10u) << "a step of 20,000 moved records takes about 240 KB";
    const size_t kept = history.UndoCount();
    // The nth Undo reaches the dump taken before the nth newest step, so the first Undo gives
    // dumps[199].
    for (size_t n = 1; n <= kept; ++n) {
        ASSERT_TRUE(song.Undo());
        EXPECT_EQ(Dump(song), dumps[dumps.size() - n]);
    }
    EXPECT_FALSE(song.Undo());

    // The newest step stays even when it alone is over the bound.
    song.undoHistory().SetLimit(1000);
    EXPECT_EQ(history.UndoCount(), 0u);
    EXPECT_EQ(history.RedoCount(), kept);
    { EditStep edit(song, "move"); song[song[SONG_LIST].next].status = 0x91; }
    EXPECT_EQ(history.UndoCount(), 1u);
    EXPECT_EQ(song.undoCaption, "Undo move");
}

}  // namespace
}  // namespace corvane
