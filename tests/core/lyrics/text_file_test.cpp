/*
 * Tests for reading and writing lyrics as plain text files in a fresh temporary folder, with each
 * test starting empty. Writing stores the text byte for byte in the given encoding, or refuses and
 * leaves the target file alone. Reading ends every line with CR LF, strips a byte-order mark and
 * reports the encoding it decoded with. That encoding depends on the file's bytes as well as on
 * the song's own encoding and on whether that encoding is known.
 */
#include "core/lyrics/text_file.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "core/common/text_encoding.h"

namespace corvane {
namespace {

namespace fs = std::filesystem;

// Each test gets its own empty folder, made in SetUp and removed with everything in it in
// TearDown.
class TextFile : public ::testing::Test {
protected:
    void SetUp() override {
        // The process id keeps parallel test runs apart, and the remove_all first clears anything
        // an earlier crashed run left under the same name.
        folder_ = fs::temp_directory_path() / ("corvane-textfile-" + std::to_string(::getpid()));
        fs::remove_all(folder_);
        fs::create_directories(folder_);
    }
    void TearDown() override { fs::remove_all(folder_); }

    std::string Path(const char* name) const { return (folder_ / name).string(); }
    static void Write(const std::string& path, const std::string& bytes) {
        // The unnamed stream is destroyed at the end of this statement, so the bytes are flushed
        // and the file is closed before Write returns.
        std::ofstream(path, std::ios::binary) << bytes;
    }
    static std::string Read(const std::string& path) {
        std::ifstream in(path, std::ios::binary);
        std::ostringstream out;
        out << in.rdbuf();
        return out.str();
    }
    // Counts every entry in the folder, files and directories alike, so a temporary file left
    // behind by a failed write shows up as one entry too many.
    size_t FileCount() const {
        size_t n = 0;
        for ([[maybe_unused]] const auto& entry : fs::directory_iterator(folder_)) ++n;
        return n;
    }

