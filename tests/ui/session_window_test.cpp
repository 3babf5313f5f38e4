#include <gtest/gtest.h>
#include <unistd.h>

#include <QApplication>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QMimeData>
#include <QPlainTextEdit>
#include <QUrl>
#include <filesystem>
#include <fstream>
#include <optional>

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

    ProgramRun(const fs::path& programFolder, const fs::path& music, const std::string& startSong = {}) {
        devices.names = {"Port A"};
        app.settings.programFolder = programFolder.string() + "/";
        const std::vector<std::string> told = LoadConfiguration(app, music.string() + "/");
        window = std::make_unique<mdiMain>(app);
        window->show();
        window->startSong = startSong;
        window->StartUp(told);
    }
    ~ProgramRun() {
        app.song.MarkSaved();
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
        EXPECT_EQ(first.window->windowTitle(), "Corvane[*]");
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
    EXPECT_EQ(second.window->windowTitle(), "Corvane - song.kar[*]");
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
        EXPECT_EQ(second.window->windowTitle(), "Corvane - song.kar[*]") << "the caption still names it";
        second.window->close();
    }
    const fs::path cfg = root_ / "program" / "corvane.cfg";
    fs::resize_file(cfg, 20);  // cut in the middle of the song folder
    ProgramRun third(root_ / "program", root_ / "music");
    ASSERT_EQ(third.prompts.messages.size(), 1u);
    EXPECT_NE(third.prompts.messages[0].find(cfg.string() + " is damaged"), std::string::npos) << third.prompts.messages[0];
    EXPECT_EQ(third.app.song.MidiFile, "") << "nothing after the damage is trusted";
    EXPECT_EQ(third.app.settings.MidiDir, third.app.settings.programFolder);
    EXPECT_NE(third.prompts.messages[0].find("It is kept as " + cfg.string() + ".damaged."), std::string::npos);
    EXPECT_EQ(fs::file_size(cfg.string() + ".damaged"), 20u) << "put aside before the exit writes the settings";
    third.window->close();

    // Damaged again: the first one put aside stays.
    fs::resize_file(cfg, 10);
    ProgramRun fourth(root_ / "program", root_ / "music");
    ASSERT_EQ(fourth.prompts.messages.size(), 1u);
    EXPECT_NE(fourth.prompts.messages[0].find("It is kept as " + cfg.string() + ".damaged-2."), std::string::npos)
        << fourth.prompts.messages[0];
    EXPECT_EQ(fs::file_size(cfg.string() + ".damaged"), 20u);
    EXPECT_EQ(fs::file_size(cfg.string() + ".damaged-2"), 10u);
}

// A list of recent files too large to be one is not read, and the user is told.
TEST_F(SessionTest, AnOversizedRecentFilesListIsReported) {
    const fs::path recent = root_ / "program" / "recent-files";
    std::ofstream(recent) << std::string(100 * 1024, 'x');
    ProgramRun run(root_ / "program", root_ / "music");
    ASSERT_EQ(run.prompts.messages.size(), 1u);
    EXPECT_EQ(run.prompts.messages[0].rfind(recent.string(), 0), 0u) << run.prompts.messages[0];
    EXPECT_NE(run.prompts.messages[0].find("The list of recent files starts empty."), std::string::npos);
    EXPECT_TRUE(run.app.settings.recentFiles.empty());
}

