/*
 * Tests TempoMap, which maps ticks to milliseconds of playing time and back for a Song under
 * PlayingOptions. The options hold a start tick, a half-speed flag and a speed percentage. Times
 * are counted from the start tick, so earlier ticks come out negative. The cases cover tempo
 * changes around the start, out-of-range tempos, rounding and a song without division.
 */
#include "core/songstore/tempo_map.h"

#include <gtest/gtest.h>

#include <vector>

#include "core/songstore/song.h"

namespace corvane {
namespace {

// 96 ticks a beat at 120: notes a beat apart, tempo changes where the cases put them.
Song Beats(const std::vector<std::pair<int32_t, int>>& tempos) {
    // Division 96 at the default 120 bpm makes one beat 500 ms.
    Song song;
    song.header().division = 96;
    for (const auto& [tick, bpm] : tempos) {
        song.InsertEvent(SONG_LIST, song.FindInsertPosition(tick, SONG_LIST), tick, kTempoEvent, bpm, 0, {}, 0);
    }
    for (int32_t tick = 0; tick <= 1152; tick += 96) {
        song.InsertEvent(SONG_LIST, song.FindInsertPosition(tick, SONG_LIST), tick, 0x90, 60, 100, {}, 0);
    }
    return song;
}

TEST(TempoMap, TimesFollowTheTempoChangesAsTheyAreHeard) {
    struct Case {
        const char* name;
        std::vector<std::pair<int32_t, int>> tempos;
        PlayingOptions options;
        std::vector<std::pair<int32_t, int64_t>> tickMs;
    } const cases[] = {
        {"one tempo", {}, {}, {{0, 0}, {96, 500}, {144, 750}, {960, 5000}}},
        {"a change after the start", {{192, 60}}, {}, {{96, 500}, {192, 1000}, {288, 2000}}},
        {"out of range after the start: passed over", {{96, 300}, {96, 5}}, {}, {{192, 1000}}},
        // Before the start any value counts: 300 from bar 3 on (the player's rule).
        {"out of range before the start", {{96, 300}}, {768, false, 100}, {{768, 0}, {960, 400}, {1152, 800}}},
        {"a change at the start", {{768, 60}}, {768, false, 100}, {{768, 0}, {864, 1000}}},
        {"changes at one tick: the last holds", {{192, 60}, {192, 240}}, {}, {{192, 1000}, {288, 1250}}},
        {"half speed", {{192, 61}}, {0, true, 100}, {{96, 1000}, {192, 2000}, {288, 4000}}},
        {"50 %", {}, {0, false, 50}, {{96, 1000}}},
        {"150 %", {}, {0, false, 150}, {{96, 333}, {192, 667}, {288, 1000}}},
        {"before the start: negative", {}, {192, false, 100}, {{96, -500}}},
    };
    // At 150 % a 500 ms beat takes 500 * 100 / 150 = 333.3 ms, which rounds to 333, and two beats
    // take 666.7 ms, which rounds to 667.
    for (const Case& k : cases) {
        const TempoMap map(Beats(k.tempos), k.options);
        for (const auto& [tick, ms] : k.tickMs) EXPECT_EQ(map.MsAt(tick), ms) << k.name << " tick " << tick;
    }
}

TEST(TempoMap, TicksComeBackFromTheirTimes) {
    const TempoMap map(Beats({{192, 60}, {480, 250}, {600, 10}}), {});
    // TickAt must invert MsAt exactly at every 12-tick step across the changes to 60, 250 and 10
    // bpm.
    for (int32_t tick = 0; tick <= 1152; tick += 12) EXPECT_EQ(map.TickAt(map.MsAt(tick)), tick) << tick;
    EXPECT_EQ(map.TempoAt(100), 120);
    EXPECT_EQ(map.TempoAt(192), 60);
    EXPECT_EQ(map.TempoAt(1000), 10);
    // PlayedAs keeps the same tempo changes under new options. At half speed tick 192, two beats
    // of 500 ms, comes at 2000 ms.
    const TempoMap half = map.PlayedAs({0, true, 100});
    EXPECT_EQ(half.MsAt(192), 2000) << "the same changes, played at half speed";
}

TEST(TempoMap, ASongWithoutUsableTempoOrDivisionHasEverythingAtOnce) {
    Song noDivision = Beats({});
    noDivision.header().division = 0;
    // With division 0 no tick spans any time, so tick 960 falls at 0 ms.
    EXPECT_EQ(TempoMap(noDivision).MsAt(960), 0);
    // A tempo of 0 before the start is taken as the start tempo, as the player takes it.
    EXPECT_EQ(TempoMap(Beats({{0, 0}}), {96, false, 100}).MsAt(960), 0);
}

}  // namespace
}  // namespace corvane
