/*
 * Checks that lyric events and LRC text convert correctly in both directions. LrcOfSong and
 * LrcTime turn lyric events into timed lines, or timed words when the flag is set, using the
 * song's tempo events. ReadLrcTiming parses LRC into editor text and millisecond press times, and
 * ImportLrc puts those presses into the song as tapping would. Songs are built either event by
 * event with InsertEvent or from Standard MIDI File bytes through ReadSongBytes. The last tests
 * export, read back and import, then compare ticks, so both directions must use the same timing.
 */
#include "core/editing/lrc.h"

#include <gtest/gtest.h>

#include "core/editing/extract.h"
#include "core/lyrics/display_mode.h"
#include "core/playback/timed_tapping.h"
#include "core/songstore/midi_file_reader.h"
#include "core/songstore/song.h"
#include "tests/support/scripted_prompts.h"
#include "tests/support/smf_builder.h"

namespace corvane {
namespace {

// 96 ticks a beat at 120, then 60 from tick 192: the "star" of line two comes 2 s after "tle".
Song TwoLines() {
    Song song;
    // At division 96 and 120 beats a minute a beat is 96 ticks of 500 ms, so "kle " at tick 96
    // falls at 0.5 s and "lit" at tick 192 at 1 s. After the tempo drops to 60 a beat lasts 1000
    // ms, putting "tle " (tick 288) at 2 s and the last syllable (tick 480) at 4 s.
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
    // InsertEvent returns the new event's index and each insert goes after the one before, so the
    // events keep the table's order even where several share a tick. The two "@T" entries at tick
    // 0 come out as the [ti:] and [ar:] tags, with the trailing blank dropped.
    int32_t at = SONG_LIST;
    for (const E& e : events) at = song.InsertEvent(SONG_LIST, at, e.time, e.status, e.data1, 0, e.text, 0);
    return song;
}

TEST(Lrc, LinesAndWordsAtThePlayersTimes) {
    const Song song = TwoLines();
    // Without word times each line takes its first syllable's time and the syllables are joined
    // into words. The "\r" at tick 150 ends line one, and line two is stamped with the time of
    // "lit", 1 s.
    EXPECT_EQ(LrcOfSong(song, false), "[ti:My Song]\n[ar:The Band]\n[00:00.00]Twinkle\n[00:01.00]little st\xC3\xA4r\n");
    // With word times each word takes the time of its first syllable, so "little" is at 1 s and
    // the last word at 4 s, the time the slower tempo gives it.
    EXPECT_EQ(LrcOfSong(song, true),
              "[ti:My Song]\n[ar:The Band]\n[00:00.00]<00:00.00>Twinkle\n"
              "[00:01.00]<00:01.00>little <00:04.00>st\xC3\xA4r\n");
}

// Two lines, "Xin chào" at 0 s and "bạn ơi" at 1 s (96 ticks a beat at 120), ended in the ways karaoke
// files end them; each song is read from its file bytes as the program reads it.
TEST(Lrc, EveryLineStartsWithItsTimeWhateverEndsTheLines) {
    using namespace test;  // NOLINT
    struct Case {
        const char* what;
        std::vector<std::pair<uint32_t, std::string>> lyrics;  // delta ticks, text
    } const cases[] = {
        {"a CR event", {{0, "Xin "}, {48, "ch\xC3\xA0o"}, {24, "\r"}, {120, "b\xE1\xBA\xA1n "}, {48, "\xC6\xA1i"}}},
        {"a CR event, then an LF event",
         {{0, "Xin "}, {48, "ch\xC3\xA0o"}, {24, "\r"}, {12, "\n"}, {108, "b\xE1\xBA\xA1n "}, {48, "\xC6\xA1i"}, {24, "\r"}, {0, "\n"}}},
        {"CR LF at the end of the last syllable",
         {{0, "Xin "}, {48, "ch\xC3\xA0o\r\n"}, {144, "b\xE1\xBA\xA1n "}, {48, "\xC6\xA1i\r\n"}}},
        {"an LF event alone", {{0, "Xin "}, {48, "ch\xC3\xA0o"}, {24, "\n"}, {120, "b\xE1\xBA\xA1n "}, {48, "\xC6\xA1i"}}},
        {"LF at the start of the next line", {{0, "Xin "}, {48, "ch\xC3\xA0o"}, {144, "\nb\xE1\xBA\xA1n "}, {48, "\xC6\xA1i"}}},
        {"a CR event, then an LF and a blank", {{0, "Xin "}, {48, "ch\xC3\xA0o"}, {24, "\r"}, {12, "\n "}, {108, "b\xE1\xBA\xA1n "}, {48, "\xC6\xA1i"}}},
    };
    // Each case is wrapped as a format 0 file at division 96 with a tempo meta event of 500000
    // microseconds a quarter note, so 48 ticks are 0.25 s and 192 ticks are 1 s. In every case the
    // deltas add up so that the second line's first syllable lands on tick 192, whichever events
    // carry the line break.
    for (const Case& k : cases) {
        Bytes words = Meta(0, 0x03, "Words");
        for (const auto& [delta, text] : k.lyrics) words = words + Meta(delta, 0x05, text);
        const Bytes file = Smf(0, 96, {Track({Meta(0, 0x51, Be(500000, 3)), words, EndOfTrack()})});
        Song song;
        ScriptedPrompts prompts;
        // The assertion stops the case if the bytes are not accepted, since the checks below would
        // otherwise compare an empty song.
        ASSERT_TRUE(ReadSongBytes(song, "song.kar", file.data(), file.size(), prompts)) << k.what;
        // All six endings must give the same two lines: no blank line between them, no line break
        // carried into the text, and no leading blank from the "\n " event in the last case.
        EXPECT_EQ(LrcOfSong(song, false), "[00:00.00]Xin ch\xC3\xA0o\n[00:01.00]b\xE1\xBA\xA1n \xC6\xA1i\n") << k.what;
        EXPECT_EQ(LrcOfSong(song, true),
                  "[00:00.00]<00:00.00>Xin <00:00.25>ch\xC3\xA0o\n[00:01.00]<00:01.00>b\xE1\xBA\xA1n <00:01.25>\xC6\xA1i\n")
            << k.what;
    }
}

TEST(Lrc, TimesAreRoundedToHundredths) {
    struct Case {
        int64_t ms;
        std::string text;
    } const cases[] = {{0, "00:00.00"}, {1234, "00:01.23"}, {1235, "00:01.24"}, {61005, "01:01.01"},
                       {6000000, "100:00.00"}, {-5, "00:00.00"}};
    // LrcTime rounds halves up to hundredths. 1235 ms is 123.5 hundredths and becomes 1.24, and
    // 61005 ms becomes 01:01.01. Minutes are not capped at two digits (6000000 ms is 100 minutes),
    // and a negative time is held at zero.
    for (const Case& k : cases) EXPECT_EQ(LrcTime(k.ms), k.text) << k.ms;
}

// The song's events as "tick:status:text" lines.
std::string Events(const Song& song) {
    std::string out;
    // The song list is linked from the SONG_LIST head through next, and index 0 ends it.
    for (int32_t i = song[SONG_LIST].next; i != 0; i = song[i].next) {
        out += std::to_string(song[i].time) + ":" + std::to_string(song[i].status) + ":" + song[i].text.str() + "\n";
    }
    return out;
}

TEST(LrcImport, ReadsTextAndPressTimes) {
    struct Case {
        const char* what;
        std::string lrc;
        // Selects one press per syllable, with hyphens and times inside a word splitting it,
        // rather than one press per line.
        bool words;
        std::u16string text;
        std::vector<int64_t> presses;
    } const cases[] = {
        {"lines, tags and a BOM", "\xEF\xBB\xBF[ti:Song]\n[ar:Band]\n[00:01.50] Hello world \r\n[00:03.25]Good-bye\n", false,
         u"Hello world\r\nGood-bye\r\n", {1500, 3250}},
        {"a line sung twice, in time order", "[00:05.00][00:01.00]La la\n[00:03.00]Mid\n", false,
         u"La la\r\nMid\r\nLa la\r\n", {1000, 3000, 5000}},
        {"offset shows lyrics earlier; never before 0", "[offset:+500]\n[00:00.20]A\n[00:02.00]B\n", false,
         u"A\r\nB\r\n", {0, 1500}},
        {"lines without words and untimed lines are left out", "just text\n[00:01.00]\n[00:02.00]<00:02.10>Hi\n", false,
         u"Hi\r\n", {2000}},
        {"word times; a time inside a word splits it", "[00:01.00]<00:01.00>Hel<00:01.40>lo <00:02.00>you\n", true,
         u"Hel-lo you\r\n", {1000, 1400, 2000}},
        {"words of a line share its time up to the next line", "[00:01.00]one two three four\n[00:03.00]five\n", true,
         u"one two three four\r\nfive\r\n", {1000, 1500, 2000, 2500, 3000}},
        {"an empty timed line ends the time before it", "[00:01.00]a b\n[00:01.40]\n[00:09.00]c\n", true,
         u"a b\r\nc\r\n", {1000, 1200, 9000}},
        {"hyphens tap as syllables; after the last time 0.3 s each", "[01:00.00]ev-er-y\n", true, u"ev-er-y\r\n",
         {60000, 60300, 60600}},
        {"word times of a line sung twice keep their spacing", "[00:05.00][00:01.00]<00:05.00>a <00:06.00>b\n", true,
         u"a b\r\na b\r\n", {1000, 2000, 5000, 6000}},
        {"words of a line sung twice at each of its times", "[00:10.00][00:20.00]La la\n", true, u"La la\r\nLa la\r\n",
         {10000, 15000, 20000, 20300}},
        {"an offset out of all measure is held to a day", "[offset:-99999999999999999999]\n[00:01.00]x\n", false,
         u"x\r\n", {86401000}},
        {"three-digit fractions and mm:ss", "[00:01.234]x\n[00:02]y\n", false, u"x\r\ny\r\n", {1234, 2000}},
        {"UTF-16 text is read as such", std::string("\xFF\xFE[\0" "0\0" "0\0:\0" "0\0" "1\0]\0" "c\0\xE9\0", 20), false,
         u"c\u00e9\r\n", {1000}},
        {"Windows-1252 text is read as such", "[00:01.00]Gr\xFC\xDF" "e sch\xF6n und \xFC" "ber\n", false,
         u"Gr\u00FC\u00DFe sch\u00F6n und \u00FCber\r\n", {1000}},
    };
    for (const Case& c : cases) {
        // Worked cases: an offset of +500 moves times earlier, 200 to 0 (held at zero) and 2000 to
        // 1500. Untimed words share their line's span evenly, so four words between 1000 and 3000
        // fall 500 ms apart. The last line has no end, so its syllables follow 300 ms apart. A
        // line with two time tags appears once per tag, sorted by time. A negative offset too
        // large to hold is held to a day, 86400000 ms, which gives 86401000.
        const LrcTiming timing = ReadLrcTiming(c.lrc, c.words);
        EXPECT_EQ(timing.editorText, c.text) << c.what;
        EXPECT_EQ(timing.pressesMs, c.presses) << c.what;
    }
}

// A melody that goes on to tick 960, so that presses up to 4 s fall inside the song.
Song Melody() {
    // Melody keeps TwoLines' division and tempo change but loses its lyrics, and gains one note
    // held from tick 0 to tick 960.
    Song song = TwoLines();
    RemoveLyricsAndChords(song, kModeWords);
    int32_t at = song.FindInsertPosition(0, SONG_LIST);
    at = song.InsertEvent(SONG_LIST, at, 0, 0x90, 60, 100, {}, 0);
    song.InsertEvent(SONG_LIST, song.FindInsertPosition(960, SONG_LIST), 960, 0x80, 60, 0, {}, 0);
    return song;
}

TEST(LrcImport, TapsAsPressesAtTheSameTimesWould) {
    const std::string lrc = "[00:00.00]<00:00.00>Twin<00:00.50>kle\n[00:01.00]<00:01.00>little <00:04.00>star\n";
    for (const bool words : {true, false}) {
        Song imported = Melody(), tapped = Melody();
        const LrcTiming timing = ReadLrcTiming(lrc, words);
        // ImportLrc must give exactly the events TapAtTimes gives for the same text and presses.
        // In Words mode the time inside "Twinkle" splits it into two presses, shown with a hyphen;
        // in Lines mode only the two line times count.
        ImportLrc(imported, timing, words);
        const std::u16string text = words ? u"Twin-kle\r\nlittle star\r\n" : u"Twinkle\r\nlittle star\r\n";
        const std::vector<uint32_t> presses = words ? std::vector<uint32_t>{0, 500, 1000, 4000} : std::vector<uint32_t>{0, 1000};
        TapAtTimes(tapped, text, 0, words ? kModeWords : kModeLines, presses);
        EXPECT_EQ(Events(imported), Events(tapped)) << words;
        EXPECT_TRUE(imported.Changed());
    }
}

// Times past what the player's clock counts (2^31 ms and beyond) are past the song's end, and
// named so; they never wrap round to the start.
TEST(LrcImport, TimesFarPastTheSongsEndAreNamedAsSuch) {
    for (const bool words : {false, true}) {
        Song song = Melody();
        const LrcTiming timing =
            ReadLrcTiming("[00:00.50]first line\n[35791:23.65]late line\n[36000:00.00]far future line\n", words);
        // 36000 minutes is 2160000000 ms, above the 2147483647 that a signed 32-bit count holds.
        // In Words mode the three words of the last line follow 300 ms apart, so the last press is
        // 600 ms later.
        EXPECT_EQ(timing.pressesMs.back(), words ? int64_t{2160000600} : int64_t{2160000000}) << "kept in 64 bits";
        // Only the press at 0.5 s falls inside Melody. 35791:23.65 is 2147483650 ms, just past
        // 2^31, and must not wrap round to a small time.
        const TapRun run = ImportLrc(song, timing, words);
        EXPECT_EQ(run.pressed, 1u) << words;
        std::string lyrics;
        for (int32_t i = song[SONG_LIST].next; i != 0; i = song[i].next) {
            if (song[i].status == kLyricEvent) lyrics += song[i].text.str() + "|";
        }
        // In Words mode "line" shares out the time up to the next line: it falls past the end too.
        EXPECT_EQ(lyrics, words ? "first |" : "first |line |\r|") << words;
        // In Words mode "line" is timed halfway between 500 and 2147483650 ms, at 1073742075 ms,
        // which LrcTime rounds to 17895:42.08. The six syllables left out are that word, the two
        // of the late line and the three of the last line.
        EXPECT_EQ(LrcPastEndMessage(timing, run.pressed, words),
                  words ? "The song ends before the LRC file does: the last 6 syllables (from 17895:42.08) were not put in."
                        : "The song ends before the LRC file does: the last 2 lines (from 35791:23.65) were not put in.");
    }
}

TEST(LrcImport, ExportedWordTimesComeBackAtTheirTicks) {
    // The tempo change at tick 192 must be undone by the player's timing just as export applied it.
    const Song original = TwoLines();
    Song song = Melody();
    // Export with word times, then import with word times. The milliseconds computed through the
    // tempo change must map back to ticks 0, 192 and 480, and the line break lands on the tick of
    // the next line's first word. "Twinkle" comes back as one event because export joined its
    // syllables.
    ImportLrc(song, ReadLrcTiming(LrcOfSong(original, true), true), true);
    std::string lyrics;
    for (int32_t i = song[SONG_LIST].next; i != 0; i = song[i].next) {
        if (song[i].status == kLyricEvent) lyrics += std::to_string(song[i].time) + ":" + song[i].text.str() + "|";
    }
    EXPECT_EQ(lyrics, "0:Twinkle |192:\r|192:little |480:st\xE4r |");
}

TEST(LrcImport, SongWithoutTellingTextTakesUtf8ForCharactersItsEncodingLacks) {
    Song ascii = Melody();
    ascii.textEncoding = "Windows-1252";
    // AdoptEncodingFor returns true only when it changes the song's encoding. Text that
    // Windows-1252 holds needs no change; a character it lacks switches the song to UTF-8.
    EXPECT_FALSE(AdoptEncodingFor(ascii, u"plain"));
    EXPECT_TRUE(AdoptEncodingFor(ascii, u"\u685C"));
    EXPECT_EQ(ascii.textEncoding, "UTF-8");
    // After the switch, the LRC's bytes for the character appear unchanged among the song's
    // events.
    ImportLrc(ascii, ReadLrcTiming("[00:00.00]\xE6\xA1\x9C\n", false), false);
    EXPECT_NE(Events(ascii).find("\xE6\xA1\x9C"), std::string::npos);

    // A text file read in its own code page gives the song that code page.
    Song russian = Melody();
    russian.textEncoding = "Windows-1252";
    // When given the code page the text file was read in, the song takes that code page if it can
    // hold the text.
    EXPECT_TRUE(AdoptEncodingFor(russian, u"\u043F\u0435\u0441\u043D\u044F", "Windows-1251"));
    EXPECT_EQ(russian.textEncoding, "Windows-1251");
    EXPECT_FALSE(AdoptEncodingFor(russian, u"\u685C", "Windows-1251")) << "only an encoding that holds the text";

    // Text the song already holds in its encoding keeps it; the character is refused instead.
    Song german = TwoLines();
    german.textEncoding = "Windows-1252";
    EXPECT_FALSE(AdoptEncodingFor(german, u"\u685C"));
    EXPECT_EQ(german.textEncoding, "Windows-1252");
    // Both lines are pressed, but only the second is inserted. The first is reported in refused,
    // together with the character that could not be encoded.
    const TapRun run = ImportLrc(german, ReadLrcTiming("[00:00.00]\xE6\xA1\x9C\n[00:00.10]ok\n", false), false);
    EXPECT_EQ(run.pressed, 2u);
    EXPECT_EQ(run.inserted, 1u);
    ASSERT_EQ(run.refused.size(), 1u);
    EXPECT_EQ(run.refused.front().unencodable, U'\u685C');
}

}  // namespace
}  // namespace corvane