TEST_F(SessionTest, RecentFilesAndTheWindowsPlaceComeBack) {
    const std::string music = (root_ / "music").string();
    fs::copy_file(root_ / "music" / "song.kar", root_ / "music" / "other & more.kar");
    const QRect placed(40, 50, 1000, 700);
    {
        ProgramRun first(root_ / "program", root_ / "music");
        ASSERT_TRUE(first.window->LoadSong(QString::fromStdString(music), "song.kar"));
        ASSERT_TRUE(first.window->LoadSong(QString::fromStdString(music), "other & more.kar"));
        first.window->setGeometry(placed);
        first.window->close();
    }
    ProgramRun second(root_ / "program", root_ / "music");
    EXPECT_EQ(second.window->geometry().size(), placed.size());
    emit second.window->mnuFilRecent->aboutToShow();
    QStringList captions;
    for (QAction* entry : second.window->mnuFilRecent->actions()) captions << entry->text();
    EXPECT_EQ(captions, QStringList({"&1 " + QString::fromStdString(music) + "/other && more.kar",
                                     "&2 " + QString::fromStdString(music) + "/song.kar"}));

    // Choosing an entry opens it; one whose file has gone is named and taken off the list.
    second.window->mnuFilRecent->actions()[1]->trigger();
    EXPECT_EQ(second.app.song.MidiFile, music + "/song.kar");
    EXPECT_EQ(second.app.settings.recentFiles.front(), music + "/song.kar");
    fs::remove(root_ / "music" / "other & more.kar");
    emit second.window->mnuFilRecent->aboutToShow();
    second.window->mnuFilRecent->actions()[1]->trigger();
    EXPECT_EQ(second.prompts.messages.back(), music + "/other & more.kar not found.");
    EXPECT_EQ(second.app.settings.recentFiles, std::vector<std::string>{music + "/song.kar"});
    EXPECT_EQ(second.app.song.MidiFile, music + "/song.kar") << "the song open stays";
}

TEST_F(SessionTest, SongsNamedAtTheStartOrDroppedOnTheWindowOpen) {
    const std::string song = (root_ / "music" / "song.kar").string();
    {
        ProgramRun named(root_ / "program", root_ / "music", song);
        EXPECT_EQ(named.app.song.MidiFile, song);
        EXPECT_EQ(named.window->windowTitle(), "Corvane - song.kar[*]");
        named.window->close();
    }
    {
        ProgramRun missing(root_ / "program", root_ / "music", (root_ / "gone.kar").string());
        EXPECT_EQ(missing.prompts.messages, std::vector<std::string>{(root_ / "gone.kar").string() + " not found."});
        EXPECT_EQ(missing.app.song.MidiFile, song) << "the song open last stays";
    }
    ProgramRun run(root_ / "program", root_ / "music");
    run.window->mnuFilNew_Click();
    QMimeData data;
    data.setUrls({QUrl::fromLocalFile(QString::fromStdString((root_ / "music").string())),  // a folder is passed over
                  QUrl::fromLocalFile(QString::fromStdString(song))});
    QDragEnterEvent enter(QPoint(10, 10), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(run.window.get(), &enter);
    EXPECT_TRUE(enter.isAccepted());
    QDropEvent drop(QPointF(10, 10), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(run.window.get(), &drop);
    QApplication::processEvents();
    EXPECT_EQ(run.app.song.MidiFile, song);

    // Dropped on the lyrics editor, the song opens too and its name does not go into the text.
    run.window->mnuFilNew_Click();
    QWidget* editor = run.window->sequencer()->txtLyrics->viewport();
    QDragEnterEvent enterEditor(QPoint(5, 5), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(editor, &enterEditor);
    QDropEvent dropOnEditor(QPointF(5, 5), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(editor, &dropOnEditor);
    QApplication::processEvents();
    EXPECT_EQ(run.app.song.MidiFile, song);
    EXPECT_TRUE(run.window->sequencer()->txtLyrics->toPlainText().isEmpty());

    // Not while a song plays: the menus that open songs are off then too.
    std::optional<bool> acceptedWhilePlaying;
    run.clock.onSleep = [&](uint32_t) {
        if (!run.app.player.IsPlaying() || acceptedWhilePlaying) return;
        QDragEnterEvent playing(QPoint(10, 10), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(run.window.get(), &playing);
        acceptedWhilePlaying = playing.isAccepted();
        run.app.player.StopPlaying();
    };
    run.window->sequencer()->PlayButton()->click();
    run.clock.onSleep = nullptr;
    ASSERT_TRUE(acceptedWhilePlaying.has_value()) << "the song played";
    EXPECT_FALSE(*acceptedWhilePlaying);

    QMimeData text;
    text.setText("not a file");
    QDragEnterEvent refused(QPoint(10, 10), Qt::CopyAction, &text, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(run.window.get(), &refused);
    EXPECT_FALSE(refused.isAccepted());
}

}  // namespace
}  // namespace corvane
