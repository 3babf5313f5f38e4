#include "core/songstore/undo_history.h"

#include <gtest/gtest.h>

#include <string>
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
    song.undoHistory().SetLimit(size_t{1} << 20);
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