    fs::path folder_;
};

TEST_F(TextFile, SavedUnchangedAndOpenedWithEveryLineEndingCrLf) {
    std::string error;
    // The write keeps CR LF exactly as given and adds nothing after the last line; the read then
    // adds CR LF after "b".
    ASSERT_TRUE(WriteLyricsTextFile(Path("a.txt"), "Windows-1252", u"a\r\nb", error)) << error;
    EXPECT_EQ(Read(Path("a.txt")), "a\r\nb") << "exactly the four bytes";
    std::u16string text;
    std::string encoding;
    ASSERT_TRUE(ReadLyricsTextFile(Path("a.txt"), "Windows-1252", true, text, encoding, error)) << error;
    EXPECT_EQ(text, u"a\r\nb\r\n");

    // Windows-1252 both ways: the file holds one byte per character.
    ASSERT_TRUE(WriteLyricsTextFile(Path("e.txt"), "Windows-1252", u"caf\u00e9 \u20ac\r\n", error)) << error;
    // Both é and € take one byte each, so the bytes round-trip through the same code page with
    // nothing changed.
    EXPECT_EQ(Read(Path("e.txt")), "caf\xE9 \x80\r\n");
    ASSERT_TRUE(ReadLyricsTextFile(Path("e.txt"), "Windows-1252", true, text, encoding, error)) << error;
    EXPECT_EQ(text, u"caf\u00e9 \u20ac\r\n");
}

TEST_F(TextFile, LinesEndAtCrCrLfOrLf) {
    const struct {
        std::string bytes;
        std::u16string text;
    } cases[] = {
        {"a\rb\r", u"a\r\nb\r\n"}, {"a\r\n\r\nb", u"a\r\n\r\nb\r\n"}, {"a\nb\n", u"a\r\nb\r\n"},
        {"a\n\rb", u"a\r\n\r\nb\r\n"},  // LF then CR: two line ends
        {"", u""},
    };
    for (const auto& k : cases) {
        Write(Path("in.txt"), k.bytes);
        // The text starts as "old", so the empty-file case proves that a successful read replaces
        // the text with an empty string.
        std::u16string text = u"old";
        std::string encoding, error;
        ASSERT_TRUE(ReadLyricsTextFile(Path("in.txt"), "Windows-1252", true, text, encoding, error)) << error;
        EXPECT_EQ(text, k.text);
    }
}

TEST_F(TextFile, IsReadInItsOwnEncoding) {
    struct Case {
        const char* what;
        std::string bytes;
        const char* songEncoding;
        bool songEncodingKnown;
        std::u16string text;
        std::string encoding;
    } const cases[] = {
        {"UTF-8 for a song that does not tell", "caf\xC3\xA9 na\xC3\xAFve", "Windows-1252", false,
         u"caf\u00e9 na\u00efve\r\n", "UTF-8"},
        {"UTF-8 also for a song in another code page", "caf\xC3\xA9", "Windows-1252", true, u"caf\u00e9\r\n", "UTF-8"},
        {"the byte-order mark is no text", "\xEF\xBB\xBFHello\r\nworld", "Windows-1252", false, u"Hello\r\nworld\r\n",
         "UTF-8"},
        {"a byte-order mark before plain ASCII still tells UTF-8", "\xEF\xBB\xBFHi", "Shift-JIS", true, u"Hi\r\n", "UTF-8"},
        {"plain ASCII keeps the song's encoding", "Hello", "Windows-1258", true, u"Hello\r\n", "Windows-1258"},
        {"8-bit text in the song's known code page", "caf\xE9", "Windows-1252", true, u"caf\u00e9\r\n", "Windows-1252"},
        {"8-bit text for a UTF-8 song is read as it looks", "caf\xE9 cr\xE8me br\xFBl\xE9" "e", "UTF-8", true,
         u"caf\u00e9 cr\u00e8me br\u00fbl\u00e9e\r\n", DetectTextEncoding("caf\xE9 cr\xE8me br\xFBl\xE9" "e")},
        {"UTF-16, low byte first", std::string("\xFF\xFE" "c\0\xE9\0\r\0\n\0\x5C\x68\x3D\xD8\x00\xDE", 16), "Windows-1252",
         true, u"c\u00e9\r\n\u685C\U0001F600\r\n", "UTF-8"},
        {"UTF-16, high byte first", std::string("\xFE\xFF\0c\0\xE9\xD8\x3D", 8), "Shift-JIS", true,
         u"c\u00e9\uFFFD\r\n", "UTF-8"},
    };
    // Valid UTF-8 wins over the song's encoding. Plain ASCII and 8-bit text in a known code page
    // keep the song's encoding. A UTF-16 mark yields decoded text reported as UTF-8, with an odd
    // unpaired surrogate read as U+FFFD. The UTF-16 strings pass their length because they contain
    // NUL bytes.
    for (const Case& k : cases) {
        Write(Path("in.txt"), k.bytes);
        std::u16string text;
        std::string encoding, error;
        ASSERT_TRUE(ReadLyricsTextFile(Path("in.txt"), k.songEncoding, k.songEncodingKnown, text, encoding, error)) << k.what;
        EXPECT_EQ(encoding, k.encoding) << k.what;
        // When the reported encoding is the detector's guess rather than UTF-8 or the song's own,
        // the decoded text depends on that guess, so only the encoding is checked.
        if (k.encoding != "UTF-8" && k.encoding != k.songEncoding) continue;  // the detector's guess decodes it
        EXPECT_EQ(text, k.text) << k.what;
    }
}

TEST_F(TextFile, ACharacterTheFileCannotHoldIsNamedAndNothingIsWritten) {
    Write(Path("old.txt"), "old words");
    std::string error;
    // ő has no byte in Windows-1252, so the whole save is refused rather than writing a lossy
    // file.
    EXPECT_FALSE(WriteLyricsTextFile(Path("old.txt"), "Windows-1252", u"new \u0151 words", error));
    // The message shows the refused character as its UTF-8 bytes and then its code point.
    EXPECT_EQ(error, "The text was not saved: a text file cannot hold the character \"\xC5\x91\" (U+0151).");
    EXPECT_EQ(Read(Path("old.txt")), "old words");
    EXPECT_EQ(FileCount(), 1u) << "no temporary file left";
}

// A read-only file and a directory of the same name are both refused; in each case the target is
// untouched and only kept.txt and folder.txt remain.
TEST_F(TextFile, AFileThatCannotBeReplacedIsLeftAsItWas) {
    Write(Path("kept.txt"), "kept");
    ::chmod(Path("kept.txt").c_str(), 0444);
    fs::create_directory(folder_ / "folder.txt");
    std::string error;
    EXPECT_FALSE(WriteLyricsTextFile(Path("kept.txt"), "Windows-1252", u"new", error));
    EXPECT_EQ(error, Path("kept.txt") + " is read-only");
    EXPECT_EQ(Read(Path("kept.txt")), "kept");
    EXPECT_FALSE(WriteLyricsTextFile(Path("folder.txt"), "Windows-1252", u"new", error));
    EXPECT_TRUE(fs::is_directory(folder_ / "folder.txt"));
    EXPECT_EQ(FileCount(), 2u) << "no temporary file left";
}

TEST_F(TextFile, OnlyRegularFilesAreRead) {
    fs::create_directory(folder_ / "folder.txt");
    std::u16string text = u"kept";
    std::string encoding, error;
    // A directory is refused with a message; a missing file is refused as well, and neither read
    // touches the output text.
    EXPECT_FALSE(ReadLyricsTextFile(Path("folder.txt"), "Windows-1252", true, text, encoding, error));
    EXPECT_FALSE(error.empty());
    EXPECT_FALSE(ReadLyricsTextFile(Path("missing.txt"), "Windows-1252", true, text, encoding, error));
    EXPECT_EQ(text, u"kept") << "a failed read changes nothing";
}

}  // namespace
}  // namespace corvane
