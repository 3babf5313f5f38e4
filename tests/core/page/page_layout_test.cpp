/*
 * Tests for laying out a song's lyric and chord events as positioned labels on a page, using a
 * fixed measure in which every character is 100 twips wide and every line is kLine high. The
 * Fixture builds events in time order, runs LayoutLyricsPage in a chosen display mode and collects
 * the visible labels 1..labelsUsed, checking that the spare labels up to labelsLoaded are hidden.
 * The tests cover wrapping and hyphens, line breaks, which event types count, chord modes,
 * tooltips with bar numbers, keeping the sung colour while playing, and how AttachChords pairs
 * chords with syllables and sets join flags.
 */
#include "core/page/page_layout.h"

#include <gtest/gtest.h>

#include "core/lyrics/chords.h"
#include "core/page/fixed_text_measure.h"
#include "core/songstore/song.h"

namespace corvane {
namespace {

// Line height of the fixed measure; every expected top is a multiple of it.
constexpr int kLine = 450;
// Event texts of chord events as stored in the song; the chord modes show them as C, G7 and Am.
const std::string C_MAJOR = "43 7B 01 31 00 7F 7F ";
const std::string G7 = "43 7B 01 35 13 7F 7F ";
const std::string A_MINOR = "43 7B 01 36 08 7F 7F ";


// What a label shows and where, for comparing whole pages.
struct Shown {
    std::string caption;
    int32_t left, top;
    // Defaults to the lyrics font, so expected lists name the role only for chord labels.
    FontRole role = FontRole::Lyrics;
    bool operator==(const Shown&) const = default;
};
std::ostream& operator<<(std::ostream& os, const Shown& s) {
    return os << "{\"" << s.caption << "\" " << s.left << "," << s.top << (s.role == FontRole::Chords ? " chord" : "")
              << "}";
}

// A page 2000 twips wide with 100-twip characters: lines hold 18 characters from the left margin.
struct Fixture {
    Song song;
    Page page;
    // Every character is 100 twips wide and every line kLine high, so label widths and positions
    // in the expected lists follow from character counts.
    FixedTextMeasure measure{100, kLine};

    Fixture() { page.viewportWidth = 2000; }

    int32_t Add(int32_t time, int status, std::string text = {}) {
        const int32_t at = song.FindInsertPosition(time, SONG_LIST);
        return song.InsertEvent(SONG_LIST, at, time, status, 0, 0, std::move(text), 0);
    }
    int32_t Lyric(int32_t time, std::string text) { return Add(time, kLyricEvent, std::move(text)); }
    int32_t Chord(int32_t time, const std::string& data) { return Add(time, kSequencerEvent, data); }

