#include "core/playback/singer_lines.h"

#include <gtest/gtest.h>

#include "core/lyrics/chords.h"
#include "core/page/page_layout.h"
#include "core/songstore/song.h"

namespace corvane {
namespace {

struct E {
    int32_t time;
    int status, data1;
    std::string text;
};

Song SongOf(std::initializer_list<E> events, int32_t division = 500) {
    Song song;
    song.header().division = division;
    song.header().tempoBpm = 120;
    int32_t at = SONG_LIST;
    for (const E& e : events) at = song.InsertEvent(SONG_LIST, at, e.time, e.status, e.data1, 0, e.text, 0);
    return song;
}

// 500 ticks a beat at 120: a tick is a millisecond. Line two ends held two beats after its
// last syllable, 4.5 s before line three; line three ends 3.999 s before line four.
Song RowYourBoat() {
    return SongOf({
        {0, kLyricEvent, 0, "@TRow your boat"},
        {2000, kLyricEvent, 0, "Row "}, {2500, kLyricEvent, 0, "row "}, {3000, kLyricEvent, 0, "row "},
        {3500, kLyricEvent, 0, "your "}, {4000, kLyricEvent, 0, "boat"}, {5000, kLyricEvent, 0, "\r"},
        {5000, kLyricEvent, 0, "Gent"}, {5500, kLyricEvent, 0, "ly "}, {6000, kLyricEvent, 0, "down "},
        {6250, kLyricEvent, 0, "the "}, {6500, kLyricEvent, 0, "stream"}, {6500, kLyricEvent, 0, "\r"},
        {12000, kLyricEvent, 0, "Mer"}, {12500, kLyricEvent, 0, "ri"}, {13000, kLyricEvent, 0, "ly"},
        {13000, kLyricEvent, 0, "\r"},
        {17999, kLyricEvent, 0, "Life "}, {18500, kLyricEvent, 0, "is "}, {19000, kLyricEvent, 0, "but "},
        {19500, kLyricEvent, 0, "a "}, {20000, kLyricEvent, 0, "dream"},
    });
}

TEST(SingerLines, CurrentLineWipeAndCountdownAtSongTimes) {
    const Song song = RowYourBoat();
    const SingerLines lines(song, false);
    ASSERT_EQ(lines.Lines().size(), 4u);
    EXPECT_EQ(lines.Lines()[0].Text(), "Row row row your boat");
    EXPECT_EQ(lines.Lines()[1].Text(), "Gently down the stream");
    EXPECT_EQ(lines.Lines()[2].Text(), "Merrily");
    EXPECT_EQ(lines.Lines()[3].Text(), "Life is but a dream");

    struct Case {
        int64_t ms;
        int current;
        int syllable;
        double fraction;
        int dots;
    } const cases[] = {
        {0, 0, -1, 0, 4},        // a countdown of four beats before the first line
        {1, 0, -1, 0, 4},    {500, 0, -1, 0, 3},     {1999, 0, -1, 0, 1},
        {2000, 0, 0, 0, 0},      // the first syllable starts: no dots
        {2250, 0, 0, 0.5, 0},    // halfway to the next syllable's start
        {4500, 0, 4, 0.5, 0},    // the last syllable runs to the line break
        {5000, 1, 0, 0, 0},      // the next line as soon as the last wipe ends
        {6375, 1, 3, 0.5, 0},    {7000, 1, 4, 0.5, 0},  // "stream" is held two beats, not to the next line
        {7500, 2, -1, 0, 0},     // 4.5 s before line three: too early for its dots
        {10000, 2, -1, 0, 4},    {11999, 2, -1, 0, 1},  {12750, 2, 1, 0.5, 0},
        {14000, 3, -1, 0, 0},    {17000, 3, -1, 0, 0},  // no countdown after a gap under 4 s
        {20500, 3, 4, 0.5, 0},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.ms);
        EXPECT_EQ(lines.CurrentLine(k.ms), k.current);
        const SingerWipe wipe = lines.WipeAt(k.current, k.ms);
        EXPECT_EQ(wipe.syllable, k.syllable);
        EXPECT_DOUBLE_EQ(wipe.fraction, k.fraction);
        EXPECT_EQ(lines.CountdownDots(k.ms), k.dots);
    }
    EXPECT_EQ(lines.CurrentLine(21000), -1) << "every line sung";
    EXPECT_EQ(lines.CountdownDots(21000), 0);
}

TEST(SingerLines, DotsCountDownOnlyAfterAGapOfFourSeconds) {
    // Gaps between the end of one line's wipe and the next line's first syllable.
    struct Case {
        int32_t gap;
        bool countdown;
    } const cases[] = {{3999, false}, {4000, true}, {9000, true}};
    for (const Case& k : cases) {
        SCOPED_TRACE(k.gap);
        // "one" is held to the line break at 1500; the second line starts `gap` later.
        const Song song = SongOf({{1000, kLyricEvent, 0, "one"}, {1500, kLyricEvent, 0, "\r"},
                                  {1500 + k.gap, kLyricEvent, 0, "two "}, {2000 + k.gap, kLyricEvent, 0, "three"}});
        const SingerLines lines(song, false);
        ASSERT_EQ(lines.Lines().size(), 2u);
        EXPECT_EQ(lines.Lines()[1].countdown, k.countdown);
        const int64_t start = 1500 + k.gap;
        EXPECT_EQ(lines.CurrentLine(1600), 1) << "the next line shows through the gap";
        EXPECT_EQ(lines.CountdownDots(start - 1999), k.countdown ? 4 : 0);
        EXPECT_EQ(lines.CountdownDots(start - 1), k.countdown ? 1 : 0);
        EXPECT_EQ(lines.CountdownDots(start - 2001), 0) << "more than four beats away";
    }
}

TEST(SingerLines, CountdownDotsGoWithTheBeatAtAPaceToFollow) {
    struct Case {
        int tempo;
        int64_t dotMs;
    } const cases[] = {{60, 1000}, {120, 500}, {150, 400}, {160, 750}, {250, 480}, {40, 1500}};
    for (const Case& k : cases) {
        SCOPED_TRACE(k.tempo);
        Song song = SongOf({{5000, kLyricEvent, 0, "la"}});
        song.header().tempoBpm = k.tempo;
        const SingerLines lines(song, false);
        ASSERT_EQ(lines.Lines().size(), 1u);
        EXPECT_EQ(lines.Lines()[0].dotMs, k.dotMs);
        const int64_t start = lines.Lines()[0].StartMs();
        EXPECT_EQ(lines.CountdownDots(start - 4 * k.dotMs), 4);
        EXPECT_EQ(lines.CountdownDots(start - 4 * k.dotMs - 1), 0);
    }
}

TEST(SingerLines, TimesFollowThePlayersTempoRules) {
    // 120 to tick 1000 (1 s), then 60; a tempo of 300 is out of the player's range.
    const Song song = SongOf({{0, kLyricEvent, 0, "a "}, {1000, kTempoEvent, 60, ""}, {1500, kTempoEvent, 300, ""},
                              {2000, kLyricEvent, 0, "b "}, {2500, kLyricEvent, 0, "c"}});
    const SingerLines lines(song, false);
    ASSERT_EQ(lines.Lines().size(), 1u);
    const std::vector<SingerSyllable>& s = lines.Lines()[0].syllables;
    EXPECT_EQ(s[0].startMs, 0);
    EXPECT_EQ(s[1].startMs, 3000);
    EXPECT_EQ(s[2].startMs, 4000);
    EXPECT_EQ(s[2].endMs, 6000) << "two beats at 60";
    EXPECT_EQ(lines.MsAtTick(500), 500);
    EXPECT_EQ(lines.MsAtTick(1500), 2000);
    EXPECT_EQ(lines.MsAtTick(2250), 3500);
    EXPECT_DOUBLE_EQ(lines.WipeAt(0, 3500).fraction, 0.5);
}

TEST(SingerLines, TextIsDecodedAndChordsAreShownWhenAsked) {
    Song song = SongOf({{0, kSequencerEvent, 0, ChordDataFromSymbol("G7")}, {0, kLyricEvent, 0, "Ich "},
                        {500, kLyricEvent, 0, "w\xE4hl"}, {900, kSequencerEvent, 0, ChordDataFromSymbol("C")},
                        {1000, kLyricEvent, 0, "te"}});
    song.textEncoding = "Windows-1252";
    AttachChords(song);  // as the page does in "Chords and lyrics" mode
    const SingerLines plain(song, false), chords(song, true);
    ASSERT_EQ(chords.Lines().size(), 1u);
    EXPECT_EQ(chords.Lines()[0].Text(), "Ich w\xC3\xA4hlte");
    const std::vector<SingerSyllable>& s = chords.Lines()[0].syllables;
    EXPECT_EQ(s[0].chord, "G7");
    EXPECT_EQ(s[1].chord, "");
    EXPECT_EQ(s[2].chord, "C");
    for (const SingerSyllable& syllable : plain.Lines()[0].syllables) EXPECT_EQ(syllable.chord, "");
}

TEST(SingerLines, ALongLineIsBrokenInTwoBeforeAWord) {
    // Twelve four-letter words on one line, 60 characters.
    Song song = SongOf({});
    int32_t at = SONG_LIST;
    for (int w = 0; w < 12; ++w) at = song.InsertEvent(SONG_LIST, at, w * 500, kLyricEvent, 0, 0, "word ", 0);
    const SingerLines lines(song, false);
    ASSERT_EQ(lines.Lines().size(), 2u);
    EXPECT_EQ(lines.Lines()[0].Text(), "word word word word word word");
    EXPECT_EQ(lines.Lines()[1].Text(), "word word word word word word");
    EXPECT_FALSE(lines.Lines()[1].countdown);
    EXPECT_EQ(lines.Lines()[0].EndMs(), 3000) << "the wipe runs on into the rest of the line";

    // One word of many syllables is broken between syllables; a short line stays whole.
    Song word = SongOf({});
    at = SONG_LIST;
    for (int s = 0; s < 9; ++s) at = word.InsertEvent(SONG_LIST, at, s * 500, kLyricEvent, 0, 0, "abcde", 0);
    at = word.InsertEvent(SONG_LIST, at, 5000, kLyricEvent, 0, 0, "\r", 0);
    at = word.InsertEvent(SONG_LIST, at, 5000, kLyricEvent, 0, 0, "Row, row, row your boat gently", 0);
    const SingerLines broken(word, false);
    ASSERT_EQ(broken.Lines().size(), 3u);
    EXPECT_EQ(broken.Lines()[0].syllables.size(), 4u) << "20 of 45 characters: of two breaks as near the middle, the first";
    EXPECT_EQ(broken.Lines()[1].syllables.size(), 5u);
    EXPECT_EQ(broken.Lines()[2].Text(), "Row, row, row your boat gently");
}

TEST(SingerLines, ASongWithoutLyricsHasNoLines) {
    const Song song = SongOf({{0, 0x90, 60, ""}, {0, kLyricEvent, 0, "@KMIDI KARAOKE FILE"}});
    const SingerLines lines(song, false);
    EXPECT_TRUE(lines.Lines().empty());
    EXPECT_EQ(lines.CurrentLine(0), -1);
    EXPECT_EQ(lines.CountdownDots(0), 0);
    EXPECT_EQ(lines.WipeAt(0, 0).syllable, -1);
}

}  // namespace
}  // namespace corvane
