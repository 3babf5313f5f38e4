#include "core/editing/lrc.h"

#include <gtest/gtest.h>

#include "core/songstore/song.h"

namespace corvane {
namespace {

// 96 ticks a beat at 120, then 60 from tick 192: the "star" of line two comes 2 s after "tle".
Song TwoLines() {
    Song song;
    song.header().division = 96;
    song.header().tempoBpm = 120;
    struct E {
        int32_t time;
        int status, data1;
        std::string text;
    } const events[] = {
        {0, kLyricEvent, 0, "@TMy Song "}, {0, kLyricEvent, 0, "@TThe Band"}, {0, kLyricEvent, 0, "Twin"},
        {96, kLyricEvent, 0, "kle "},      {150, kLyricEvent, 0, "\r"},        {192, kLyricEvent, 0, "lit"},
        {192, kTempoEvent, 60, ""},        {192, kTempoEvent, 300, ""},  // out of range: no change
        {288, kLyricEvent, 0, "tle "},     {480, kLyricEvent, 0, "st\xE4r "},
    };
    int32_t at = SONG_LIST;
    for (const E& e : events) at = song.InsertEvent(SONG_LIST, at, e.time, e.status, e.data1, 0, e.text, 0);
    return song;
}

TEST(Lrc, LinesAndWordsAtThePlayersTimes) {
    const Song song = TwoLines();
    EXPECT_EQ(LrcOfSong(song, false), "[ti:My Song]\n[ar:The Band]\n[00:00.00]Twinkle\n[00:01.00]little st\xC3\xA4r\n");
    EXPECT_EQ(LrcOfSong(song, true),
              "[ti:My Song]\n[ar:The Band]\n[00:00.00]<00:00.00>Twinkle\n"
              "[00:01.00]<00:01.00>little <00:04.00>st\xC3\xA4r\n");
}

TEST(Lrc, TimesAreRoundedToHundredths) {
    struct Case {
        int64_t ms;
        std::string text;
    } const cases[] = {{0, "00:00.00"}, {1234, "00:01.23"}, {1235, "00:01.24"}, {61005, "01:01.01"},
                       {6000000, "100:00.00"}, {-5, "00:00.00"}};
    for (const Case& k : cases) EXPECT_EQ(LrcTime(k.ms), k.text) << k.ms;
}

}  // namespace
}  // namespace corvane