    // Labels are numbered from 1. Those past labelsUsed up to labelsLoaded must be hidden, which
    // catches stale labels left over from an earlier layout.
    std::vector<Shown> Layout(int mode, bool isPlaying = false) {
        page.displayMode = mode;
        LayoutLyricsPage(song, page, measure, isPlaying);
        std::vector<Shown> shown;
        for (int32_t n = 1; n <= page.labelsUsed; ++n) {
            const PageLabel& l = page.lblWord[n];
            EXPECT_TRUE(l.visible) << n;
            shown.push_back({l.caption, l.left, l.top, l.role});
        }
        for (int32_t n = page.labelsUsed + 1; n <= page.labelsLoaded; ++n) EXPECT_FALSE(page.lblWord[n].visible) << n;
        return shown;
    }
};

TEST(PageLayout, WordsFollowEachOtherAndWrapAtTheMargin) {
    Fixture f;
    const int32_t twin = f.Lyric(0, "Twin");
    f.Lyric(10, "kle ");
    f.Lyric(20, "little ");
    const int32_t star = f.Lyric(30, "star, ");
    f.Lyric(40, "how ");
    // Labels start at 200 and each is 100 per character wide. "Twin" ends at 600, "kle " at 1000
    // and "little " at 1700. "star, " would reach 2300, past the 2000 page width, so it starts the
    // next line at 200, and "how " follows at 800.
    const std::vector<Shown> expected = {
        {"Twin", 200, 0}, {"kle ", 600, 0}, {"little ", 1000, 0}, {"star, ", 200, kLine}, {"how ", 800, kLine},
    };
    EXPECT_EQ(f.Layout(kModeWords), expected);
    EXPECT_EQ(f.Layout(kModeLines), expected) << "Words and Lines build the same page";
    // One line of labels plus the fixed 3495 that every page height in these tests includes.
    EXPECT_EQ(f.page.height, kLine + 3495);
    // Each label knows its event and each event its label.
    EXPECT_EQ(f.page.lblWord[4].tag, star);
    EXPECT_EQ(f.song[star].wordIndex, 4);
    EXPECT_EQ(f.song[twin].wordIndex, 1);
    // The tooltip starts with the bar number; both syllables are in bar 1 here.
    EXPECT_EQ(LabelTooltip(f.song, f.page, 2), "1. kle ");
    // "kle " is 4 characters at 100 each.
    EXPECT_EQ(f.page.lblWord[2].width, 400);
    EXPECT_EQ(f.page.lblWord[2].height, kLine);
}

TEST(PageLayout, HyphenAtAWrapThatSplitsAWord) {
    struct Case {
        const char* name;
        std::vector<std::string> syllables;
        std::vector<Shown> expected;
    } const cases[] = {
        {"a split word gets a hyphen", {"Happy ", "birth", "dayyyyyyyy "},
         {{"Happy ", 200, 0}, {"birth-", 800, 0}, {"dayyyyyyyy ", 200, kLine}}},
        {"after a space, none", {"Happy ", "birth ", "dayyyyyyyy "},
         {{"Happy ", 200, 0}, {"birth ", 800, 0}, {"dayyyyyyyy ", 200, kLine}}},
        {"a syllable with a leading space, none", {"Happy ", "birth", " dayyyyyyyy"},
         {{"Happy ", 200, 0}, {"birth", 800, 0}, {" dayyyyyyyy", 200, kLine}}},
        {"only two labels, none", {"birthdayyy", "celebration"}, {{"birthdayyy", 200, 0}, {"celebration", 200, kLine}}},
        {"the first label never wraps", {"abcdefghijklmnopqrstuvwxyz", "b"},
         {{"abcdefghijklmnopqrstuvwxyz", 200, 0}, {"b", 200, kLine}}},
    };
    // "birth" ends at 1300, and "dayyyyyyyy " (11 characters) would reach 2400, so it wraps. The
    // syllable before the wrap gets a hyphen only if it and the next one both lack a space at
    // their join and the wrap is not at the first label.
    for (const Case& k : cases) {
        Fixture f;
        int32_t t = 0;
        for (const auto& s : k.syllables) f.Lyric(t += 10, s);
        EXPECT_EQ(f.Layout(kModeWords), k.expected) << k.name;
    }
}

TEST(PageLayout, LineBreaks) {
    struct Case {
        const char* name;
        std::vector<std::string> events;
        std::vector<Shown> expected;
    } const cases[] = {
        {"a line break before the first word shows nothing", {"\r", "Up ", "a"}, {{"Up ", 200, 0}, {"a", 500, 0}}},
        {"a break ends its line with an invisible label", {"Up ", "\r", "a"},
         {{"Up ", 200, 0}, {"          ", 500, 0}, {"a", 200, kLine}}},
        {"two breaks make an empty line", {"Up ", "\r", "\r", "a"},
         {{"Up ", 200, 0}, {"          ", 500, 0}, {"          ", 200, kLine}, {"a", 200, 2 * kLine}}},
        {"a break label may reach past the margin", {"abcdefghijklmn ", "\r", "x"},
         {{"abcdefghijklmn ", 200, 0}, {"          ", 1700, 0}, {"x", 200, kLine}}},
        {"empty texts and header lines are not shown", {"@TTitle", "", "Up ", "@Iinfo", "a"},
         {{"Up ", 200, 0}, {"a", 500, 0}}},
    };
    // A break after a word shows as a ten-space label placed after it, and the next word starts a
    // new line. "Up " ends at 500, so "a" is at 500 when there is no break.
    for (const Case& k : cases) {
        Fixture f;
        int32_t t = 0;
        for (const auto& s : k.events) f.Lyric(t += 10, s);
        EXPECT_EQ(f.Layout(kModeWords), k.expected) << k.name;
    }
}

TEST(PageLayout, OnlyEventsOfTheLyricCodeCount) {
    Fixture f;
    f.Add(0, kTextEvent, "text ");
    f.Lyric(5, "lyric ");
    f.Chord(6, C_MAJOR);
    f.Add(7, 0x90, {});
    EXPECT_EQ(f.Layout(kModeWords), (std::vector<Shown>{{"lyric ", 200, 0}}));
    // Only events whose status equals the song's lyricEventType become labels, so switching it
    // swaps which event is shown.
    f.song.lyricEventType = kTextEvent;
    EXPECT_EQ(f.Layout(kModeWords), (std::vector<Shown>{{"text ", 200, 0}}));
}

TEST(PageLayout, EmptyPages) {
    Fixture f;
    f.Add(0, 0x90, {});
    EXPECT_TRUE(f.Layout(kModeWords).empty());
    // With no labels the height is only the fixed part; chords-and-lyrics mode adds one line to it
    // even when the page is empty.
    EXPECT_EQ(f.page.height, 3495);
    EXPECT_TRUE(f.Layout(kModeChordsAndLyrics).empty());
    EXPECT_EQ(f.page.height, kLine + 3495) << "the template's top is one line down in this mode";
    f.Lyric(0, "la ");
    EXPECT_TRUE(f.Layout(kModeChords).empty()) << "no chord events";
}

TEST(PageLayout, ChordsModeShowsChordSymbolsInTheLyricsFont) {
    Fixture f;
    const int32_t c = f.Chord(0, C_MAJOR);
    f.Lyric(1, "la ");
    f.Chord(480 * 4, G7);
    f.Add(480 * 8, kSequencerEvent, "43 7B 0C 01 ");  // not a chord
    f.Chord(480 * 8, "43 7B 01 41 0A 33 7F ");
    f.Chord(480 * 9, A_MINOR);
    // Two identical chords at the same tick both get labels; duplicates are not merged.
    f.Chord(480 * 9, A_MINOR);
    // Chord captions get a trailing space. "C " ends at 400, "G7 " at 700, "C#m7/E " at 1400 and
    // "Am " at 1700. The second "Am " would end at 2000 and is moved to a new line. The non-chord
    // sequencer event gets no label.
    const std::vector<Shown> expected = {
        {"C ", 200, 0}, {"G7 ", 400, 0}, {"C#m7/E ", 700, 0}, {"Am ", 1400, 0}, {"Am ", 200, kLine},
    };
    EXPECT_EQ(f.Layout(kModeChords), expected);
    EXPECT_EQ(LabelTooltip(f.song, f.page, 1), "1. C ");
    EXPECT_EQ(LabelTooltip(f.song, f.page, 2), "2. G7 ");
    EXPECT_EQ(f.page.lblWord[1].tag, c);
    EXPECT_EQ(f.song[c].wordIndex, 1);
}

TEST(PageLayout, ChordsAndLyricsPutsChordsAboveTheirSyllables) {
    Fixture f;
    f.Chord(0, C_MAJOR);
    const int32_t twin = f.Lyric(0, "Twin");
    f.Lyric(10, "kle ");
    f.Chord(20, "43 7B 01 41 0A 33 7F ");
    f.Lyric(20, "a ");
    f.Lyric(30, "star ");
    f.Lyric(40, "up");
    f.Lyric(50, "above ");
    // Chord labels sit one line above the syllable they are attached to and get two trailing
    // spaces. "Twin-" ends at 700, "kle " at 1100 and "a " at 1300, but the chord above "a " ends
    // at 1900. "star " would then reach 2400, so it wraps to a new pair of lines: chords at
    // 2·kLine and syllables at 3·kLine.
    const std::vector<Shown> expected = {
        {"Twin-", 200, kLine},
        {"C  ", 200, 0, FontRole::Chords},
        {"kle ", 700, kLine},
        {"a ", 1100, kLine},
        {"C#m7/E  ", 1100, 0, FontRole::Chords},
        {"star ", 200, 3 * kLine},  // after the wider chord label, which overflows: two lines down
        {"up-", 700, 3 * kLine},
        {"above ", 1000, 3 * kLine},
    };
    EXPECT_EQ(f.Layout(kModeChordsAndLyrics), expected);
    // data1 holds the join flag that made the layout show "Twin-" with a hyphen.
    EXPECT_EQ(f.song[twin].data1, 1) << "the join flag";
    EXPECT_EQ(LabelTooltip(f.song, f.page, 1), "1. Twin") << "the hyphen is not in the tooltip";
    // A chord label has no tooltip; its tag still points back at the chord event.
    EXPECT_EQ(LabelTooltip(f.song, f.page, 2), "");
    EXPECT_EQ(f.song[f.page.lblWord[2].tag].text, C_MAJOR);
    EXPECT_EQ(f.page.height, 3 * kLine + 3495);
    {
        // Laid out again inside an open undo step, the song is only read: the step saves nothing.
        EditStep step(f.song, "edit");
        EXPECT_EQ(f.Layout(kModeChordsAndLyrics), expected);
        // SavedRecords stays 0, so laying the page out records nothing in the open undo step.
        EXPECT_EQ(f.song.undoHistory().SavedRecords(), 0u);
    }

    // Back in Words mode the same song shows no chords and no join hyphens.
    EXPECT_EQ(f.Layout(kModeWords).front(), (Shown{"Twin", 200, 0}));
    EXPECT_EQ(f.page.labelsUsed, 6);
    // Words mode uses 6 labels, but the 8 made for the chords-and-lyrics layout stay loaded and
    // the extra 2 are hidden.
    EXPECT_EQ(f.page.labelsLoaded, 8) << "labels are kept for reuse";
}

// While the song plays the layout gives no label a tooltip (the player took them away at its
// start); once it has stopped the next layout gives them back, made from what the events hold.
TEST(PageLayout, WhileThePlayerPlaysNoTooltipComesBack) {
    Fixture f;
    f.Lyric(0, "one ");
    f.Layout(kModeWords);
    EXPECT_EQ(LabelTooltip(f.song, f.page, 1), "1. one ");
    f.page.lblWord[1].tooltip = false;  // as the start of playing leaves it
    // A layout while playing leaves the tooltip off; the next layout after stopping builds it
    // again from the event's current text.
    f.Layout(kModeWords, true);
    EXPECT_EQ(LabelTooltip(f.song, f.page, 1), "");
    f.song[f.page.lblWord[1].tag].text = "two ";
    f.Layout(kModeWords);
    EXPECT_EQ(LabelTooltip(f.song, f.page, 1), "1. two ");
}

// A word deleted or a line broken while the song plays lays the page out again: the words
// already sung keep the sung colour wherever their labels now are, the others their font's.
TEST(PageLayout, WhileThePlayerPlaysSungWordsKeepTheirColour) {
    // A colour value put on labels as sung, so that it can be told apart from each font's colour.
    constexpr uint32_t kSung = 238;
    struct Case {
        const char* name;
        int mode;
        std::function<void(Fixture&, const std::vector<int32_t>& words)> edit;
        std::vector<std::pair<std::string, bool>> shown;  // caption, sung
    } const cases[] = {
        {"a sung word deleted", kModeWords,
         [](Fixture& f, const std::vector<int32_t>& w) {
             // DeleteEvent is given a mutable local copy of the index, because the captured vector
             // is const.
             int32_t cursor = w[0];
             f.song.DeleteEvent(cursor);
         },
         {{"two ", true}, {"three ", false}}},
        {"a line broken after a sung word", kModeWords,
         [](Fixture& f, const std::vector<int32_t>& w) {
             // The break is inserted right after "one ", so "two " moves to the next line and must
             // keep its sung colour there.
             f.song.InsertEvent(SONG_LIST, w[0], 0, kLyricEvent, 0, 0, "\r", 0);
         },
         {{"one ", true}, {"          ", false}, {"two ", true}, {"three ", false}}},
        {"chords and lyrics: the chord labels keep their font's colour", kModeChordsAndLyrics,
         [](Fixture& f, const std::vector<int32_t>& w) {
             int32_t cursor = w[0];
             f.song.DeleteEvent(cursor);
         },
         {{"two ", true}, {"C  ", false}, {"three ", false}}},
    };
    for (const Case& k : cases) {
        Fixture f;
        const std::vector<int32_t> words = {f.Lyric(0, "one "), f.Lyric(100, "two "), f.Lyric(200, "three ")};
        f.Chord(100, C_MAJOR);
        f.Layout(k.mode);
        // Labels are found through each event's wordIndex, as the player would find them.
        for (const int32_t w : {words[0], words[1]}) f.page.lblWord[f.song[w].wordIndex].colour = kSung;  // as the player marks them
        k.edit(f, words);
        f.Layout(k.mode, true);
        std::vector<std::pair<std::string, bool>> shown;
        for (int32_t n = 1; n <= f.page.labelsUsed; ++n) {
            const PageLabel& l = f.page.lblWord[n];
            shown.push_back({l.caption, l.colour == kSung});
            // Every label not marked as sung must carry its own font's colour: the chords font for
            // chord labels and the lyrics font for all others.
            if (l.colour != kSung) {
                EXPECT_EQ(l.colour, (l.role == FontRole::Chords ? f.page.chordsFont : f.page.lyricsFont).colour) << k.name;
            }
        }
        EXPECT_EQ(shown, k.shown) << k.name;
    }
}

TEST(PageLayout, TooltipsCarryTheBarOfTheSyllable) {
    Fixture f;
    // With these header values a bar is 288 ticks. Tick 287 is still bar 1, the break at 288
    // starts bar 2, and 2016 = 7·288 starts bar 8.
    f.song.header() = {96, 3, 4, 120};
    f.Lyric(0, "a ");
    f.Lyric(287, "b ");
    f.Lyric(288, "\r");
    f.Lyric(96 * 3 * 7, "c ");
    f.Layout(kModeWords);
    EXPECT_EQ(LabelTooltip(f.song, f.page, 1), "1. a ");
    EXPECT_EQ(LabelTooltip(f.song, f.page, 2), "1. b ");
    EXPECT_EQ(LabelTooltip(f.song, f.page, 3), "2. <newline>");
    EXPECT_EQ(LabelTooltip(f.song, f.page, 4), "8. c ");
}

// Each case builds a song and lists, for every lyric event in order, the symbol of the chord it
// ends up paired with.
struct ChordCase {
    const char* name;
    std::function<void(Fixture&)> fill;
    std::vector<std::pair<std::string, std::string>> attached;  // syllable text -> chord symbol ("" none)
};

TEST(AttachChords, EachChordGoesToTheNearerSyllable) {
    const ChordCase cases[] = {
        {"before the first syllable only the last chord counts",
         [](Fixture& f) {
             f.Chord(0, C_MAJOR);
             f.Chord(5, G7);
             f.Lyric(10, "a ");
         },
         {{"a ", "G7"}}},
        {"exactly halfway goes to the later syllable",
         [](Fixture& f) {
             f.Lyric(0, "a ");
             f.Chord(50, G7);
             f.Lyric(100, "b ");
         },
         {{"a ", ""}, {"b ", "G7"}}},
        {"nearer the earlier syllable",
         [](Fixture& f) {
             f.Lyric(0, "a ");
             f.Chord(49, G7);
             f.Lyric(100, "b ");
         },
         {{"a ", "G7"}, {"b ", ""}}},
        {"of three chords between syllables the first and the last",
         [](Fixture& f) {
             f.Lyric(0, "a ");
             f.Chord(10, C_MAJOR);
             f.Chord(50, A_MINOR);
             f.Chord(90, G7);
             f.Lyric(100, "b ");
         },
         {{"a ", "C"}, {"b ", "G7"}}},
        {"two chords near one syllable: the later assignment wins",
         [](Fixture& f) {
             f.Lyric(0, "a ");
             f.Chord(80, C_MAJOR);
             f.Chord(90, G7);
             f.Lyric(100, "b ");
         },
         {{"a ", ""}, {"b ", "G7"}}},
        {"a header line takes a chord like a syllable",
         [](Fixture& f) {
             f.Lyric(0, "@TTitle");
             f.Chord(10, C_MAJOR);
             f.Lyric(100, "a ");
         },
         {{"@TTitle", "C"}, {"a ", ""}}},
        {"a chord at the last syllable's own tick is attached to it",
         [](Fixture& f) {
             f.Lyric(0, "a ");
             f.Lyric(100, "b ");
             f.Lyric(100, "\r");
             f.Chord(100, G7);
         },
         {{"a ", ""}, {"b ", "G7"}, {"\r", ""}}},
        {"line breaks are passed over, chords after the last syllable stay alone",
         [](Fixture& f) {
             f.Lyric(0, "a ");
             f.Lyric(10, "\r");
             f.Chord(90, C_MAJOR);
             f.Lyric(100, "b ");
             f.Chord(200, G7);
         },
         {{"a ", ""}, {"\r", ""}, {"b ", "C"}}},
    };
    for (const ChordCase& k : cases) {
        Fixture f;
        k.fill(f);
        // A chord goes to the earlier syllable only when it is strictly nearer to it, so exactly
        // halfway goes to the later one. Of several chords that go to one syllable, the one
        // assigned last is kept.
        AttachChords(f.song);
        std::vector<std::pair<std::string, std::string>> attached;
        for (int32_t i = f.song[SONG_LIST].next; i != 0; i = f.song[i].next) {
            const MidiEvent& e = f.song[i];
            if (e.status != kLyricEvent) continue;
            // A syllable's partner field holds its chord's index, and 0 means it has none.
            attached.push_back({e.text.str(), e.partner ? ChordSymbol(f.song[e.partner].text) : ""});
        }
        EXPECT_EQ(attached, k.attached) << k.name;
    }
}

TEST(AttachChords, JoinFlags) {
    struct Case {
        std::vector<std::string> syllables;
        std::vector<int> flags;
    } const cases[] = {
        {{"Twin", "kle ", "lit", "tle"}, {1, 0, 1, 0}},
        {{"lit", " tle"}, {0, 0}},       // the next one begins with a space
        {{"lit-", "tle"}, {0, 0}},       // already hyphenated
        {{"mer", "\r", "ry "}, {1, 0, 0}},  // a word split across lines is still joined
        {{"", "a"}, {0, 0}},
    };
    for (const Case& k : cases) {
        Fixture f;
        int32_t t = 0;
        std::vector<int32_t> ids;
        for (const auto& s : k.syllables) ids.push_back(f.Lyric(t += 10, s));
        // Setting every flag to 7 first proves that AttachChords writes the flag of every
        // syllable, including the zeros.
        for (int32_t id : ids) f.song[id].data1 = 7;  // stale values are reset
        AttachChords(f.song);
        std::vector<int> flags;
        for (int32_t id : ids) flags.push_back(f.song[id].data1);
        // A syllable is flagged when it ends with no space or hyphen and the next real syllable,
        // skipping line breaks, does not begin with a space; an empty syllable is never flagged.
        EXPECT_EQ(flags, k.flags) << k.syllables.front();
    }
}

}  // namespace
}  // namespace corvane
