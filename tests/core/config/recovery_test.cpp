/*
 * Tests the recovery copies kept for unsaved songs. Each changed song is stored in a private
 * folder as a copy file, an origin file naming the song's path and, when given, an editor text
 * file, all named by RecoveryKey. WriteRecoveryCopy writes them, ScanRecoveryFolder lists copies
 * left by programs that have ended, and RecoveryIsNewer decides whether one is offered.
 * ReadRecoveryCopy loads a copy, and RemoveRecoveryCopy or KeepRecoveryAside clears it. A
 * RecoveryLocks object stands for one running program: copies it holds are neither offered,
 * removed nor written over by another until it is destroyed or its process ends.
 */
#include "core/config/recovery.h"

#include <gtest/gtest.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <regex>
#include <set>
#include <sstream>

#include "core/songstore/midi_file_reader.h"
#include "core/songstore/midi_file_writer.h"
#include "core/songstore/song.h"
#include "tests/support/scripted_prompts.h"
#include "tests/support/smf_builder.h"

namespace corvane {
namespace {

namespace fs = std::filesystem;

// A one-track MIDI file with two lyric meta events and one note, built with the test helpers; each
// fixture test starts from it as the song file.
test::Bytes SongBytes() {
    using namespace test;  // NOLINT
    return Smf(0, 96, {Track({Meta(0, 0x05, "Twin"), Ev(0, {0x90, 60, 90}), Meta(96, 0x05, "kle "),
                              Ev(0, {0x80, 60, 0}), EndOfTrack()})});
}

std::string Read(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream out;
    out << in.rdbuf();
    return out.str();
}

void WriteFile(const fs::path& path, const std::string& bytes) {
    std::ofstream(path, std::ios::binary) << bytes;
}

// Sets a file's modification time to `seconds` since 1970.
void SetTime(const fs::path& path, int64_t seconds) {
    // Sets both the access and the modification time. Flags 0 make utimensat follow a link.
    const timespec times[2] = {{static_cast<time_t>(seconds), 0}, {static_cast<time_t>(seconds), 0}};
    ASSERT_EQ(::utimensat(AT_FDCWD, path.c_str(), times, 0), 0) << path;
}

// An environment variable set (or unset) for one test, and put back afterwards.
class ScopedEnv {
public:
    // The name pointer is kept, not copied, so it must outlive the object; the tests pass
    // literals. A null value unsets the variable.
    ScopedEnv(const char* name, const char* value) : name_(name) {
        if (const char* old = std::getenv(name)) old_ = old;
        if (value != nullptr) {
            ::setenv(name, value, 1);
        } else {
            ::unsetenv(name);
        }
    }
    ~ScopedEnv() {
        if (old_) {
            ::setenv(name_, old_->c_str(), 1);
        } else {
            ::unsetenv(name_);
        }
    }

private:
    const char* name_;
    std::optional<std::string> old_;
};

class RecoveryTest : public ::testing::Test {
protected:
    void SetUp() override {
        root_ = fs::temp_directory_path() / ("corvane-recovery-" + std::to_string(::getpid()));
        fs::remove_all(root_);
        fs::create_directories(root_ / "music");
        // The recovery folder does not exist yet, so WriteRecoveryCopy must make it and its
        // parents.
        folder_ = (root_ / "state" / "corvane" / "recovery").string();
        const test::Bytes bytes = SongBytes();
        songFile_ = (root_ / "music" / "song.kar").string();
        WriteFile(songFile_, std::string(bytes.begin(), bytes.end()));
    }
    void TearDown() override { fs::remove_all(root_); }

    // The song file read and then changed, as the user leaves it before a crash.
    void LoadChanged(Song& song) {
        test::ScriptedPrompts prompts;
        ASSERT_TRUE(ReadSongFile(song, songFile_, prompts));
        song.MidiFile = songFile_;
        // The lyric is inserted inside an EditStep, after which the song reports Changed; the
        // later checks rely on that.
        EditStep step(song, "edit");
        song.InsertEvent(SONG_LIST, song[SONG_LIST].next, 0, kLyricEvent, 0, 0, "Hey ", 0);
    }

