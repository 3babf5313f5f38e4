/*
 * Tests reading, writing and applying the binary configuration file. Hand-made version-1 bytes
 * check the field layout, the defaults for fields version 1 lacks, and the upgrade to version 3 on
 * writing. A sample version-3 configuration must round-trip byte for byte. Damaged files check
 * that reading stops at the first unsound field and keeps defaults from there on.
 * ApplyConfiguration and CurrentConfiguration check that values pass to and from the settings,
 * page, song and MIDI output.
 */
#include "core/config/configuration.h"

#include <gtest/gtest.h>

#include "core/common/prompts.h"
#include "core/common/settings.h"
#include "core/page/page_layout.h"
#include "core/playback/midi_out.h"
#include "core/songstore/song.h"
#include "tests/support/recording_midi_device.h"
#include "tests/support/scripted_prompts.h"

namespace corvane {
namespace {

// Little-endian pieces of a hand-made file.
std::string I16(int v) { return {static_cast<char>(v & 0xFF), static_cast<char>((v >> 8) & 0xFF)}; }
// Writes the low 16 bits and then the high 16 bits, each little-endian. Shifting a negative value
// keeps its sign bits, which I16 then masks off.
std::string I32(int32_t v) { return I16(v & 0xFFFF) + I16((v >> 16) & 0xFFFF); }
// A string is stored as a 16-bit length followed by its bytes, with no terminator.
std::string Str(const std::string& s) { return I16(static_cast<int>(s.size())) + s; }

// A version-1 file: no fonts, no playlist delay.
std::string VersionOne() {
    // The fields in the order the test reads them back: version 1, reserved1 77, nPortout 3, two
    // reserved bytes, wallpaperIndex 2, three colours, MidiDir and a blank WavDir. After a 28 come
    // lyricEventType 1, linefeedType 2, displayMode 3 in 32 bits, ListName and MidiFile.
    return I16(1) + I16(77) + I16(3) + "\x12\x34" + I32(2) + I16(10) + I16(20) + I16(30) + Str("/music/") +
           Str("  ") + I16(28) + I16(1) + I16(2) + I32(3) + Str("/lists/a.plm") + Str("/music/a.kar");
}

Configuration Sample() {
    // Fields get values other than their defaults, and MidiFile has a non-ASCII byte, so a field
    // dropped or mangled by writing and reading shows.
    Configuration c;
    c.reserved1 = -5;
    c.nPortout = 4;
    c.reserved2 = {0xAB, 0xCD};
    c.wallpaperIndex = 7;
    c.backgroundRed = 1;
    c.backgroundGreen = 2;
    c.backgroundBlue = 3;
    c.MidiDir = "/home/ann/songs/";
    c.WavDir = "/home/ann/";
    c.lyricsFont = {"DejaVu Sans", 31, true, true, false, true, 0x0000FF};
    c.chordsFont = {"DejaVu Serif", 20, false, false, true, false, 0x00FF00};
    c.editorFont = {"DejaVu Sans Mono", 12, false, true, false, false, 0x123456};
    c.lyricEventType = 1;
    c.linefeedType = 2;
    c.displayMode = 3;
    c.ListName = "/home/ann/party.plm";
    c.MidiFile = "/home/ann/songs/caf\xE9.kar";
    c.songDelay = -2;
    c.stopBetweenSongs = true;
    return c;
}

// Compares the written bytes, so every field the file holds takes part.
void ExpectSame(const Configuration& a, const Configuration& b) {
    EXPECT_EQ(WriteConfiguration(a), WriteConfiguration(b));
}

TEST(Configuration, AVersionThreeFileRoundTripsByteForByte) {
    const std::string bytes = WriteConfiguration(Sample());
    // The file opens with version 3, reserved1 -5 in two's complement, nPortout 4 and the two
    // reserved bytes as they are.
    EXPECT_EQ(bytes.substr(0, 8), I16(3) + I16(-5) + I16(4) + "\xAB\xCD");
    bool damaged = true;
    const Configuration read = ReadConfiguration(bytes, damaged);
    EXPECT_FALSE(damaged);
    ExpectSame(read, Sample());
    EXPECT_EQ(read.lyricsFont, Sample().lyricsFont);
    EXPECT_EQ(read.stopBetweenSongs, true);
    EXPECT_EQ(bytes.substr(bytes.size() - 6), I32(-2) + I16(-1)) << "the delay, then true as -1";
}

TEST(Configuration, AVersionOneFileKeepsTheOldFontsAndIsWrittenAsVersionThree) {
    bool damaged = true;
    const Configuration c = ReadConfiguration(VersionOne(), damaged);
    EXPECT_FALSE(damaged);
    EXPECT_EQ(c.reserved1, 77);
    EXPECT_EQ(c.nPortout, 3);
    EXPECT_EQ(c.wallpaperIndex, 2);
    // The bytes hold no fonts, so all three fonts come from fixed values that reading a version-1
    // file supplies.
    EXPECT_EQ(c.lyricsFont, (FontSetting{"Comic Sans MS", 28, false, false, false, false, 0}));
    EXPECT_EQ(c.chordsFont, (FontSetting{"Abadi MT Condensed", 28, true, false, false, false, 0xFF0000}));
    EXPECT_EQ(c.editorFont, (FontSetting{"Courier", 10, false, false, false, false, 0}));
    EXPECT_EQ(c.lyricEventType, 1);
    EXPECT_EQ(c.linefeedType, 2);
    EXPECT_EQ(c.displayMode, 3);
    EXPECT_EQ(c.ListName, "/lists/a.plm");
    EXPECT_EQ(c.MidiFile, "/music/a.kar");
    EXPECT_EQ(c.songDelay, 0);
    const std::string written = WriteConfiguration(c);
    EXPECT_EQ(written.substr(0, 2), I16(3));
    EXPECT_EQ(ReadConfiguration(written, damaged).MidiFile, "/music/a.kar");
    EXPECT_FALSE(damaged);
}

TEST(Configuration, ADamagedFileIsReadAsFarAsItIsSound) {
    const std::string good = WriteConfiguration(Sample());
    auto lyricsFont = [](FontSetting font) {
        Configuration c = Sample();
        c.lyricsFont = font;
        return WriteConfiguration(c);
    };
    // The byte count up to the end of MidiDir: version, reserved1 and nPortout at 2 bytes each, 2
    // reserved bytes, a 4-byte wallpaperIndex, three 2-byte colours, then MidiDir's 2-byte length
    // and its characters. Offset 18 is therefore MidiDir's length, and offset 12 is the first
    // colour.
    const size_t afterMidiDir = 2 + 2 + 2 + 2 + 4 + 6 + 2 + Sample().MidiDir.size();
    struct Case {
        const char* name;
        std::string bytes;
        std::string midiDir;  // read or not
        int nPortout;
        int displayMode;
    } const cases[] = {
        {"empty", "", "", 1, 0},
        {"cut in the middle of a string", good.substr(0, afterMidiDir - 3), "", 4, 0},
        {"cut after the folder", good.substr(0, afterMidiDir), "/home/ann/songs/", 4, 0},
        {"a negative string count", good.substr(0, 18) + I16(-4) + good.substr(20), "", 4, 0},
        {"a string count past the end", good.substr(0, 18) + I16(30000) + good.substr(20), "", 4, 0},
        {"a colour out of range", good.substr(0, 12) + I16(300) + good.substr(14), "", 4, 0},
        {"a display mode out of range", good.substr(0, good.size() - 4 - 2 - 2 - 19 - 2 - 27 - 4) + I32(7) +
                                            good.substr(good.size() - 4 - 2 - 2 - 19 - 2 - 27),
         "/home/ann/songs/", 4, 0},
        {"a font size of 0", lyricsFont({"DejaVu Sans", 0, false, false, false, false, 0}), "/home/ann/songs/", 4, 0},
        {"a font size of 501", lyricsFont({"DejaVu Sans", 501, false, false, false, false, 0}), "/home/ann/songs/", 4, 0},
        {"a font without a name", lyricsFont({"", 12, false, false, false, false, 0}), "/home/ann/songs/", 4, 0},
        {"a font colour out of range", lyricsFont({"DejaVu Sans", 12, false, false, false, false, 0x1000000}),
         "/home/ann/songs/", 4, 0},
    };
    for (const Case& k : cases) {
        bool damaged = false;
        const Configuration c = ReadConfiguration(k.bytes, damaged);
        // Every case must flag damage. Fields before the damage keep their read values, such as
        // nPortout 4, and fields from the damage on keep those of a default Configuration.
        EXPECT_TRUE(damaged) << k.name;
        // Only the font cases check lyricsFont, picked out by the prefix of their name.
        if (std::string_view(k.name).substr(0, 6) == "a font") {
            EXPECT_EQ(c.lyricsFont, Configuration().lyricsFont) << k.name << ": the default font stays";
        }
        EXPECT_EQ(c.MidiDir, k.midiDir) << k.name;
        EXPECT_EQ(c.nPortout, k.nPortout) << k.name;
        EXPECT_EQ(c.displayMode, k.displayMode) << k.name;
        EXPECT_EQ(c.MidiFile, "") << k.name << ": nothing after the damage is trusted";
    }
}

TEST(Configuration, TheProgramTakesAndGivesItsValues) {
    Settings settings;
    settings.programFolder = "/home/ann/.config/corvane/";
    Page page;
    Song song;
    RecordingDeviceLayer devices;
    test::ScriptedPrompts prompts;
    MidiOut out(devices, prompts);
    Configuration c = Sample();
    c.MidiDir = "   ";  // blank folders become the program folder
    // ApplyConfiguration hands each value to its owner: the folders to settings, the port count to
    // the MIDI output, the display mode and fonts to the page, and the lyric and file fields to
    // the song.
    ApplyConfiguration(c, settings, page, song, out);
    EXPECT_EQ(settings.MidiDir, settings.programFolder);
    EXPECT_EQ(settings.WavDir, "/home/ann/");
    EXPECT_EQ(out.nPortout, 4);
    EXPECT_EQ(page.displayMode, 3);
    EXPECT_EQ(page.lyricsFont.name, "DejaVu Sans");
    EXPECT_EQ(song.lyricEventType, 1);
    EXPECT_EQ(song.MidiFile, c.MidiFile);
    // CurrentConfiguration gathers the values back, so it matches c once the blank folder is
    // replaced by the folder it became.
    c.MidiDir = settings.programFolder;
    ExpectSame(CurrentConfiguration(settings, page, song, out), c);
}

}  // namespace
}  // namespace corvane
