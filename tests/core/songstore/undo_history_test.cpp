#include "core/songstore/undo_history.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "core/songstore/song.h"
#include "tests/support/song_view.h"

namespace corvane {
namespace {

// A synthetic history far larger than the bound: the oldest steps go, the newest stay, and
// the steps kept still undo to the song they were made from.
TEST(UndoHistory, TheOldestStepsAreDroppedBeyondTheMemoryBound) {
    Song song;
    int32_t at = SONG_LIST;
    for (int n = 0; n < 20000; ++n) at = song.InsertEvent(SONG_LIST, at, n, 0x90, 60, 100, {}, 0);
    // Each step moves 20,000 records: about 900 KB of images while it is made, 240 KB kept.
    song.undoHistory().SetLimit(size_t{2} << 20);
    std::vector<std::string> dumps;
    for (int step = 0; step < 200; ++step) {
        dumps.push_back(test::PoolDump(song));
        EditStep edit(song, "move");
        for (int32_t i = song[SONG_LIST].next; i != 0; i = song[i].next) song[i].time += 1;  // every record
    }
    const UndoHistory& history = song.undoHistory();
    EXPECT_LE(history.Bytes(), history.Limit());
    EXPECT_GT(history.UndoCount(), 2u);
    EXPECT_LT(history.UndoCount(), 10u) << "a step of 20,000 moved records takes about 240 KB";
    const size_t kept = history.UndoCount();
    for (size_t n = 1; n <= kept; ++n) {
        ASSERT_TRUE(song.Undo());
        EXPECT_EQ(test::PoolDump(song), dumps[dumps.size() - n]);
    }
    EXPECT_FALSE(song.Undo());

    // A small step fits where the steps undone were; a lower bound later keeps the newest step.
    song.undoHistory().SetLimit(1000);
    EXPECT_EQ(history.UndoCount(), 0u);
    EXPECT_EQ(history.RedoCount(), kept);
    { EditStep edit(song, "move"); song[song[SONG_LIST].next].status = 0x91; }
    EXPECT_EQ(history.UndoCount(), 1u);
    EXPECT_EQ(history.RedoCount(), 0u);
    EXPECT_EQ(song.undoCaption, "Undo move");
    song.undoHistory().SetLimit(10);
    EXPECT_EQ(history.UndoCount(), 1u) << "the newest step stays";
    ASSERT_TRUE(song.Undo());
    EXPECT_EQ(song[song[SONG_LIST].next].status, 0x90);
}

// A step that alone would not fit under the bound is not kept: the change is made, nothing
// can be undone, and the Undo entry says why; the next step that fits is kept again.
TEST(UndoHistory, AStepTooLargeToKeepEmptiesTheHistoryAndSaysWhy) {
    Song song;
    int32_t at = SONG_LIST;
    for (int n = 0; n < 5000; ++n) at = song.InsertEvent(SONG_LIST, at, n, 0x90, 60, 100, {}, 0);
    // Each record handed out for writing is saved while the step is made (40 bytes), and a record
    // that changed is kept before and after (80 bytes).
    song.undoHistory().SetLimit(size_t{230} << 10);
    auto transpose = [&song](int32_t every) {
        EditStep edit(song, "transpose");
        int32_t n = 0;
        for (int32_t i = song[SONG_LIST].next; i != 0; i = song[i].next) {
            if (n++ % every == 0) song[i].data1 = static_cast<int16_t>(song[i].data1 + 1);
        }
    };
    transpose(10);  // 500 records, 40 KB
    transpose(2);   // 2,500 records, 200 KB: kept, the older step goes to make room
    EXPECT_EQ(song.undoHistory().UndoCount(), 1u);
    EXPECT_EQ(song.undoCaption, "Undo transpose");
    transpose(1);   // 5,000 records, 400 KB: more than the bound
    EXPECT_EQ(song[song[SONG_LIST].next].data1, 63) << "the change is made";
    EXPECT_EQ(song.undoHistory().UndoCount() + song.undoHistory().RedoCount(), 0u);
    EXPECT_LE(song.undoHistory().Bytes(), song.undoHistory().Limit());
    EXPECT_EQ(song.undoCaption, "");
    EXPECT_EQ(song.undoUnavailable, "the change was too large to keep");
    EXPECT_FALSE(song.Undo());
    transpose(1000);
    EXPECT_EQ(song.undoCaption, "Undo transpose");
    EXPECT_LT(song.undoHistory().Bytes(), 2000u) << "5 records changed: the 4,995 only read are not kept";
    EXPECT_EQ(song.undoUnavailable, "");
    ASSERT_TRUE(song.Undo());
    EXPECT_EQ(song[song[SONG_LIST].next].data1, 63);
}

// Steps of many records, some changed and some only moved, across the journal's blocks.
TEST(UndoHistory, LargeMixedStepsUndoAndRedoExactly) {
    Song song;
    int32_t at = SONG_LIST;
    for (int n = 0; n < 10000; ++n) at = song.InsertEvent(SONG_LIST, at, n, 0x90, 60, 100, n % 7 == 0 ? "la " : "", 0);
    const std::string before = test::PoolDump(song);
    {
        EditStep edit(song, "paste");
        int32_t n = 0;
        for (int32_t i = song[SONG_LIST].next; i != 0; i = song[i].next, ++n) {
            song[i].time += 5;
            if (n % 3 == 0) song[i].data2 = 50;
            if (n % 11 == 0) song[i].text = "lo ";
        }
    }
    const std::string after = test::PoolDump(song);
    ASSERT_TRUE(song.Undo());
    EXPECT_EQ(test::PoolDump(song), before);
    ASSERT_TRUE(song.Redo());
    EXPECT_EQ(test::PoolDump(song), after);
}

// Records a step takes from beyond the pool's end are kept by the pool itself, not copied into
// the step: a million-syllable import costs the history almost nothing, and still undoes and
// redoes exactly, also with steps before and after it and records freed again inside it.
TEST(UndoHistory, NewRecordsUndoAndRedoWithoutBeingCopied) {
    Song song;
    int32_t at = SONG_LIST;
    for (int n = 0; n < 100; ++n) at = song.InsertEvent(SONG_LIST, at, n * 10, 0x90, 60, 100, {}, 0);
    std::vector<std::string> dumps = {test::PoolDump(song)};
    {
        EditStep edit(song, "delete");
        int32_t first = song[SONG_LIST].next;
        song.DeleteEvent(first);  // a free record the next step takes first
    }
    dumps.push_back(test::PoolDump(song));
    size_t saved = 0;
    {
        EditStep edit(song, "import");
        int32_t after = SONG_LIST;
        for (int n = 0; n < 20000; ++n) {
            after = song.InsertEvent(SONG_LIST, song.FindInsertPosition(n, after), n, kLyricEvent, 0, 0, "la ", 0);
        }
        int32_t freed = song[SONG_LIST].next;
        song.DeleteEvent(freed);  // taken and let go inside the step
        saved = song.undoHistory().SavedRecords();
    }
    EXPECT_LT(saved, 300u) << "only the records that were in the song before are saved";
    EXPECT_LT(song.undoHistory().Bytes(), size_t{40} << 10);
    dumps.push_back(test::PoolDump(song));
    { EditStep edit(song, "velocity"); song[song[SONG_LIST].next].data2 = 7; }
    dumps.push_back(test::PoolDump(song));

    for (int round = 0; round < 2; ++round) {
        for (size_t n = dumps.size() - 1; n > 0; --n) {
            ASSERT_TRUE(song.Undo());
            EXPECT_EQ(test::PoolDump(song), dumps[n - 1]) << n;
        }
        for (size_t n = 1; n < dumps.size(); ++n) {
            ASSERT_TRUE(song.Redo());
            EXPECT_EQ(test::PoolDump(song), dumps[n]) << n;
        }
    }
    // A new change after an undo takes the records back for itself; the import cannot come back.
    ASSERT_TRUE(song.Undo());
    ASSERT_TRUE(song.Undo());
    { EditStep edit(song, "tap"); song.InsertEvent(SONG_LIST, SONG_LIST, 0, kLyricEvent, 0, 0, "new ", 0); }
    EXPECT_FALSE(song.Redo());
    ASSERT_TRUE(song.Undo());
    EXPECT_EQ(test::PoolDump(song), dumps[1]);
}

// Steps with a merge key join the step before while it stands (a slider's drag), never a step
// that was undone, nor one with another key.
TEST(UndoHistory, MergedStepsJoinOnlyTheLastStepStillDone) {
    Song song;
    const int32_t note = song.InsertEvent(SONG_LIST, SONG_LIST, 0, 0xB0, 7, 100, {}, 0);
    auto drag = [&](int value, std::string_view key) {
        EditStep edit(song, "volume", key);
        song[note].data2 = static_cast<int16_t>(value);
    };
    drag(90, "slider 1");
    drag(80, "slider 2");
    ASSERT_TRUE(song.Undo());  // back to 90; the drag of slider 2 can be redone
    drag(70, "slider 1");      // the same key as the step still done, but after an undo: its own step
    ASSERT_TRUE(song.Undo());
    EXPECT_EQ(song[note].data2, 90);
    drag(60, "slider 1");
    drag(50, "slider 1");  // one drag: joins
    ASSERT_TRUE(song.Undo());
    EXPECT_EQ(song[note].data2, 90);
}

// "Changed" is the history standing elsewhere than at the last save, whichever way it got
// there; a place no undo or redo can reach again leaves the song changed until it is saved.
TEST(SavedMark, ChangedFollowsTheHistoryAgainstItsSavedPlace) {
    enum class Do { Edit, Undo, Redo, Save, Unsaved, NoChange, EmptyMenuAction, TooLarge, ClearHistory };
    using enum Do;
    struct Case {
        const char* what;
        std::vector<std::pair<Do, bool>> steps;  // an action, and whether the song is changed after it
    } const cases[] = {
        {"edit, undo, redo", {{Edit, true}, {Undo, false}, {Redo, true}, {Undo, false}}},
        {"saved after an undo",
         {{Edit, true}, {Edit, true}, {Undo, true}, {Save, false}, {Redo, true}, {Undo, false}, {Undo, true}, {Redo, false}}},
        {"a new edit after undoing past the save forgets the saved place",
         {{Edit, true}, {Save, false}, {Undo, true}, {Edit, true}, {Undo, true}, {Undo, true}, {Redo, true}}},
        {"a step that changes nothing",
         {{NoChange, false}, {Edit, true}, {Undo, false}, {NoChange, false}, {Redo, true}}},
        {"a menu action that changes nothing is a step all the same", {{EmptyMenuAction, true}, {Undo, false}}},
        {"a step too large to keep",
         {{Edit, true}, {Undo, false}, {TooLarge, true}, {Undo, true}, {Save, false}, {Edit, true}, {Undo, false}}},
        {"a recovered copy: changed, with nothing to undo",
         {{Unsaved, true}, {Undo, true}, {Edit, true}, {Undo, true}, {Redo, true}, {Save, false}, {Undo, true}, {Redo, false}}},
        {"emptying the history changes nothing",
         {{ClearHistory, false}, {Edit, true}, {ClearHistory, true}, {Undo, true}, {Save, false}, {ClearHistory, false}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Song song;
        const int32_t note = song.InsertEvent(SONG_LIST, SONG_LIST, 0, 0x90, 60, 100, {}, 0);
        ASSERT_FALSE(song.Changed()) << "a song built before any step is as saved";
        int16_t value = 0;
        for (size_t n = 0; n < c.steps.size(); ++n) {
            switch (c.steps[n].first) {
                case Edit: {
                    EditStep step(song, "edit");
                    song[note].data2 = ++value;
                    break;
                }
                case Undo: song.Undo(); break;
                case Redo: song.Redo(); break;
                case Save: song.MarkSaved(); break;
                case Unsaved: song.MarkUnsaved(); break;
                case NoChange: {
                    EditStep step(song, "edit");
                    song[note].data2 = std::as_const(song)[note].data2;
                    break;
                }
                case EmptyMenuAction: EditStep(song, "type 0", {}, true); break;
                case TooLarge: {
                    song.undoHistory().SetLimit(1);
                    {
                        EditStep step(song, "edit");
                        song[note].data2 = ++value;
                    }
                    ASSERT_EQ(song.undoUnavailable, "the change was too large to keep");
                    song.undoHistory().SetLimit(UndoHistory::kDefaultLimit);
                    break;
                }
                case ClearHistory: song.ClearUndoHistory(); break;
            }
            EXPECT_EQ(song.Changed(), c.steps[n].second) << "after action " << n;
        }
    }
}

// Steps dropped from the bottom of the history by its memory bound take the saved place with
// them, unless it is where undoing every step kept now ends.
TEST(SavedMark, TheMemoryBoundCanLeaveTheSavedPlaceBehind) {
    struct Case {
        int savedAfter;          // edits made when the song was saved
        std::vector<bool> undo;  // changed after each undo, down to the oldest step kept
    } const cases[] = {
        {0, {true, true}},  // the place before every edit: gone with the first step
        {1, {true, false}},  // the first step is gone, but undoing the others ends where it left the song
        {2, {false, true}},
        {3, {true, true}},   // the newest step, undone before the bound: the redo step keeps its place
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.savedAfter);
        Song song;
        for (int n = 0; n < 50; ++n) song.InsertEvent(SONG_LIST, SONG_LIST, 0, 0x90, 60, 100, {}, 0);
        auto edit = [&song](int16_t value) {
            EditStep step(song, "edit");
            for (int32_t i = song[SONG_LIST].next; i != 0; i = song[i].next) song[i].data2 = value;
        };
        if (c.savedAfter == 0) song.MarkSaved();
        for (int n = 1; n <= 3; ++n) {
            edit(static_cast<int16_t>(n));
            if (n == c.savedAfter) song.MarkSaved();
        }
        const bool redoSaved = c.savedAfter == 3;  // the saved step is undone when the bound is set
        if (redoSaved) {
            ASSERT_TRUE(song.Undo());
        }
        // Three steps of the same size: a bound of two keeps the newest two.
        UndoHistory& history = song.undoHistory();
        history.SetLimit(history.Bytes() / (history.UndoCount() + history.RedoCount()) * 2);
        ASSERT_EQ(history.UndoCount() + history.RedoCount(), 2u);
        if (redoSaved) {
            EXPECT_TRUE(song.Redo());
            EXPECT_FALSE(song.Changed()) << "a saved place among the redo steps is kept too";
        }
        for (const bool changed : c.undo) {
            ASSERT_TRUE(song.Undo());
            EXPECT_EQ(song.Changed(), changed);
        }
        EXPECT_FALSE(song.Undo());
        song.MarkSaved();
        EXPECT_FALSE(song.Changed()) << "a save is the new saved place";
    }
}

}  // namespace
}  // namespace corvane
