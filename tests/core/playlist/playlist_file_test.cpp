/*
 * Checks how a playlist turns into bytes and back. PlaylistBytes writes a Playlist out as bytes,
 * ReadPlaylistBytes parses such bytes into a Playlist, and PlaylistSave and PlaylistOpen carry the
 * same layout through real files. The helpers at the top build the expected bytes by hand: the
 * magic text and a 16-bit version, then for each song a positive 16-bit mark followed by a
 * length-prefixed name and folder, and finally a mark at or below 0 that ends the list. Every
 * refusal case checks two things: a readable message comes back, and the target list keeps its old
 * songs and selection. The last test covers FolderOfPath and PlaylistSaveName.
 */
#include "core/playlist/playlist_file.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <sstream>

namespace corvane {
namespace {

namespace fs = std::filesystem;

// Writes the low byte first and goes through int16_t, so negative values wrap: -1 becomes 0xFF
// 0xFF, -2 becomes 0xFE 0xFF and 32767 becomes 0xFF 0x7F.
std::string Int16(int value) {
    const auto v = static_cast<uint16_t>(static_cast<int16_t>(value));
    return std::string{static_cast<char>(v & 0xFF), static_cast<char>(v >> 8)};
}
// A length-prefixed string, as the format stores names and folders: "a.kar" becomes Int16(5)
// followed by its five characters.
std::string Text(const std::string& s) { return Int16(static_cast<int>(s.size())) + s; }
// Fifteen bytes of magic plus a two-byte version give 17 bytes; adding the two-byte end mark gives
// the 19 bytes that an empty list writes.
const std::string kHead = std::string("CrvnMp playlist") + Int16(1);
// One song record. The mark defaults to 1, and the tests pass other positive marks to show that
// any value above 0 means another record follows.
std::string Entry(const std::string& name, const std::string& folder, int mark = 1) {
    return Int16(mark) + Text(name) + Text(folder);
}

// Starts at 1 because index 0 holds the "----------" marker line, which is no song, and collects
// the full path of each real song.
std::vector<std::string> Paths(const Playlist& list) {
    std::vector<std::string> paths;
    for (int32_t i = 1; i < list.Count(); ++i) paths.push_back(list.SongPath(i));
    return paths;
}

TEST(PlaylistFile, WritesTheLayoutByteForByte) {
    Playlist empty;
    const std::string none = PlaylistBytes(empty);
    EXPECT_EQ(none.size(), 19u) << "the magic, 1 and the end mark";
    EXPECT_EQ(none, kHead + Int16(0));

    // Two songs of one folder, and a folder no song uses any more: it is not written.
    Playlist list;
    list.Add("gone.kar", "/old/");
    list.Add("a.kar", "/m/");
    // The folder is given without its trailing separator; the expected bytes below show it written
    // as "/m/".
    list.Add("b.mid", "/m");
    list.Select(1);
    ASSERT_TRUE(list.RemoveSelected());
    // Dir2 keeps one folder per Add, including the removed song's, yet only the folders of songs
    // still listed reach the file.
    EXPECT_EQ(list.Dir2().size(), 3u);
    EXPECT_EQ(PlaylistBytes(list), kHead + Entry("a.kar", "/m/") + Entry("b.mid", "/m/") + Int16(0));
}

TEST(PlaylistFile, ReadsWhatItWroteAndSelectsTheFirstSong) {
    Playlist list;
    list.Add("one.kar", "/a/");
    list.Add("two.kar", "/b c/");
    Playlist back;
    std::string error;
    // "x.plm" is the name that error messages carry, as the damaged-file cases below show.
    ASSERT_TRUE(ReadPlaylistBytes(PlaylistBytes(list), "x.plm", back, error)) << error;
    EXPECT_EQ(Paths(back), (std::vector<std::string>{"/a/one.kar", "/b c/two.kar"}));
    EXPECT_EQ(back.Selected(), 1);
    EXPECT_EQ(back.File2()[0].name, "----------");
}

TEST(PlaylistFile, ReadsTheMarksAndFoldersOtherProgramsWrite) {
    struct Case {
        const char* what;
        std::string bytes;
        std::vector<std::string> paths;
        int32_t selected;
    };
    const Case cases[] = {
        {"no songs: nothing selected", kHead + Int16(0), {}, -1},
        {"any version number", std::string("CrvnMp playlist") + Int16(-7) + Entry("a", "/f/") + Int16(0), {"/f/a"}, 1},
        {"any mark above 0 goes on, any at or below 0 ends",
         kHead + Entry("a", "/f/", 5) + Entry("b", "/f/", 32767) + Int16(-1) + "trailing bytes", {"/f/a", "/f/b"}, 1},
        {"a folder made on Windows", kHead + Entry("s.kar", "C:\\Music\\Pop\\") + Int16(0), {"C:/Music/Pop/s.kar"}, 1},
        {"a backslash inside a folder of this system stays", kHead + Entry("s", "/a\\b/") + Int16(0), {"/a\\b/s"}, 1},
        {"empty names", kHead + Entry("", "") + Int16(0), {""}, 1},
    };
    for (const Case& c : cases) {
        Playlist list;
        std::string error;
        ASSERT_TRUE(ReadPlaylistBytes(c.bytes, "x.plm", list, error)) << c.what << ": " << error;
        EXPECT_EQ(Paths(list), c.paths) << c.what;
        EXPECT_EQ(list.Selected(), c.selected) << c.what;
    }
}

TEST(PlaylistFile, RefusesDamagedFilesAndLeavesTheListAsItWas) {
    const std::string notOurs = "This is not a Corvane playlist.";
    const std::string impossible = "x.plm is damaged: a name in it has an impossible length. The playlist was not loaded.";
    const std::string cut = "x.plm is damaged: it ends before its list does. The playlist was not loaded.";
    struct Case {
        const char* what;
        std::string bytes;
        std::string message;
    };
    const std::string one = Entry("a.kar", "/f/");
    // Three messages split the failures. A wrong, short or empty magic gives notOurs. A record or
    // end mark cut off gives cut. A length that is negative or runs past the end gives impossible.
    // An 11-byte partial magic counts as not ours, but a full magic without its version counts as
    // cut.
    const Case cases[] = {
        {"empty", "", notOurs},
        {"another magic", std::string("CrvnMp playlisT") + Int16(1) + Int16(0), notOurs},
        {"the magic cut short", "CrvnMp play", notOurs},
        {"no version", "CrvnMp playlist", cut},
        {"no end mark after the songs", kHead + one, cut},
        {"half an end mark", kHead + one + std::string(1, '\0'), cut},
        {"no entries and no end", kHead, cut},
        {"a name length cut in half", kHead + Int16(1) + "\x05", cut},
        {"no folder after the name", kHead + Int16(1) + Text("a.kar"), cut},
        {"a negative name length", kHead + Int16(1) + Int16(-2) + "ab" + Text("/f/") + Int16(0), impossible},
        {"a name running past the end", kHead + Int16(1) + Int16(40) + "a.kar", impossible},
        {"a folder running past the end", kHead + Int16(1) + Text("a.kar") + Int16(32767) + "/f/" + Int16(0), impossible},
        {"a negative folder length", kHead + Int16(1) + Text("a.kar") + Int16(-32768) + Int16(0), impossible},
    };
    for (const Case& c : cases) {
        Playlist list;
        list.Add("kept.kar", "/k/");
        std::string error;
        EXPECT_FALSE(ReadPlaylistBytes(c.bytes, "x.plm", list, error)) << c.what;
        EXPECT_EQ(error, c.message) << c.what;
        EXPECT_EQ(Paths(list), (std::vector<std::string>{"/k/kept.kar"})) << c.what;
        EXPECT_EQ(list.Selected(), 1) << c.what;
    }
}

class PlaylistFiles : public ::testing::Test {
protected:
    void SetUp() override {
        // The folder name carries the process id, so that separate test processes do not share it;
        // it is emptied before and removed after each test.
        folder_ = fs::temp_directory_path() / ("corvane-playlist-" + std::to_string(::getpid()));
        fs::remove_all(folder_);
        fs::create_directories(folder_);
    }
    void TearDown() override { fs::remove_all(folder_); }
    std::string Path(const std::string& name) const { return (folder_ / name).string(); }
    fs::path folder_;
};

TEST_F(PlaylistFiles, SavesAndOpensThroughTheDisk) {
    Playlist list;
    list.Add("a.kar", "/m/");
    std::string error;
    ASSERT_TRUE(PlaylistSave(Path("songs.plm"), list, error)) << error;
    std::ifstream in(Path("songs.plm"), std::ios::binary);
    std::ostringstream bytes;
    bytes << in.rdbuf();
    // The saved file holds exactly the bytes that PlaylistBytes lays out.
    EXPECT_EQ(bytes.str(), kHead + Entry("a.kar", "/m/") + Int16(0));

    Playlist back;
    EXPECT_EQ(PlaylistOpen(Path("songs.plm"), back, error), PlaylistOpenResult::Loaded);
    EXPECT_EQ(Paths(back), (std::vector<std::string>{"/m/a.kar"}));
}

TEST_F(PlaylistFiles, OpeningWhatIsNoPlaylistFileChangesNothing) {
    fs::create_directories(Path("folder.plm"));
    // The size limit filled with zeros after the 17-byte header makes the file larger than
    // kMaxPlaylistFileBytes, so opening it must refuse it without reading.
    std::ofstream(Path("big.plm"), std::ios::binary) << kHead << std::string(kMaxPlaylistFileBytes, '\0');
    struct Case {
        std::string path;
        PlaylistOpenResult result;
        bool message;
    };
    // An empty path, a missing file or a missing folder all give Missing with no message. A folder
    // or an oversized file gives Refused with a message. In every case the list keeps its one
    // song.
    const Case cases[] = {
        {"", PlaylistOpenResult::Missing, false},
        {Path("none.plm"), PlaylistOpenResult::Missing, false},
        {Path("none/x.plm"), PlaylistOpenResult::Missing, false},
        {Path("folder.plm"), PlaylistOpenResult::Refused, true},
        {Path("big.plm"), PlaylistOpenResult::Refused, true},
    };
    for (const Case& c : cases) {
        Playlist list;
        list.Add("kept", "/k/");
        std::string error;
        EXPECT_EQ(PlaylistOpen(c.path, list, error), c.result) << c.path;
        EXPECT_EQ(!error.empty(), c.message) << c.path << ": " << error;
        EXPECT_EQ(Paths(list), (std::vector<std::string>{"/k/kept"})) << c.path;
    }
}

TEST(PlaylistPaths, FolderOfPathAndTheSaveName) {
    struct Folder {
        const char* path;
        const char* folder;
    };
    // FolderOfPath keeps everything up to and including the last "/" or "\\", and returns "" when
    // there is neither. "/songs/songs" shows that the cut falls at the last separator, not where
    // the name first appears.
    const Folder folders[] = {
        {"/home/u/songs.plm", "/home/u/"},
        {"songs.plm", ""},
        {"/songs/songs", "/songs/"},  // the name also standing earlier in the path
        {"/a/", "/a/"},
        {"C:\\Lists\\party.plm", "C:\\Lists\\"},
        {"", ""},
    };
    for (const Folder& f : folders) EXPECT_EQ(FolderOfPath(f.path), f.folder) << f.path;

    struct Name {
        const char* chosen;
        const char* saved;
    };
    // ".plm" is added only when the last part of the path has no extension. An existing ".txt" is
    // kept, and dots in folder names, such as ".config" or "u.v", do not count.
    const Name names[] = {
        {"songs", "songs.plm"},
        {"/home/u/songs", "/home/u/songs.plm"},
        {"/home/u/songs.plm", "/home/u/songs.plm"},
        {"/home/u/list.txt", "/home/u/list.txt"},
        {"/home/u.v/songs", "/home/u.v/songs.plm"},  // a dot in a folder's name is no extension
        {"/home/u/.config/corvane/songs", "/home/u/.config/corvane/songs.plm"},
    };
    for (const Name& n : names) EXPECT_EQ(PlaylistSaveName(n.chosen), n.saved) << n.chosen;
}

}  // namespace
}  // namespace corvane
