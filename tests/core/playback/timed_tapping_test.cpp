#include "core/playback/timed_tapping.h"

#include <gtest/gtest.h>

#include <vector>

#include "core/lyrics/display_mode.h"
#include "core/songstore/song.h"
#include "tests/support/song_view.h"

namespace corvane {
namespace {

// 200 notes of 24 ticks, one every 48 ticks (50 ms at 120 per minute): 400 events over 10 s.
Song Notes() {
    Song song;
    int32_t at = SONG_LIST;
    for (int n = 0; n < 200; ++n) {
        const int32_t on = at = song.InsertEvent(SONG_LIST, at, n * 48, 0x90, 60 + n % 12, 100, {}, 0);
        at = song.InsertEvent(SONG_LIST, at, n * 48 + 24, 0x80, 60 + n % 12, 0, {}, on);
        song[on].partner = at;
    }
    return song;
}

// An import taps inside one surrounding step: the step saves the records the taps write, not
// the ones the silent player only reads (which would be every record played over).
TEST(TimedTapping, PlayingInsideAnOpenStepSavesOnlyWhatTheTapsChange) {
    Song alone = Notes(), inStep = Notes();
    const std::vector<uint32_t> presses = {1000, 2000, 3000};
    TapAtTimes(alone, u"one two three\r\n", 0, kModeWords, presses);
    EXPECT_EQ(alone.undoHistory().UndoCount(), 1u) << "one playback, one step";
    EXPECT_EQ(alone.undoCaption, "Undo recording");
    size_t saved = 0;
    {
        EditStep step(inStep, "import");
        const TapRun run = TapAtTimes(inStep, u"one two three\r\n", 0, kModeWords, presses);
        EXPECT_EQ(run.pressed, 3u);
        EXPECT_EQ(run.inserted, 3u);
        saved = inStep.undoHistory().SavedRecords();
    }
    EXPECT_LE(saved, 12u) << "three taps write a few records around each of three syllables";
    EXPECT_LE(inStep.undoHistory().Bytes(), alone.undoHistory().Bytes());
    EXPECT_GT(inStep.undoHistory().Bytes(), 0u);
    ASSERT_TRUE(inStep.Undo());
    EXPECT_EQ(test::Events(inStep), test::Events(Notes()));
}

// Presses at one time (LRC words with equal times) at the moment a note starts: the syllables
// follow the note, in the order of the text.
TEST(TimedTapping, PressesAtOneTimeFollowTheNoteDueThenInTheirOrder) {
    Song song = Notes();
    TapAtTimes(song, u"one two three\r\n", 0, kModeWords, {1000, 1000, 1000});  // tick 960: a note starts
    std::vector<std::pair<int, std::string>> at960;
    for (const auto& e : test::Events(song)) {
        if (e.time == 960) at960.push_back({e.status, e.text});
    }
    const std::vector<std::pair<int, std::string>> expected = {
        {0x90, ""}, {kLyricEvent, "one "}, {kLyricEvent, "two "}, {kLyricEvent, "three "}};
    EXPECT_EQ(at960, expected);
}

// A press the 32-bit clock cannot reach never wraps round to the start: it is past the song.
TEST(TimedTapping, PressesPastWhatTheClockReachesAreNotMade) {
    Song song = Notes();
    const TapRun run = TapAtTimes(song, u"one two\r\n", 0, kModeWords, {1000, uint32_t{1} << 31, 4000000000u});
    EXPECT_EQ(run.pressed, 1u);
    std::vector<std::string> lyrics;
    for (const auto& e : test::Events(song)) {
        if (e.status == kLyricEvent) lyrics.push_back(e.text);
    }
    EXPECT_EQ(lyrics, std::vector<std::string>{"one "});
}

}  // namespace
}  // namespace corvane
