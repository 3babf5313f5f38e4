#include "core/playback/patch_names.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>

namespace corvane {
namespace {

TEST(PatchNames, ReadsOneNamePerLine) {
    const auto path = std::filesystem::temp_directory_path() / ("corvane-patches-" + std::to_string(::getpid()));
    std::ofstream(path) << "0=Acoustic Grand Piano\r\n1= Bright Piano \nOrgan without number\n3=Tuba=Low\n";
    const PatchNames names = LoadPatchNames(path.string());
    std::filesystem::remove(path);
    struct Case {
        int program;
        std::string name;
    } const cases[] = {
        {0, "Acoustic Grand Piano"}, {1, "Bright Piano"}, {2, "Organ without number"}, {3, "Tuba=Low"},
        {4, ""}, {127, ""}, {128, ""}, {-1, ""},
    };
    for (const Case& k : cases) EXPECT_EQ(PatchName(names, k.program), k.name) << k.program;
    EXPECT_EQ(PatchName(LoadPatchNames("/nonexistent/patches.ini"), 0), "");
}

}  // namespace
}  // namespace corvane
