#include "core/editing/undo_clipboard.h"

#include <gtest/gtest.h>

#include "core/songstore/song.h"

namespace corvane {
namespace {

struct Ev {
    int32_t time;
    int status, data1;
    std::string text;
    bool operator==(const Ev&) const = default;
};
std::ostream& operator<<(std::ostream& os, const Ev& e) { return os << "{" << e.time << " " << e.status << " " << e.data1 << " " << e.text << "}"; }

std::vector<Ev> List(const Song& song, int32_t head) {
    std::vector<Ev> out;
    for (int32_t i = song[head].next; i != 0; i = song[i].next) out.push_back({song[i].time, song[i].status, song[i].data1, song[i].text});
    return out;
}

std::vector<Ev> Clipboard(const Song& song) {
    std::vector<Ev> out;
    for (const MidiEvent& e : song.clipboard) out.push_back({e.time, e.status, e.data1, e.text});
    return out;
}

// In 4/4 at division 480 a bar is 1920 ticks: a note on in each of bars 1 to 6, a lyric in bar 2.
struct SixBars {
    Song song;
    SixBars() {
        int32_t at = SONG_LIST;
        for (int bar = 0; bar < 6; ++bar) {
            at = song.InsertEvent(SONG_LIST, at, bar * 1920 + 10, 0x90, 60 + bar, 100, {}, 0);
            if (bar == 1) at = song.InsertEvent(SONG_LIST, at, 1920 + 20, kLyricEvent, 0, 0, "two ", 0);
        }
    }
};

std::vector<Ev> NotesOff(int32_t time) {
    std::vector<Ev> out;
    for (int channel = 0; channel < 16; ++channel) out.push_back({time, 176 + channel, 123, ""});
    return out;
}

std::vector<Ev> Join(std::initializer_list<std::vector<Ev>> parts) {
    std::vector<Ev> out;
    for (const auto& p : parts) out.insert(out.end(), p.begin(), p.end());
    return out;
}

TEST(BarClipboard, CopyTakesTheBarsAndMarksTheirStart) {
    SixBars s;
    CopyBars(s.song, 2, 3, false);
    EXPECT_EQ(s.song.clipboardBars, 2);
    EXPECT_EQ(Clipboard(s.song), (std::vector<Ev>{{10, 0x90, 61, ""}, {20, kLyricEvent, 0, "two "}, {1930, 0x90, 62, ""}}));
    EXPECT_EQ(List(s.song, SONG_LIST),
              Join({{{10, 0x90, 60, ""}}, NotesOff(1920), {{1930, 0x90, 61, ""}, {1940, kLyricEvent, 0, "two "}},
                    {{3850, 0x90, 62, ""}, {5770, 0x90, 63, ""}, {7690, 0x90, 64, ""}, {9610, 0x90, 65, ""}}}));
    EXPECT_TRUE(s.song.undoCaption.empty()) << "a copy takes no snapshot";
}

TEST(BarClipboard, CutClosesTheGapAndPasteOpensOne) {
    SixBars s;
    TakeUndoSnapshot(s.song, "cut");
    CopyBars(s.song, 2, 3, true);
    const std::vector<Ev> afterCut = Join({{{10, 0x90, 60, ""}}, NotesOff(1920), {{1930, 0x90, 63, ""}},
                                           {{3850, 0x90, 64, ""}, {5770, 0x90, 65, ""}}});
    // The notes-off go after the events now at 1920: none are exactly there, so right after bar 1.
    EXPECT_EQ(List(s.song, SONG_LIST), afterCut);

    // Paste the two bars in front of bar 3 (tick 3840): they come between, the rest moves on,
    // the last of the first notes-off with it; the second set follows every event at 3840.
    PasteBars(s.song, 3);
    std::vector<Ev> firstSet = NotesOff(3840);
    firstSet.pop_back();
    EXPECT_EQ(List(s.song, SONG_LIST),
              Join({{{10, 0x90, 60, ""}}, NotesOff(1920), {{1930, 0x90, 63, ""}}, firstSet, NotesOff(3840),
                    {{3850, 0x90, 61, ""}, {3860, kLyricEvent, 0, "two "}, {5770, 0x90, 62, ""}},
                    {{7680, 191, 123, ""}, {7690, 0x90, 64, ""}, {9610, 0x90, 65, ""}}}));
}

TEST(BarClipboard, PasteTwiceAndUndoRestoresTheSongAndTheTempo) {
    SixBars s;
    s.song.header().tempoBpm = 100;
    const std::vector<Ev> before = List(s.song, SONG_LIST);
    CopyBars(s.song, 1, 1, false);
    const std::vector<Ev> afterCopy = List(s.song, SONG_LIST);
    TakeUndoSnapshot(s.song, "paste");
    EXPECT_EQ(s.song.undoCaption, "Undo paste");
    s.song.header().tempoBpm = 140;
    PasteBars(s.song, 7);
    PasteBars(s.song, 8);  // the clipboard stays for another paste
    EXPECT_EQ(Clipboard(s.song).size(), 1u);
    UndoLastAction(s.song);
    EXPECT_EQ(List(s.song, SONG_LIST), afterCopy);
    EXPECT_EQ(s.song.header().tempoBpm, 100);
    EXPECT_TRUE(s.song.undoCaption.empty());
    EXPECT_TRUE(List(s.song, UNDO_LIST).empty());
    EXPECT_NE(afterCopy, before) << "the copy's notes-off stay: the snapshot came after it";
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
        EXPECT_EQ(CheckBarRange(k.from, k.thru, from, thru), k.check) << k.from << " " << k.thru;
        EXPECT_EQ(BarsCheckMessage(k.check, false), k.message) << k.from << " " << k.thru;
    }
    int32_t bar = 0;
    EXPECT_EQ(CheckBar("0", bar), BarsCheck::BadFrom);
    EXPECT_EQ(BarsCheckMessage(BarsCheck::BadFrom, true), "Bar invalid");
    EXPECT_EQ(CheckBar("12000", bar), BarsCheck::Ignore);
    EXPECT_EQ(CheckBar(" 4", bar), BarsCheck::Ok);
    EXPECT_EQ(bar, 4);
}

}  // namespace
}  // namespace corvane
