/*
 * Checks that ReadRegularFile returns the contents of regular files, also through a link. For
 * folders, FIFOs, devices, dangling links, missing files and an empty name it must return false
 * with a message and leave the data empty.
 */
#include "core/common/file_reading.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>

namespace corvane {
namespace {

namespace fs = std::filesystem;

TEST(ReadRegularFile, ReadsFilesAndRefusesEverythingElseWithoutWaiting) {
    const fs::path root = fs::temp_directory_path() / ("corvane-reading-" + std::to_string(::getpid()));
    fs::remove_all(root);
    fs::create_directories(root / "folder");
    std::ofstream(root / "song.txt") << "twinkle";
    ::mkfifo((root / "fifo").c_str(), 0600);  // no writer: opening it blocking would hang
    fs::create_symlink(root / "song.txt", root / "link");
    // A link whose target does not exist fails to open with the same message as a missing file.
    fs::create_symlink(root / "gone", root / "dangling");
    const std::string r = root.string();

    struct Case {
        std::string path;
        // The limit is inclusive: the 7-byte file is read with a limit of 7 and refused with a
        // limit of 6.
        uint64_t maxBytes;
        bool ok;
        std::string result;  // the data, or the error
    } const cases[] = {
        {r + "/song.txt", 100, true, "twinkle"},
        {r + "/link", 100, true, "twinkle"},
        {r + "/song.txt", 7, true, "twinkle"},
        {r + "/song.txt", 6, false, r + "/song.txt is too large (7 bytes; at most 6 are read)."},
        {r + "/folder", 100, false, r + "/folder is a folder, not a file."},
        {r + "/fifo", 100, false, r + "/fifo is not a regular file."},
        {"/dev/zero", 100, false, "/dev/zero is not a regular file."},
        {r + "/dangling", 100, false, r + "/dangling could not be opened: No such file or directory"},
        {r + "/missing", 100, false, r + "/missing could not be opened: No such file or directory"},
        {"", 100, false, "No file name was given."},
    };
    for (const Case& k : cases) {
        // Both strings start empty for every case, so the emptiness check below shows whether a
        // failed read wrote anything into data.
        std::string data, error;
        EXPECT_EQ(ReadRegularFile(k.path, k.maxBytes, data, error), k.ok) << k.path;
        EXPECT_EQ(k.ok ? data : error, k.result) << k.path;
        if (!k.ok) {
            EXPECT_TRUE(data.empty()) << k.path;
        }
    }
    fs::remove_all(root);
}

}  // namespace
}  // namespace corvane
