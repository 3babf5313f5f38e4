/*
 * Tests SafeFileWriter and ReplaceFileContents, which write new contents to a temporary file
 * beside the target and rename it over the target only on Commit. Each test works in its own
 * folder under the temporary folder, made in SetUp and removed in TearDown. Names lists that
 * folder to show that no temporary file is left after a success, a failure or an abandoned writer.
 * The cases cover permissions, symbolic links, a folder at the name, a failed rename and temporary
 * files left by ended processes.
 */
#include "core/common/safe_file.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <sstream>

namespace corvane {
namespace {

namespace fs = std::filesystem;

class SafeFile : public ::testing::Test {
protected:
    void SetUp() override {
        folder_ = fs::temp_directory_path() / ("corvane-safefile-" + std::to_string(::getpid()));
        fs::remove_all(folder_);
        fs::create_directories(folder_);
    }
    void TearDown() override { fs::remove_all(folder_); }

    static std::string Read(const fs::path& path) {
        std::ifstream in(path, std::ios::binary);
        std::ostringstream out;
        out << in.rdbuf();
        return out.str();
    }
    // Keeps only the permission bits, including set-id and sticky, so the result compares directly
    // with an octal mode. A failed stat leaves st zeroed and gives 0.
    static mode_t Mode(const fs::path& path) {
        struct stat st {};
        ::stat(path.c_str(), &st);
        return st.st_mode & 07777;
    }
    // Every file in the folder, so that a left-over temporary file shows.
    std::vector<std::string> Names() const {
        std::vector<std::string> names;
        for (const auto& entry : fs::directory_iterator(folder_)) names.push_back(entry.path().filename().string());
        // Sorting makes the comparison with a fixed list independent of directory order.
        std::sort(names.begin(), names.end());
        return names;
    }

