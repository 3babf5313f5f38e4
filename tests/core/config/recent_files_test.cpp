/*
 * Tests the recent-files list. Adding a path moves it to the front, keeps each path once and keeps
 * at most kRecentFilesKept entries. The text form must round-trip and tolerate damage. The merge
 * must combine this program's changes with a list that another program changed on disk.
 */
#include "core/config/recent_files.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace corvane {
namespace {

TEST(RecentFiles, NewestFirstOnceEachAtMostEight) {
    std::vector<std::string> list;
    // After ten paths the newest eight stay, 10 first down to 3, so 1 and 2 are dropped.
    for (int n = 1; n <= 10; ++n) AddRecentFile(list, "/songs/" + std::to_string(n) + ".kar");
    ASSERT_EQ(list.size(), kRecentFilesKept);
    EXPECT_EQ(list.front(), "/songs/10.kar");
    EXPECT_EQ(list.back(), "/songs/3.kar");

    AddRecentFile(list, "/songs/5.kar");  // opened again: moves to the top
    EXPECT_EQ(list[0], "/songs/5.kar");
    EXPECT_EQ(std::count(list.begin(), list.end(), "/songs/5.kar"), 1);
    EXPECT_EQ(list.size(), kRecentFilesKept);

    // An empty path and a path holding a line break are both ignored, since each entry takes one
    // line of the list file.
    AddRecentFile(list, "");
    AddRecentFile(list, "/songs/two\nlines.kar");  // a line cannot hold it
    EXPECT_EQ(list[0], "/songs/5.kar");

    RemoveRecentFile(list, "/songs/5.kar");
    EXPECT_EQ(list[0], "/songs/10.kar");
}

TEST(RecentFiles, ListFileRoundTripAndDamage) {
    const std::vector<std::string> list{"/a b/song.kar", "/ü/x.mid"};
    EXPECT_EQ(ParseRecentFiles(RecentFilesText(list)), list);

    struct Case {
        const char* what;
        std::string text;
        std::vector<std::string> list;
    } const cases[] = {
        {"empty", "", {}},
        {"CR LF lines, blank lines and repeats", "/a\r\n\n/b\n/a\n", {"/a", "/b"}},
        {"no last line end", "/a\n/b", {"/a", "/b"}},
        {"only the first eight", "1\n2\n3\n4\n5\n6\n7\n8\n9\n", {"1", "2", "3", "4", "5", "6", "7", "8"}},
    };
    // Parsing drops the carriage return of CR LF endings, blank lines, repeats and anything past
    // the eighth entry.
    for (const Case& c : cases) EXPECT_EQ(ParseRecentFiles(c.text), c.list) << c.what;
}

TEST(RecentFiles, TwoProgramsOnOneListKeepEachOthersNews) {
    using List = std::vector<std::string>;
    struct Case {
        const char* what;
        List read, ours, onDisk, merged;
    } const cases[] = {
        {"the other program added a song", {"/a"}, {"/b", "/a"}, {"/c", "/a"}, {"/b", "/c", "/a"}},
        {"nothing changed here", {"/a", "/b"}, {"/a", "/b"}, {"/c", "/a", "/b"}, {"/c", "/a", "/b"}},
        {"a song opened again here goes first", {"/a", "/b"}, {"/b", "/a"}, {"/c", "/a", "/b"}, {"/b", "/c", "/a"}},
        {"taken off here", {"/a", "/b"}, {"/a"}, {"/c", "/a", "/b"}, {"/c", "/a"}},
        {"taken off there", {"/a", "/b"}, {"/a", "/b"}, {"/a"}, {"/a"}},
        {"no file now", {"/a"}, {"/b", "/a"}, {}, {"/b"}},
        {"at most eight",
         {},
         {"/1", "/2", "/3", "/4", "/5"},
         {"/6", "/7", "/8", "/9"},
         {"/1", "/2", "/3", "/4", "/5", "/6", "/7", "/8"}},
    };
    for (const Case& c : cases) {
        // ours is this program's list now, read is what it read from disk earlier, and onDisk is
        // the file now. Entries added or raised here go first, entries removed on either side stay
        // removed, and the result is capped at eight.
        EXPECT_EQ(MergeRecentFiles(c.ours, c.read, c.onDisk), c.merged) << c.what;
    }
}

}  // namespace
}  // namespace corvane
