/*
 * Checks how a patch names file becomes 128 program names. The slot of each name is the line's
 * position, not the number written on it. PatchName drops the text up to the first '=' and trims
 * the blanks around the rest, and any program outside 0..127 reads as an empty name.
 * LoadPatchNames reads only a small regular file. Other paths leave the names empty and set an
 * error message, except a missing file, which gives neither. The fixture gives each run its own
 * folder in the temporary directory, named by process ID, and removes it before and after.
 */
#include "core/playback/patch_names.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>

namespace corvane {
namespace {

namespace fs = std::filesystem;

class PatchNamesFile : public ::testing::Test {
protected:
    void SetUp() override {
        folder_ = fs::temp_directory_path() / ("corvane-patches-" + std::to_string(::getpid()));
        fs::remove_all(folder_);
        fs::create_directories(folder_);
    }
    void TearDown() override { fs::remove_all(folder_); }
    fs::path folder_;
};

TEST_F(PatchNamesFile, ReadsOneNamePerLine) {
    const fs::path path = folder_ / "patches.ini";
    // Lines may end in CR LF or LF alone. A line without a number still fills the next slot, and
    // an '=' after the first stays in the name.
    std::ofstream(path) << "0=Acoustic Grand Piano\r\n1= Bright Piano \nOrgan without number\n3=Tuba=Low\n";
    std::string error;
    const PatchNames names = LoadPatchNames(path.string(), error);
    EXPECT_EQ(error, "");
    struct Case {
        int program;
        std::string name;
    } const cases[] = {
        {0, "Acoustic Grand Piano"}, {1, "Bright Piano"}, {2, "Organ without number"}, {3, "Tuba=Low"},
        {4, ""}, {127, ""}, {128, ""}, {-1, ""},
    };
    for (const Case& k : cases) EXPECT_EQ(PatchName(names, k.program), k.name) << k.program;
}

TEST_F(PatchNamesFile, OnlyASmallRegularFileIsRead) {
    ::mkfifo((folder_ / "fifo.ini").c_str(), 0600);  // read blocking, start-up would hang here
    fs::create_directories(folder_ / "folder.ini");
    // The file is one byte over kMaxPatchFileBytes, so it is refused before any of it is read.
    std::ofstream(folder_ / "huge.ini") << std::string(kMaxPatchFileBytes + 1, 'x');
    // This line of 1002 bytes is cut so that "0=" and the name together take kMaxPatchLineBytes.
    // The rest of the line is skipped, not carried into slot 1.
    std::ofstream(folder_ / "long.ini") << "0=" << std::string(1000, 'P') << "\n1=Bright Piano\n";
    const std::string f = folder_.string();
    struct Case {
        std::string name, error, first;
    } const cases[] = {
        {"missing.ini", "", ""},
        {"fifo.ini", f + "/fifo.ini is not a regular file.", ""},
        {"folder.ini", f + "/folder.ini is a folder, not a file.", ""},
        {"huge.ini", f + "/huge.ini is too large (262145 bytes; at most 262144 are read).", ""},
        {"long.ini", "", std::string(kMaxPatchLineBytes - 2, 'P')},
    };
    for (const Case& k : cases) {
        // The error starts filled so the checks prove LoadPatchNames overwrites it, with an empty
        // string when there is nothing to report.
        std::string error = "left over";
        const PatchNames names = LoadPatchNames(f + "/" + k.name, error);
        EXPECT_EQ(error, k.error) << k.name;
        EXPECT_EQ(PatchName(names, 0), k.first) << k.name;
    }
    std::string error;
    EXPECT_EQ(PatchName(LoadPatchNames(f + "/long.ini", error), 1), "Bright Piano") << "the next line after a cut one";
}

TEST(PatchNamesText, OnlyTheFirst128LinesCount) {
    std::string text;
    // Line n, counted from 0, names program n. The 129th line has no slot and is ignored.
    for (int line = 0; line < 129; ++line) text += std::to_string(line) + "=Program " + std::to_string(line) + "\r\n";
    const PatchNames names = PatchNamesFromText(text);
    EXPECT_EQ(PatchName(names, 0), "Program 0");
    EXPECT_EQ(PatchName(names, 127), "Program 127");
    EXPECT_EQ(PatchName(names, 128), "") << "line 129 has no slot";
}

}  // namespace
}  // namespace corvane
