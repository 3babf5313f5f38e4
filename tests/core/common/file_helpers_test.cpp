/*
 * Checks three path helpers against tables of cases. FindFile runs against a real folder tree made
 * under the temporary folder, while FileTitle and WithExtension are checked as pure string
 * functions. Each row pairs an input with its expected result, and a failed check prints the
 * input.
 */
#include "core/common/file_helpers.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>

namespace corvane {
namespace {

namespace fs = std::filesystem;

TEST(FindFile, FindsFilesButNotFolders) {
    // The process id in the folder name keeps test runs that happen at once apart. The remove_all
    // before creating clears whatever an earlier failed run left behind.
    const fs::path root = fs::temp_directory_path() / ("corvane-findfile-" + std::to_string(::getpid()));
    fs::remove_all(root);
    fs::create_directories(root / "songs" / "empty");
    std::ofstream(root / "songs" / "b.kar") << "x";
    // a.mid is written after b.kar, so the folder row that finds a.mid shows that name order is
    // used, not creation order.
    std::ofstream(root / "songs" / "a.mid") << "x";
    std::ofstream(root / "songs" / "c.kar") << "x";
    const std::string r = root.string();

    struct Case {
        std::string path, expected;
    } const cases[] = {
        {"", ""},
        {"   ", ""},
        {r + "/songs/b.kar", "b.kar"},
        {"  " + r + "/songs/b.kar ", "b.kar"},  // blanks around the path do not count
        {r + "/songs/missing.kar", ""},
        {r + "/songs/*.kar", "b.kar"},         // the first in name order
        {r + "/songs/?.mid", "a.mid"},
        {r + "/songs/*.txt", ""},
        {r + "/songs/", "a.mid"},              // a folder path finds a file inside it
        {r + "/songs/empty/", ""},             // an empty folder counts as missing
        {r + "/songs", ""},                    // a folder is not a file
        {r + "/songs/empty", ""},
        {r + "/nowhere/*.kar", ""},
        {r + "\\songs\\c.kar", "c.kar"},       // names written on Windows
    };
    // The quotes around the path in the message make the rows that hold only blanks visible.
    for (const Case& k : cases) EXPECT_EQ(FindFile(k.path), k.expected) << "'" << k.path << "'";
    fs::remove_all(root);
}

TEST(FileTitle, IsThePartAfterTheLastSeparator) {
    struct Case {
        std::string path, expected;
    } const cases[] = {
        {"/home/ann/songs/twinkle.kar", "twinkle.kar"},
        {"twinkle.kar", "twinkle.kar"},
        {"C:\\Songs\\old.mid", "old.mid"},
        {"/home/ann/songs/", ""},
        {"", ""},
    };
    for (const Case& k : cases) EXPECT_EQ(FileTitle(k.path), k.expected) << k.path;
}

// The extension is added only when the last part of the path has no dot. Dots in folder names are
// therefore ignored, and an extension that is already there is kept as it is.
TEST(WithExtension, LooksForTheDotInTheFileNameOnly) {
    struct Case {
        std::string path, expected;
    } const cases[] = {
        {"mysong", "mysong.kar"},
        {"/home/j.smith/songs/mysong", "/home/j.smith/songs/mysong.kar"},
        {"/home/ann/.config/corvane/mysong", "/home/ann/.config/corvane/mysong.kar"},
        {"/home/ann/mysong.mid", "/home/ann/mysong.mid"},
        {"/home/j.smith/old.song", "/home/j.smith/old.song"},
        {"C:\\My.Songs\\tune", "C:\\My.Songs\\tune.kar"},
    };
    for (const Case& k : cases) EXPECT_EQ(WithExtension(k.path, ".kar"), k.expected) << k.path;
}

}  // namespace
}  // namespace corvane
