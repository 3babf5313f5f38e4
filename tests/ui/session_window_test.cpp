#include <gtest/gtest.h>
#include <unistd.h>

#include <QApplication>
#include <filesystem>
#include <fstream>

#include "core/songstore/song.h"
#include "tests/support/fake_clock.h"
#include "tests/support/recording_midi_device.h"
#include "tests/support/scripted_prompts.h"
#include "tests/support/smf_builder.h"
#include "ui/karaoke/frm_sequencer.h"
#include "ui/main/app_parts.h"
#include "ui/main/configuration_files.h"
#include "ui/main/mdi_main.h"

namespace corvane {
namespace {

namespace fs = std::filesystem;

// One run of the program: its parts, the settings read from the program folder, the window.
struct ProgramRun {
    test::ScriptedPrompts prompts;
    RecordingDeviceLayer devices;
    test::FakeClock clock;
    AppParts app{devices, prompts, clock};
    std::unique_ptr<mdiMain> window;

    ProgramRun(const fs::path& programFolder, const fs::path& music) {
        devices.names = {"Port A"};
        app.settings.programFolder = programFolder.string() + "/";
        const std::vector<std::string> told = LoadConfiguration(app, music.string() + "/");
        window = std::make_unique<mdiMain>(app);
        window->show();
        window->StartUp(told);
    }
    ~ProgramRun() {
        app.song.songChanged = false;
        window.reset();
    }
};

class SessionTest : public ::testing::Test {
protected:
    void SetUp() override {
        root_ = fs::temp_directory_path() / ("corvane-session-" + std::to_string(::getpid()));
        fs::remove_all(root_);
        fs::create_directories(root_ / "program");
        fs::create_directories(root_ / "music");
        using namespace test;  // NOLINT
        const Bytes song = Smf(0, 96, {Track({Meta(0, 0x05, "Twin"), Ev(0, {0x90, 60, 90}), Meta(96, 0x05, "kle "),
                                              Ev(0, {0x80, 60, 0}), EndOfTrack()})});
        std::ofstream(root_ / "music" / "song.kar", std::ios::binary)
            .write(reinterpret_cast<const char*>(song.data()), static_cast<std::streamsize>(song.size()));
    }
    void TearDown() override { fs::remove_all(root_); }

    fs::path root_;
};

TEST_F(SessionTest, WhatTheLastRunLeftComesBack) {
    {
        ProgramRun first(root_ / "program", root_ / "music");
        EXPECT_TRUE(first.prompts.messages.empty()) << "a first start is no damage";
        EXPECT_EQ(first.app.settings.MidiDir, (root_ / "music").string() + "/");
        EXPECT_EQ(first.app.midiOut.nPortout, 1) << "the built-in synthesizer, so the first song is heard";
        EXPECT_EQ(first.app.song.lyricEventType, 5);
        EXPECT_EQ(first.window->windowTitle(), "Corvane");
        ASSERT_TRUE(first.window->LoadSong(QString::fromStdString((root_ / "music").string()), "song.kar"));
        first.window->sequencer()->SelectDisplayMode(kModeChordsAndLyrics);
        first.prompts.fontAnswers.push_back(ChosenFont{"DejaVu Serif", 35.5, true, false, false, false, 0x0000FF});
        first.window->mnuSetMainFont_Click();  // Settings > "Lyrics font...", 35.5 points rounded to 36
        first.window->mnuOut_Click(2);  // Port A
        first.clock.onSleep = [&first](uint32_t now) {
            if (now >= 300 && first.app.player.IsPlaying()) first.window->sequencer()->btnPlay->click();
        };
        first.window->sequencer()->btnPlay->click();
        first.window->close();
        EXPECT_TRUE(fs::exists(root_ / "program" / "corvane.cfg")) << "written at exit";
    }
    ProgramRun second(root_ / "program", root_ / "music");
    EXPECT_TRUE(second.prompts.messages.empty());
    EXPECT_EQ(second.app.song.MidiFile, (root_ / "music" / "song.kar").string());
    EXPECT_EQ(second.window->windowTitle(), "Corvane - song.kar");
    EXPECT_EQ(second.app.page.displayMode, kModeChordsAndLyrics);
    EXPECT_TRUE(second.window->sequencer()->OptChordsAndLyrics->isChecked());
    EXPECT_EQ(second.app.page.lyricsFont, (FontSetting{"DejaVu Serif", 36, true, false, false, false, 0x0000FF}));
    EXPECT_EQ(second.app.midiOut.nPortout, 2);
    EXPECT_EQ(second.devices.opened.back(), 0) << "the saved port is opened again";
    int32_t words = 0;
    for (int32_t n = 1; n <= second.app.page.labelsUsed; ++n) words += second.app.page.lblWord[n].caption == "kle ";
    EXPECT_EQ(words, 1) << "the song is on the page";
}

TEST_F(SessionTest, AGoneSongAndADamagedSettingsFile) {
    {
        ProgramRun first(root_ / "program", root_ / "music");
        ASSERT_TRUE(first.window->LoadSong(QString::fromStdString((root_ / "music").string()), "song.kar"));
        first.window->close();
    }
    fs::remove(root_ / "music" / "song.kar");
    {
        ProgramRun second(root_ / "program", root_ / "music");
        EXPECT_TRUE(second.prompts.messages.empty()) << "a song that has gone is passed over quietly";
        EXPECT_EQ(second.app.page.labelsUsed, 0);
        EXPECT_EQ(second.window->windowTitle(), "Corvane - song.kar") << "the caption still names it";
        second.window->close();
    }
    const fs::path cfg = root_ / "program" / "corvane.cfg";
    fs::resize_file(cfg, 20);  // cut in the middle of the song folder
    ProgramRun third(root_ / "program", root_ / "music");
    ASSERT_EQ(third.prompts.messages.size(), 1u);
    EXPECT_NE(third.prompts.messages[0].find(cfg.string() + " is damaged"), std::string::npos) << third.prompts.messages[0];
    EXPECT_EQ(third.app.song.MidiFile, "") << "nothing after the damage is trusted";
    EXPECT_EQ(third.app.settings.MidiDir, third.app.settings.programFolder);
}

}  // namespace
}  // namespace corvane