    fs::path root_;
    std::string folder_;
    std::string songFile_;
    RecoveryLocks locks_;  // the program under test
};

TEST_F(RecoveryTest, AnyPathGivesAPlainNameInsideTheFolder) {
    const std::string cases[] = {
        "/home/ann/songs/row your boat.kar",
        "/home/ann/other/row your boat.kar",
        "../../../etc/passwd",
        "/music/a\nb\\c*?:<>|.mid",
        "/music/..",
        "/music/.hidden.kar",
        "/music/" + std::string(300, 'x') + ".kar",
        "/music/Ünïcödé ソング.kar",
        "/music/",
        "",
    };
    // A key is a run of letters, digits, dots, underscores or hyphens that does not start with a
    // dot, then a hyphen and 16 lowercase hex digits. So no slash, line break or leading dot from
    // the path reaches the folder.
    const std::regex plain("[A-Za-z0-9_-][A-Za-z0-9._-]*-[0-9a-f]{16}");
    std::set<std::string> keys;
    for (const std::string& path : cases) {
        const std::string key = RecoveryKey(path);
        EXPECT_TRUE(std::regex_match(key, plain)) << key;
        // The 300-character title shows that the title part is cut so the whole key stays within
        // 60 characters.
        EXPECT_LE(key.size(), 60u) << key;
        EXPECT_EQ(RecoveryKey(path), key) << "the same song always has the same copy";
        EXPECT_EQ(fs::path(RecoveryCopyPath("/state/recovery", path)).parent_path(), "/state/recovery");
        keys.insert(key);
    }
    // The ten paths give ten keys, including the two with the same file name in different folders.
    EXPECT_EQ(keys.size(), std::size(cases)) << "songs of the same title in two folders have two copies";
    // Spaces in the title become underscores, and an empty path is titled untitled.
    EXPECT_EQ(RecoveryKey("/home/ann/songs/row your boat.kar").substr(0, 18), "row_your_boat.kar-");
    EXPECT_EQ(RecoveryKey("").substr(0, 9), "untitled-");
}

TEST_F(RecoveryTest, ACopyComesBackAsTheChangedSongAndLeavesTheSongFileAlone) {
    Song song;
    LoadChanged(song);
    // A fixed early time on the song file lets the later check prove that writing the copy did not
    // touch it.
    SetTime(songFile_, 1'000'000'000);
    const std::string before = Read(songFile_);
    // The copy's bytes must equal what BuildSongFile makes of the changed song.
    const std::vector<uint8_t> expected = BuildSongFile(song);

    uint64_t written = 0;
    std::string error;
    ASSERT_TRUE(WriteRecoveryCopy(locks_, folder_, song, written, error)) << error;
    // written holds a nonzero value after a write. The later calls compare it to tell whether
    // anything was written again.
    EXPECT_NE(written, 0u);
    EXPECT_TRUE(song.Changed()) << "the copy is no save";
    EXPECT_EQ(song.MidiFile, songFile_);
    EXPECT_EQ(Read(songFile_), before);
    struct stat st {};
    ASSERT_EQ(::stat(songFile_.c_str(), &st), 0);
    EXPECT_EQ(st.st_mtim.tv_sec, 1'000'000'000) << "the song file is not even touched";
    // The folder is made with owner read, write and search permissions only.
    EXPECT_EQ(fs::status(folder_).permissions() & fs::perms::all, fs::perms::owner_all);
    const std::string copy = RecoveryCopyPath(folder_, songFile_);
    EXPECT_EQ(Read(copy), std::string(expected.begin(), expected.end()));

    // The same song is not written again; a further change is.
    const uint64_t first = written;
    // The copy's time is set back. Finding it unchanged after the next call shows that the
    // unchanged song was not rewritten; the new lyric then changes both written and the time.
    SetTime(copy, 1'000'000'100);
    ASSERT_TRUE(WriteRecoveryCopy(locks_, folder_, song, written, error));
    ASSERT_EQ(::stat(copy.c_str(), &st), 0);
    EXPECT_EQ(st.st_mtim.tv_sec, 1'000'000'100);
    song.InsertEvent(SONG_LIST, song[SONG_LIST].next, 0, kLyricEvent, 0, 0, "Ho ", 0);
    ASSERT_TRUE(WriteRecoveryCopy(locks_, folder_, song, written, error));
    EXPECT_NE(written, first);
    ASSERT_EQ(::stat(copy.c_str(), &st), 0);
    EXPECT_GT(st.st_mtim.tv_sec, 1'000'000'100);

    const std::vector<RecoveryEntry> found = ScanRecoveryFolder(locks_, folder_);
    ASSERT_EQ(found.size(), 1u);
    EXPECT_FALSE(found[0].damaged) << found[0].problem;
    EXPECT_EQ(found[0].songPath, songFile_);
    EXPECT_EQ(found[0].copyPath, copy);
    // The song file's time lies far before the copy's, so the copy is newer and would be offered.
    EXPECT_TRUE(RecoveryIsNewer(found[0]));

    Song recovered;
    // The different name set here shows that ReadRecoveryCopy replaces it with the entry's song
    // path.
    recovered.MidiFile = "/somewhere/else.kar";
    ASSERT_TRUE(ReadRecoveryCopy(recovered, found[0], error)) << error;
    EXPECT_EQ(recovered.MidiFile, songFile_) << "under the song's own name";
    EXPECT_TRUE(recovered.Changed()) << "so that leaving it asks to save";
    // The history is empty, so Undo returns false, and the song still counts as changed
    // afterwards.
    EXPECT_FALSE(recovered.Undo()) << "nothing to undo: the changes came with the copy";
    EXPECT_TRUE(recovered.Changed());
    EXPECT_EQ(BuildSongFile(recovered), BuildSongFile(song));

    // Removal takes every file of the copy and leaves the folder itself in place.
    RemoveRecoveryCopy(locks_, folder_, songFile_);
    EXPECT_TRUE(fs::is_empty(folder_));
    EXPECT_EQ(Read(songFile_), before);
}

TEST_F(RecoveryTest, TheEditorsTextTravelsWithTheCopyAndCopiesWithoutItStillRead) {
    struct Case {
        const char* what;
        bool songChanged;  // the song, not only the editor, has unsaved changes
        std::string editorText;
    } const cases[] = {
        {"song and editor changed", true, "Xin ch\xC3\xA0o\r\nb\xE1\xBA\xA1n \r\n"},
        {"only the editor changed", false, "typed lyrics"},
        {"only the song changed, as copies made before the text was kept", true, ""},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.what);
        Song song;
        LoadChanged(song);
        // MarkSaved clears the song's changed state, so only the editor text is unsaved.
        if (!k.songChanged) song.MarkSaved();
        uint64_t written = 0;
        std::string error;
        ASSERT_TRUE(WriteRecoveryCopy(locks_, folder_, song, written, error, k.editorText)) << error;
        // An editor text file exists only when the text is not empty.
        EXPECT_EQ(fs::exists(RecoveryEditorPath(folder_, songFile_)), !k.editorText.empty());

        const std::vector<RecoveryEntry> found = ScanRecoveryFolder(locks_, folder_);
        ASSERT_EQ(found.size(), 1u);
        EXPECT_FALSE(found[0].damaged) << found[0].problem;
        Song recovered;
        std::string text = "stale";
        // text starts as "stale" to show that ReadRecoveryCopy sets it, to empty as well when the
        // copy has no editor file.
        ASSERT_TRUE(ReadRecoveryCopy(recovered, found[0], error, &text)) << error;
        EXPECT_EQ(text, k.editorText);
        EXPECT_EQ(recovered.Changed(), k.songChanged) << "only the song's own changes ask to save it";
        EXPECT_EQ(BuildSongFile(recovered), BuildSongFile(song));

        // A change of the editor's text alone is a new copy; an emptied editor leaves none of its text.
        const uint64_t first = written;
        // Each of these calls differs from the last in editor text only, so each one writes. The
        // empty text removes the editor file, and "again" makes a new one, which the removal below
        // must take too.
        ASSERT_TRUE(WriteRecoveryCopy(locks_, folder_, song, written, error, k.editorText + "more"));
        EXPECT_NE(written, first);
        ASSERT_TRUE(WriteRecoveryCopy(locks_, folder_, song, written, error, ""));
        EXPECT_FALSE(fs::exists(RecoveryEditorPath(folder_, songFile_)));
        ASSERT_TRUE(WriteRecoveryCopy(locks_, folder_, song, written, error, "again"));
        RemoveRecoveryCopy(locks_, folder_, songFile_);
        EXPECT_TRUE(fs::is_empty(folder_)) << "the text goes with the copy";
    }

    // An editor text file that is not ours makes the copy damaged; it is kept aside with it, and
    // one without its copy is cleared away.
    Song song;
    LoadChanged(song);
    uint64_t written = 0;
    std::string error;
    ASSERT_TRUE(WriteRecoveryCopy(locks_, folder_, song, written, error, "text"));
    // Text not in the editor file's format makes the scan report the copy as damaged and name the
    // editor file.
    WriteFile(RecoveryEditorPath(folder_, songFile_), "garbage");
    std::vector<RecoveryEntry> found = ScanRecoveryFolder(locks_, folder_);
    ASSERT_EQ(found.size(), 1u);
    EXPECT_TRUE(found[0].damaged);
    EXPECT_EQ(found[0].problem, RecoveryEditorPath(folder_, songFile_) + " does not hold the lyrics editor's text.");
    std::string keptAs;
    ASSERT_TRUE(KeepRecoveryAside(found[0], keptAs, error)) << error;
    // The damaged editor text is kept aside as well, under the kept copy's name with "-lyrics"
    // added.
    EXPECT_EQ(Read(keptAs + "-lyrics"), "garbage");
    // An editor file for a song with no copy in the folder is deleted by the scan rather than
    // listed, even when its content is well-formed.
    WriteFile(RecoveryEditorPath(folder_, "/gone.kar"), "Corvane lyrics editor text\nsong changed\nx");
    EXPECT_TRUE(ScanRecoveryFolder(locks_, folder_).empty());
    EXPECT_FALSE(fs::exists(RecoveryEditorPath(folder_, "/gone.kar")));
}

TEST_F(RecoveryTest, ThePathIsKeptByteForByteAndAnUnnamedSongHasItsOwnCopy) {
    // A path with a line break, dots and a star must neither break the origin file nor lead
    // outside the folder.
    const std::string odd = (root_ / "music" / "line\nbreak ../*.kar").string();
    for (const std::string& name : {odd, std::string()}) {
        Song song;
        LoadChanged(song);
        song.MidiFile = name;
        uint64_t written = 0;
        std::string error;
        ASSERT_TRUE(WriteRecoveryCopy(locks_, folder_, song, written, error)) << error;
    }
    std::vector<std::string> names;
    for (const RecoveryEntry& entry : ScanRecoveryFolder(locks_, folder_)) {
        EXPECT_FALSE(entry.damaged) << entry.problem;
        // Neither the odd path nor the empty name has a song file, so each copy counts as newer.
        EXPECT_TRUE(RecoveryIsNewer(entry)) << "no file of its own to be older than";
        names.push_back(entry.songPath);
    }
    std::sort(names.begin(), names.end());
    EXPECT_EQ(names, (std::vector<std::string>{"", odd}));
    EXPECT_FALSE(fs::exists(odd)) << "no copy is written where the song's name points";
}

TEST_F(RecoveryTest, ACopyIsNewerOnlyThanASongSavedBeforeIt) {
    Song song;
    LoadChanged(song);
    uint64_t written = 0;
    std::string error;
    ASSERT_TRUE(WriteRecoveryCopy(locks_, folder_, song, written, error));
    const std::string copy = RecoveryCopyPath(folder_, songFile_);
    SetTime(copy, 2'000'000'000);
    struct Case {
        int64_t songSaved;  // 0: the song file is gone
        bool offered;
    };
    // The copy's time is 2,000,000,000 s. A song saved one second earlier makes the copy newer,
    // while the same second or later does not. A missing song file always gets the copy offered.
    const Case cases[] = {{1'999'999'999, true}, {2'000'000'000, false}, {2'000'000'001, false}, {0, true}};
    for (const Case& c : cases) {
        if (c.songSaved == 0) {
            fs::remove(songFile_);
        } else {
            SetTime(songFile_, c.songSaved);
        }
        const std::vector<RecoveryEntry> found = ScanRecoveryFolder(locks_, folder_);
        ASSERT_EQ(found.size(), 1u);
        EXPECT_EQ(RecoveryIsNewer(found[0]), c.offered) << c.songSaved;
    }
}

TEST_F(RecoveryTest, ADamagedCopyIsKeptAsideAndNeverOffered) {
    Song song;
    LoadChanged(song);
    const test::Bytes good = SongBytes();
    // The good song's bytes without their last 6, so the file ends inside the track.
    const std::string truncated(good.begin(), good.begin() + static_cast<long>(good.size()) - 6);
    struct Case {
        const char* what;
        std::optional<std::string> copy;    // none: the good copy stays
        std::optional<std::string> origin;  // none: removed
    };
    const Case cases[] = {
        {"not a song", std::string("this is no MIDI file"), std::nullopt},
        {"cut short", truncated, std::nullopt},
        {"empty", std::string(), std::nullopt},
        {"its origin file is gone", std::nullopt, std::nullopt},
        {"its origin file is foreign", std::nullopt, std::string("/music/song.kar")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Each case starts from an empty folder, so the .damaged names below start afresh.
        fs::remove_all(folder_);
        uint64_t written = 0;
        std::string error;
        ASSERT_TRUE(WriteRecoveryCopy(locks_, folder_, song, written, error));
        const std::string copy = RecoveryCopyPath(folder_, songFile_);
        const std::string origin = RecoveryOriginPath(folder_, songFile_);
        // The damage lies either in the copy's own bytes or in its origin file. The origin file is
        // given foreign content, or removed when the copy itself is kept sound.
        if (c.copy) WriteFile(copy, *c.copy);
        if (c.origin) {
            WriteFile(origin, *c.origin);
        } else if (!c.copy) {
            fs::remove(origin);
        }
        // Read before the scan, to compare with what KeepRecoveryAside moves away.
        const std::string damagedBytes = Read(copy);

        std::vector<RecoveryEntry> found = ScanRecoveryFolder(locks_, folder_);
        ASSERT_EQ(found.size(), 1u);
        EXPECT_TRUE(found[0].damaged);
        EXPECT_FALSE(found[0].problem.empty());
        std::string keptAs;
        ASSERT_TRUE(KeepRecoveryAside(found[0], keptAs, error)) << error;
        // The copy is renamed with a .damaged suffix, so it is kept byte for byte and no longer
        // listed.
        EXPECT_EQ(keptAs, copy + ".damaged");
        EXPECT_EQ(Read(keptAs), damagedBytes) << "kept as it was";
        EXPECT_FALSE(fs::exists(copy));
        EXPECT_TRUE(ScanRecoveryFolder(locks_, folder_).empty()) << "not offered again";

        // A second damaged copy of the same song does not take the first one's place.
        ASSERT_TRUE(WriteRecoveryCopy(locks_, folder_, song, written = 0, error));
        WriteFile(copy, "still no MIDI file");
        found = ScanRecoveryFolder(locks_, folder_);
        ASSERT_EQ(found.size(), 1u);
        ASSERT_TRUE(KeepRecoveryAside(found[0], keptAs, error));
        // A second damaged copy gets "-2" rather than overwriting the first kept copy.
        EXPECT_EQ(keptAs, copy + ".damaged-2");
        EXPECT_EQ(Read(copy + ".damaged"), damagedBytes);
    }
}

TEST_F(RecoveryTest, AnOriginFileWithoutItsCopyIsClearedAway) {
    Song song;
    LoadChanged(song);
    {
        RecoveryLocks crashed;  // a program that ended between writing the origin and the copy
        uint64_t written = 0;
        std::string error;
        ASSERT_TRUE(WriteRecoveryCopy(crashed, folder_, song, written, error));
        // Only the origin file remains. The locks released at the closing brace let the scan treat
        // it as left by an ended program.
        fs::remove(RecoveryCopyPath(folder_, songFile_));
    }
    EXPECT_TRUE(ScanRecoveryFolder(locks_, folder_).empty());
    EXPECT_TRUE(fs::is_empty(folder_));
}

TEST_F(RecoveryTest, AFolderThatCannotBeMadeIsToldAndNothingElseIsWritten) {
    // A regular file where a parent of the recovery folder should be makes creating the folder
    // fail.
    WriteFile(root_ / "state", "a file where the folder would be");
    Song song;
    LoadChanged(song);
    uint64_t written = 0;
    std::string error;
    EXPECT_FALSE(WriteRecoveryCopy(locks_, folder_, song, written, error));
    // The message names the folder that could not be made, and written stays 0 because nothing was
    // written.
    EXPECT_NE(error.find(folder_), std::string::npos) << error;
    EXPECT_EQ(written, 0u);
    EXPECT_TRUE(ScanRecoveryFolder(locks_, folder_).empty());
}

TEST_F(RecoveryTest, TheFolderFollowsTheStateHomeOrTheHome) {
    struct Case {
        const char* stateHome;
        const char* home;
        std::string folder;
    };
    // An absolute XDG_STATE_HOME is used, with or without a trailing slash. A relative one is
    // ignored in favour of HOME/.local/state. With neither variable set there is no folder, and
    // the result is empty.
    const Case cases[] = {
        {"/x/state", "/home/ann", "/x/state/corvane/recovery"},
        {"/x/state/", "/home/ann", "/x/state/corvane/recovery"},
        {"relative/state", "/home/ann", "/home/ann/.local/state/corvane/recovery"},
        {nullptr, "/home/ann", "/home/ann/.local/state/corvane/recovery"},
        {nullptr, nullptr, ""},
    };
    for (const Case& c : cases) {
        ScopedEnv state("XDG_STATE_HOME", c.stateHome);
        ScopedEnv home("HOME", c.home);
        EXPECT_EQ(DefaultRecoveryFolder(), c.folder) << (c.stateHome ? c.stateHome : "-");
    }
}

TEST_F(RecoveryTest, TheQuestionNamesTheSongAndTheTime) {
    // UTC makes the shown time independent of the machine's zone, and tzset applies the new TZ.
    ScopedEnv zone("TZ", "UTC");
    ::tzset();
    RecoveryEntry entry;
    entry.songPath = "/music/song.kar";
    // savedAt is in nanoseconds; the extra 999 ns must not change the minute shown.
    entry.savedAt = int64_t{1'797'150'000} * 1'000'000'000 + 999;
    EXPECT_EQ(RecoveryQuestion(entry), "Recover the unsaved changes to /music/song.kar from 2026-12-13 08:20?");
    entry.songPath.clear();
    EXPECT_EQ(RecoveryQuestion(entry), "Recover the unsaved changes to an unnamed song from 2026-12-13 08:20?");

    // Nothing in the name hides the rest of it.
    const std::pair<std::string, std::string> names[] = {
        {"/music/a.kar\n/home/ann/song.kar", "/music/a.kar\\n/home/ann/song.kar"},
        {"/x\r\t\x1B[2K\x7F.kar", "/x\\r\\t\\x1B[2K\\x7F.kar"},
        {"/x/\xC2\x85y\xE2\x80\xAEraK.kar", "/x/\\u0085y\\u202EraK.kar"},
        {"/m\xC3\xBCsic/\xE2\x80\x94 song.kar", "/m\xC3\xBCsic/\xE2\x80\x94 song.kar"},
    };
    for (const auto& [path, shown] : names) {
        entry.songPath = path;
        EXPECT_EQ(RecoveryQuestion(entry), "Recover the unsaved changes to " + shown + " from 2026-12-13 08:20?");
    }
}

TEST_F(RecoveryTest, AnotherProgramsCopiesAreNeitherOfferedRemovedNorWrittenOver) {
    Song song;
    LoadChanged(song);
    Song other;
    LoadChanged(other);
    other.InsertEvent(SONG_LIST, other[SONG_LIST].next, 0, kLyricEvent, 0, 0, "Other ", 0);
    uint64_t written = 0, otherWritten = 0;
    std::string error;
    // Two programs on one folder: the first keeps running with its copies.
    std::optional<RecoveryLocks> first(std::in_place), second(std::in_place);
    // The first program writes the copy of song and holds its lock from here on.
    ASSERT_TRUE(WriteRecoveryCopy(*first, folder_, song, written, error)) << error;
    const std::string copy = RecoveryCopyPath(folder_, songFile_);
    const std::string firstBytes = Read(copy);

    // The second opens the same song and then an unnamed one, and changes both.
    EXPECT_TRUE(ScanRecoveryFolder(*second, folder_).empty()) << "not offered while its program runs";
    // The second program saving the same song removes only copies it holds itself, so the first
    // program's copy stays.
    RemoveRecoveryCopy(*second, folder_, songFile_);
    EXPECT_EQ(Read(copy), firstBytes) << "not removed by saving the same song here";
    // The second program's change to the same song cannot go into the held copy. The two songFile_
    // entries at the end show that it got a copy file of its own.
    ASSERT_TRUE(WriteRecoveryCopy(*second, folder_, other, otherWritten, error)) << error;
    EXPECT_EQ(Read(copy), firstBytes) << "not written over";
    song.MidiFile.clear();
    other.MidiFile.clear();
    // With the names cleared, each program writes an unnamed copy, and the two unnamed songs must
    // also get separate copies.
    ASSERT_TRUE(WriteRecoveryCopy(*first, folder_, song, written = 0, error)) << error;
    ASSERT_TRUE(WriteRecoveryCopy(*second, folder_, other, otherWritten = 0, error)) << error;

    // Both programs end: each song's copy is there, once, with its own changes.
    first.reset();
    // Destroying both RecoveryLocks ends their hold, so locks_ sees all four copies.
    second.reset();
    std::multiset<std::string> songs;
    std::set<std::string> contents;
    for (const RecoveryEntry& entry : ScanRecoveryFolder(locks_, folder_)) {
        EXPECT_FALSE(entry.damaged) << entry.problem;
        songs.insert(entry.songPath);
        contents.insert(Read(entry.copyPath));
    }
    // Each program left one copy under songFile_ and one unnamed. Each song's two copies hold the
    // same bytes, so there are two distinct contents.
    EXPECT_EQ(songs, (std::multiset<std::string>{"", "", songFile_, songFile_}));
    EXPECT_EQ(contents.size(), 2u) << "each program's song as it left it";
}

TEST_F(RecoveryTest, ACopyHeldByAnotherProcessIsLeftAloneUntilThatProcessEnds) {
    Song song;
    LoadChanged(song);
    // Two pipes let the child report when its copy is written and then wait for the parent before
    // exiting, so the parent scans while the child's lock is held.
    int toParent[2], toChild[2];
    ASSERT_EQ(::pipe(toParent), 0);
    ASSERT_EQ(::pipe(toChild), 0);
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    // The child writes the copy with its own RecoveryLocks, and exits with 2 if the exchange over
    // the pipes fails.
    if (child == 0) {
        RecoveryLocks own;
        uint64_t written = 0;
        std::string error;
        const char ready = WriteRecoveryCopy(own, folder_, song, written, error) ? 'y' : 'n';
        char done = 0;
        if (::write(toParent[1], &ready, 1) != 1 || ::read(toChild[0], &done, 1) != 1) ::_exit(2);
        ::_exit(0);  // the lock ends with the process, as it does in a crash
    }
    char ready = 0;
    ASSERT_EQ(::read(toParent[0], &ready, 1), 1);
    ASSERT_EQ(ready, 'y');
    EXPECT_TRUE(ScanRecoveryFolder(locks_, folder_).empty());
    EXPECT_TRUE(fs::exists(RecoveryCopyPath(folder_, songFile_)));
    const char done = 'x';
    ASSERT_EQ(::write(toChild[1], &done, 1), 1);
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    EXPECT_EQ(WEXITSTATUS(status), 0);
    EXPECT_EQ(ScanRecoveryFolder(locks_, folder_).size(), 1u) << "offered once its program has ended";
    for (const int fd : {toParent[0], toParent[1], toChild[0], toChild[1]}) ::close(fd);
}

TEST_F(RecoveryTest, ALinkPlantedInTheFolderIsReplacedAndItsFileLeftAlone) {
    Song song;
    LoadChanged(song);
    const std::string editorText = "typed";
    // The three files of one song's copy: the copy itself, its origin file and its editor text.
    const std::string paths[] = {RecoveryCopyPath(folder_, songFile_), RecoveryOriginPath(folder_, songFile_),
                                 RecoveryEditorPath(folder_, songFile_)};
    for (const std::string& planted : paths) {
        SCOPED_TRACE(planted);
        fs::remove_all(folder_);
        fs::create_directories(folder_);
        const fs::path victim = root_ / "music" / "notes.txt";
        WriteFile(victim, "the user's notes");
        // Each pass plants a link at one of the three paths before writing. The write must replace
        // the link with a file and leave the link's target unchanged.
        fs::create_symlink(victim, planted);
        uint64_t written = 0;
        std::string error;
        ASSERT_TRUE(WriteRecoveryCopy(locks_, folder_, song, written, error, editorText)) << error;
        EXPECT_EQ(Read(victim), "the user's notes");
        EXPECT_FALSE(fs::is_symlink(planted));
        // Removal must not delete or write through to the link's target either.
        RemoveRecoveryCopy(locks_, folder_, songFile_);
        EXPECT_EQ(Read(victim), "the user's notes");
    }

    // Nor is anything read through a link planted beside a copy.
    uint64_t written = 0;
    std::string error;
    ASSERT_TRUE(WriteRecoveryCopy(locks_, folder_, song, written, error, editorText)) << error;
    const fs::path decoy = root_ / "music" / "decoy";
    // The decoy holds text in the origin file's form naming another song, so a scan that read
    // through a link would report that song.
    WriteFile(decoy, "Corvane recovery copy of\n/home/ann/other.kar");
    for (const std::string& planted : {paths[1], paths[2]}) {
        SCOPED_TRACE(planted);
        const fs::path kept = planted + ".kept";
        // The real file is moved aside and put back afterwards, so the next pass starts from a
        // sound copy.
        fs::rename(planted, kept);
        fs::create_symlink(decoy, planted);
        const std::vector<RecoveryEntry> found = ScanRecoveryFolder(locks_, folder_);
        ASSERT_EQ(found.size(), 1u);
        EXPECT_TRUE(found[0].damaged);
        EXPECT_EQ(found[0].problem, planted + " is a link, not a file of the recovery copy.");
        fs::remove(planted);
        fs::rename(kept, planted);
    }
}

TEST_F(RecoveryTest, TheFolderIsMadeForTheUserAloneAndAFileInItsPlaceIsRefused) {
    // umask 0 shows that the 0700 comes from the code itself, not from the process mask.
    const mode_t mask = ::umask(0);
    Song song;
    LoadChanged(song);
    uint64_t written = 0;
    std::string error;
    ASSERT_TRUE(WriteRecoveryCopy(locks_, folder_, song, written, error)) << error;
    ::umask(mask);
    struct stat st {};
    ASSERT_EQ(::stat(folder_.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0700u);
    EXPECT_TRUE(RecoveryFolderIsOwn(folder_, error));

    // The song file is a regular file, so it is refused as the recovery folder.
    const std::string notAFolder = (root_ / "music" / "song.kar").string();
    EXPECT_FALSE(RecoveryFolderIsOwn(notAFolder, error));
    EXPECT_EQ(error, notAFolder + " is not a folder; unsaved changes are not copied for recovery.");
}

TEST_F(RecoveryTest, TheCopyIsReadOnlyWhenAskedForAndCanBeCancelled) {
    Song song;
    LoadChanged(song);
    uint64_t written = 0;
    std::string error;
    ASSERT_TRUE(WriteRecoveryCopy(locks_, folder_, song, written, error)) << error;
    // Damage inside the track, where only a whole reading finds it: a first event that claims
    // more bytes than its track has.
    const std::string copy = RecoveryCopyPath(folder_, songFile_);
    std::string bytes = Read(copy);
    // Offset 22 is just past the 14-byte header chunk and the 8-byte track header of a standard
    // MIDI file. The four bytes put there start a meta event whose length runs past the end of the
    // track.
    bytes.replace(22, 4, std::string("\x00\xFF\x01\x7F", 4));
    WriteFile(copy, bytes);
    std::vector<RecoveryEntry> found = ScanRecoveryFolder(locks_, folder_);
    ASSERT_EQ(found.size(), 1u);
    EXPECT_FALSE(found[0].damaged) << "the scan reads no more than the outline";
    // size is the copy's byte count as the scan found it.
    EXPECT_EQ(found[0].size, bytes.size());
    Song recovered;
    EXPECT_FALSE(ReadRecoveryCopy(recovered, found[0], error));
    EXPECT_FALSE(error.empty());

    // A sound copy, cancelled at the first sign of progress: no song and no complaint.
    written = 0;
    ASSERT_TRUE(WriteRecoveryCopy(locks_, folder_, song, written, error)) << error;
    found = ScanRecoveryFolder(locks_, folder_);
    ASSERT_EQ(found.size(), 1u);
    error.clear();
    // A progress callback that returns false cancels the read, so ReadRecoveryCopy returns false
    // and leaves the error empty.
    EXPECT_FALSE(ReadRecoveryCopy(recovered, found[0], error, nullptr, [](double) { return false; }));
    EXPECT_EQ(error, "");
    // No event follows the list head, so nothing of the song was loaded.
    EXPECT_EQ(recovered[SONG_LIST].next, 0);
}

TEST(AutosaveSchedule, ACopyIsDueAMinuteAfterTheChangeAndEveryMinuteAfter) {
    struct Step {
        uint32_t now;
        bool changed;
        bool due;
        bool written;  // the copy is written when due
    };
    // 30000 ms before the 32-bit clock wraps, so a minute after a change made there falls after
    // the wrap.
    const uint32_t nearWrap = 0xFFFFFFFFu - 30000;
    // The change seen at 1000 is due at 61000, 60000 ms later. After the write at 61000 the next
    // copy is due at 121000 and stays due until it is written at 125000. A save resets the count,
    // so the change seen at 150000 is due at 210000. Near the wrap, nearWrap + 60001 lies past
    // zero in 32 bits, yet the elapsed time still counts as 60000.
    const Step steps[] = {
        {0, false, false, false},
        {1000, true, false, false},  // the change is seen
        {60999, true, false, false},
        {61000, true, true, true},
        {62000, true, false, false},
        {121000, true, true, false},  // still due until written
        {125000, true, true, true},
        {130000, false, false, false},  // saved: the count starts again at the next change
        {150000, true, false, false},
        {209999, true, false, false},
        {210000, true, true, true},
        {nearWrap, false, false, false},
        {nearWrap + 1, true, false, false},
        {nearWrap + 60000, true, false, false},  // the clock wrapped
        {nearWrap + 60001, true, true, true},
    };
    AutosaveSchedule schedule;
    for (const Step& s : steps) {
        // Due is asked at every step, but Written is called only on the steps that write, so the
        // next interval starts there.
        EXPECT_EQ(schedule.Due(s.now, s.changed), s.due) << s.now;
        if (s.written) schedule.Written(s.now);
    }
}

}  // namespace
}  // namespace corvane
