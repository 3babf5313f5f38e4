/*
 * Checks the in-memory playlist. Index 0 holds a "----------" marker that is no song, Selected()
 * is a line index or -1, Add inserts after the selection (or at the end when nothing is selected)
 * and selects the new song, and RemoveSelected takes only real songs. Further tests cover how
 * FirstToPlay and NextToPlay walk the list for nonstop play, how the public playing index keeps
 * pointing at the same song as lines are added or removed around it, and how SongDelayFromText
 * reads a delay.
 */
#include "core/playlist/playlist.h"

#include <gtest/gtest.h>

#include <set>

namespace corvane {
namespace {

// The lines of the list as the strip shows them, with the selected one in brackets.
std::vector<std::string> Shown(const Playlist& list) {
    // Shown puts the selected line in brackets; a list with nothing selected shows no brackets at
    // all.
    std::vector<std::string> lines;
    for (int32_t i = 0; i < list.Count(); ++i) {
        const std::string& name = list.File2()[static_cast<size_t>(i)].name;
        lines.push_back(i == list.Selected() ? "[" + name + "]" : name);
    }
    return lines;
}

TEST(Playlist, AddInsertsAfterTheSelectedLineOrAtTheEndWhenNoneIs) {
    Playlist list;
    EXPECT_EQ(Shown(list), (std::vector<std::string>{"[----------]"}));
    // The folder lacks its separator; SongPath(2) below shows that one is added.
    list.Add("a.kar", "/songs");
    list.Add("b.kar", "/songs/");
    list.Select(0);
    // The spaces around the folder are trimmed, as SongPath(1) shows.
    list.Add("c.mid", " /other/ ");
    EXPECT_EQ(Shown(list), (std::vector<std::string>{"----------", "[c.mid]", "a.kar", "b.kar"}));
    EXPECT_EQ(list.SongPath(1), "/other/c.mid");
    EXPECT_EQ(list.SongPath(2), "/songs/a.kar") << "the folder gets its separator";
    EXPECT_EQ(list.SongPath(0), "") << "the marker is no song";

    // With nothing selected, Add appends at the end and then selects the new song.
    list.Select(-1);
    list.Add("d.kar", "/x/");
    EXPECT_EQ(Shown(list), (std::vector<std::string>{"----------", "c.mid", "a.kar", "b.kar", "[d.kar]"}));
    // Dir2 grows by one entry on each Add, even when the folder repeats.
    EXPECT_EQ(list.Dir2().size(), 4u) << "every song added appends its folder";
}

TEST(Playlist, RemoveTakesTheSelectedSongButNeverTheMarker) {
    struct Case {
        const char* what;
        int32_t selected;
        bool removed;
        std::vector<std::string> after;
    };
    // Removing a middle song selects the song that moves into its line, and removing the last song
    // selects the one before it. With the marker or nothing selected, RemoveSelected returns false
    // and changes nothing.
    const Case cases[] = {
        {"the marker", 0, false, {"[----------]", "a", "b", "c"}},
        {"nothing", -1, false, {"----------", "a", "b", "c"}},
        {"a middle song: the next takes its place", 2, true, {"----------", "a", "[c]"}},
        {"the last song: the one before is selected", 3, true, {"----------", "a", "[b]"}},
        {"the first song", 1, true, {"----------", "[b]", "c"}},
    };
    for (const Case& c : cases) {
        Playlist list;
        for (const char* name : {"a", "b", "c"}) {
            list.Select(list.Count() - 1);
            list.Add(name, "/f/");
        }
        list.Select(c.selected);
        EXPECT_EQ(list.RemoveSelected(), c.removed) << c.what;
        EXPECT_EQ(Shown(list), c.after) << c.what;
        EXPECT_EQ(list.Dir2().size(), 3u) << c.what << ": folders are only ever appended";
    }
    Playlist onlyMarker;
    onlyMarker.Select(0);
    EXPECT_FALSE(onlyMarker.RemoveSelected());
    EXPECT_EQ(onlyMarker.Count(), 1);
}

TEST(Playlist, NonstopPlayStartsAtTheSelectionAndSkipsTheMarkerAndSongsThatAreGone) {
    Playlist list;
    // The list becomes marker, a, gone, b, gone2, and only a and b exist according to the lambda
    // below.
    for (const char* name : {"a", "gone", "b", "gone2"}) {
        list.Select(-1);
        list.Add(name, "/f/");
    }
    const std::set<std::string> present = {"/f/a", "/f/b"};
    auto exists = [&](const std::string& path) { return present.count(path) != 0; };

    list.Select(-1);
    EXPECT_EQ(list.FirstToPlay(), 1) << "nothing selected: the first song";
    list.Select(3);
    EXPECT_EQ(list.FirstToPlay(), 3);

    struct Case {
        int32_t from;
        int32_t next;
    };
    // The marker is where play may start (it plays nothing); a song that is gone is passed over.
    const Case cases[] = {{0, 0}, {1, 1}, {2, 3}, {3, 3}, {4, -1}, {5, -1}, {-1, 0}};
    for (const Case& c : cases) EXPECT_EQ(list.NextToPlay(c.from, exists), c.next) << "from " << c.from;
}

TEST(Playlist, SongsAddedOrRemovedDuringNonstopPlayKeepTheNextSongInLine) {
    Playlist list;
    for (const char* name : {"a", "b", "c"}) {
        list.Select(-1);
        list.Add(name, "/f/");
    }
    list.playing = 2;  // "b" plays
    list.Select(2);
    list.Add("queued", "/f/");  // right after the song playing: it comes next
    EXPECT_EQ(list.playing, 2);
    EXPECT_EQ(list.File2()[static_cast<size_t>(list.playing + 1)].name, "queued");

    list.Select(1);
    list.Add("early", "/f/");  // above the song playing
    EXPECT_EQ(list.File2()[static_cast<size_t>(list.playing)].name, "b");

    list.Select(list.playing);
    // After the playing song is removed, playing points at the line before it, so playing + 1 is
    // still the song that followed: marker, a, early, queued, c leaves playing at 2.
    ASSERT_TRUE(list.RemoveSelected());  // the song playing itself
    EXPECT_EQ(list.File2()[static_cast<size_t>(list.playing + 1)].name, "queued");
}

TEST(Playlist, SongDelayIsTheLeadingNumberInWholeSeconds) {
    struct Case {
        const char* text;
        int32_t seconds;
    };
    // The leading number is rounded to whole seconds (2.6 gives 3, -0.4 gives 0). Text without a
    // number gives 0, and values beyond the 32-bit range are clamped to its limits.
    const Case cases[] = {
        {"5", 5},         {" 12 seconds", 12}, {"2.6", 3},   {"", 0},          {"abc", 0},
        {"0", 0},         {"-3", -3},          {"-0.4", 0},  {"1e30", 2147483647}, {"-1e30", -2147483648},
    };
    for (const Case& c : cases) EXPECT_EQ(SongDelayFromText(c.text), c.seconds) << '"' << c.text << '"';
}

}  // namespace
}  // namespace corvane