    fs::path folder_;
};

TEST_F(SafeFile, ANewFileGetsTheUsualPermissionsAndAnOldOneKeepsItsOwn) {
    // With umask 022 a new file gets 0666 & ~022 = 0644. The old mask is put back at the end of
    // the test.
    const mode_t mask = ::umask(022);
    const fs::path fresh = folder_ / "new.kar";
    std::string error;
    EXPECT_TRUE(ReplaceFileContents(fresh.string(), "abc", 3, error)) << error;
    EXPECT_EQ(Read(fresh), "abc");
    EXPECT_EQ(Mode(fresh), 0644u);

    const fs::path old = folder_ / "old.kar";
    std::ofstream(old) << "old contents";
    ::chmod(old.c_str(), 0640);
    EXPECT_TRUE(ReplaceFileContents(old.string(), "new", 3, error)) << error;
    EXPECT_EQ(Read(old), "new");
    // The replaced file keeps its own 0640 rather than taking the 0644 a new file would get.
    EXPECT_EQ(Mode(old), 0640u);
    EXPECT_EQ(Names(), (std::vector<std::string>{"new.kar", "old.kar"})) << "no temporary file is left";
    ::umask(mask);
}

TEST_F(SafeFile, ThroughALinkTheLinkedFileIsReplaced) {
    const fs::path real = folder_ / "real.kar", link = folder_ / "link.kar";
    std::ofstream(real) << "old";
    fs::create_symlink(real, link);
    std::string error;
    EXPECT_TRUE(ReplaceFileContents(link.string(), "new", 3, error)) << error;
    // By default the link stays a link and its target receives the new contents.
    EXPECT_TRUE(fs::is_symlink(link));
    EXPECT_EQ(Read(real), "new");
}

TEST_F(SafeFile, AFileOfItsOwnReplacesALinkAtItsNameAndLeavesTheLinkedFileAlone) {
    // umask 077 makes a new file 0600, which differs from the 0644 of notes.txt, so the mode check
    // shows whether a fresh file was made or the target's mode was copied.
    const mode_t mask = ::umask(077);
    std::ofstream(folder_ / "notes.txt") << "the user's notes";
    ::chmod((folder_ / "notes.txt").c_str(), 0644);
    fs::create_symlink(folder_ / "notes.txt", folder_ / "to-notes");
    fs::create_symlink(folder_ / "gone", folder_ / "to-nothing");
    // A link pointing at itself is a loop of one.
    fs::create_symlink(folder_ / "loop", folder_ / "loop");
    for (const char* name : {"to-notes", "to-nothing", "loop"}) {
        SCOPED_TRACE(name);
        const fs::path path = folder_ / name;
        std::string error;
        // With Link::Replace the link itself gives way to a regular file, even when its target is
        // missing or it loops.
        EXPECT_TRUE(ReplaceFileContents(path.string(), "MThd", 4, error, SafeFileWriter::Link::Replace)) << error;
        EXPECT_FALSE(fs::is_symlink(path));
        EXPECT_EQ(Read(path), "MThd");
        EXPECT_EQ(Mode(path), 0600u) << "a new file's permissions, not the linked file's";
    }
    EXPECT_EQ(Read(folder_ / "notes.txt"), "the user's notes");
    EXPECT_FALSE(fs::exists(folder_ / "gone"));
    ::umask(mask);
}

TEST_F(SafeFile, ALinkToNothingOrInALoopIsRefusedAndNamedAsSuch) {
    fs::create_symlink(folder_ / "gone.kar", folder_ / "dangling.kar");
    fs::create_symlink(folder_ / "b.kar", folder_ / "a.kar");
    fs::create_symlink(folder_ / "a.kar", folder_ / "b.kar");
    struct Case {
        const char* name;
        std::string told;
    } const cases[] = {
        {"dangling.kar", " is a link to a file that does not exist; it is left as it is."},
        {"a.kar", " is a link that leads round in a loop; it is left as it is."},
    };
    for (const Case& k : cases) {
        const fs::path path = folder_ / k.name;
        std::string error;
        // Without Link::Replace, a link that cannot be followed to a file is refused, and the link
        // stays in place.
        EXPECT_FALSE(ReplaceFileContents(path.string(), "x", 1, error));
        EXPECT_EQ(error, path.string() + k.told);
        EXPECT_TRUE(fs::is_symlink(path));
    }
    EXPECT_EQ(Names(), (std::vector<std::string>{"a.kar", "b.kar", "dangling.kar"}));
}

TEST_F(SafeFile, AnUnfinishedReplacementLeavesTheOldFileWhole) {
    const fs::path path = folder_ / "song.kar";
    std::ofstream(path) << "old contents";
    {
        SafeFileWriter file;
        ASSERT_TRUE(file.Begin(path.string()));
        ASSERT_TRUE(file.Write("partial", 7));
        // Between Begin and Commit both the target and one temporary file exist.
        EXPECT_EQ(Names().size(), 2u) << "the new data go to a file beside it";
    }  // dropped before Commit, as when the caller fails half-way
    // Destroying the writer without Commit removes its temporary file and leaves the target
    // untouched.
    EXPECT_EQ(Read(path), "old contents");
    EXPECT_EQ(Names(), std::vector<std::string>{"song.kar"});

    SafeFileWriter file;
    ASSERT_TRUE(file.Begin(path.string()));
    ASSERT_TRUE(file.Write("0123456789", 10));
    // WriteAt overwrites bytes 2 and 3 of "0123456789" with "ab". The following Write still
    // appends at position 10, giving "01ab456789!".
    ASSERT_TRUE(file.WriteAt(2, "ab", 2));
    ASSERT_TRUE(file.Write("!", 1));
    ASSERT_TRUE(file.Commit());
    EXPECT_EQ(Read(path), "01ab456789!") << "a write at an offset leaves the append position alone";
}

TEST_F(SafeFile, FailuresSayWhatFailedAndLeaveNothingBehind) {
    std::string error;
    EXPECT_FALSE(ReplaceFileContents((folder_ / "missing" / "song.kar").string(), "x", 1, error));
    // When the parent folder is missing, the message names that folder and adds the system's error
    // text.
    EXPECT_EQ(error, "Could not create a file in " + (folder_ / "missing").string() + ": No such file or directory");

    // A folder where the file should be is refused before anything is written.
    fs::create_directories(folder_ / "song.kar" / "inside");
    SafeFileWriter file;
    EXPECT_FALSE(file.Begin((folder_ / "song.kar").string()));
    // A target rejected before any temporary file is made reports the Refused stage. After that
    // the writer stays failed, so Write and Commit return false too.
    EXPECT_EQ(file.FailedStage(), SafeFileWriter::Stage::Refused);
    EXPECT_EQ(file.ErrorText(), (folder_ / "song.kar").string() + " is a folder; it is left as it is.");
    EXPECT_FALSE(file.Write("x", 1));
    EXPECT_FALSE(file.Commit());
    EXPECT_EQ(Names(), std::vector<std::string>{"song.kar"});
    EXPECT_TRUE(fs::exists(folder_ / "song.kar" / "inside"));
}

// A replacement whose last step, the rename over the old file, fails: it says so, and leaves
// what stands at the name and no temporary file.
TEST_F(SafeFile, AFailedRenameIsReportedAndLeavesNothingBehind) {
    const fs::path path = folder_ / "song.kar";
    std::ofstream(path) << "old contents";
    SafeFileWriter file;
    ASSERT_TRUE(file.Begin(path.string()));
    ASSERT_TRUE(file.Write("new", 3));
    // Something else puts a folder with a file in it at the name meanwhile: the rename cannot
    // replace it.
    fs::remove(path);
    // rename cannot put a file over a folder, so Commit fails at its last step, the Replace stage.
    fs::create_directories(path / "inside");
    EXPECT_FALSE(file.Commit());
    EXPECT_EQ(file.FailedStage(), SafeFileWriter::Stage::Replace);
    // rfind from position 0 only matches at the start, so this checks that the message begins with
    // the prefix; the rest is the system's text.
    EXPECT_EQ(file.ErrorText().rfind("Could not replace " + path.string() + ": ", 0), 0u) << file.ErrorText();
    EXPECT_TRUE(fs::exists(path / "inside"));
    EXPECT_EQ(Names(), std::vector<std::string>{"song.kar"});
}

// A program killed in the middle of a save leaves its temporary file; the next save of the same
// file removes it, but never the file of a program still running, nor anything else.
TEST_F(SafeFile, TemporaryFilesOfEndedProgramsAreRemovedWhenTheFileIsWrittenAgain) {
    // The child exits at once and waitpid reaps it, so its process id names a process that has
    // ended.
    const pid_t ended = ::fork();
    if (ended == 0) ::_exit(0);
    ASSERT_GT(ended, 0);
    ::waitpid(ended, nullptr, 0);
    // The test process's parent keeps running for as long as the test runs.
    const std::string dead = std::to_string(ended), running = std::to_string(::getppid());
    const std::vector<std::string> left = {
        ".song.kar.corvane-" + dead + "-abcdEFGH",     // the ended program's: removed
        ".song.kar.corvane-" + running + "-abcdEFGH",  // a running program's: kept
        ".other.kar.corvane-" + dead + "-abcdEFGH",    // beside another song: kept until that one is saved
        ".song.kar.corvane-" + dead + "-abc",          // not a name this program makes: kept
        ".song.kar.backup",
    };
    for (const std::string& name : left) std::ofstream(folder_ / name) << "partial";
    std::string error;
    ASSERT_TRUE(ReplaceFileContents((folder_ / "song.kar").string(), "new", 3, error)) << error;
    // Only the first leftover matches the target's name, the name pattern with an 8-character
    // suffix and an ended process. The other four stay beside the new song.kar.
    std::vector<std::string> expected = {left[1], left[2], left[3], left[4], "song.kar"};
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(Names(), expected);
}

}  // namespace
}  // namespace corvane
