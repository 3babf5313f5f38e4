/*
 * Tests that the main window's session carries from one run of the program to the next in the same
 * program folder. The carried state covers the last song, folder, display mode, lyrics font,
 * output port, recent files and window size. Each test starts runs one after another inside their
 * own scopes, so one window closes and writes corvane.cfg before the next run reads it. The tests
 * also check the prompts shown when something goes wrong: a damaged settings file is reported once
 * and put aside, and so is an oversized recent-files list. Songs named on the command line or
 * dropped on the window or the lyrics editor are opened, but not while a song plays.
 */
#include <gtest/gtest.h>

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
#include "tests/support/smf_builder.h"
#include "tests/support/window_fixture.h"
#include "ui/karaoke/frm_sequencer.h"
#include "ui/main/configuration_files.h"

namespace corvane {
namespace {

namespace fs = std::filesystem;

// One run of the program with one port, started as the program starts, with `startSong` named
// on its command line.
struct SessionRun : test::ProgramRun {
    // `startSong` is captured by reference, which holds only because Start runs the setup callback
    // before the constructor returns.
    SessionRun(const fs::path& programFolder, const fs::path& music, const std::string& startSong = {}) {
        // One device, so the output menu holds the built-in synthesizer as entry 1 and "Port A" as
        // entry 2, which is device 0.
        devices.names = {"Port A"};
        Start(programFolder, music, [&startSong](mdiMain& w) { w.startSong = startSong; });
    }
};

class SessionTest : public test::FolderTest {
protected:
    void SetUp() override {
        FolderTest::SetUp();
        fs::create_directories(folder_ / "program");
        fs::create_directories(folder_ / "music");
        using namespace test;  // NOLINT
        // Resolution 96, one track: lyric meta event "Twin" and note-on at tick 0, then "kle " and
        // the note-off 96 ticks later, so the page later shows the syllable "kle ".
        Write("music/song.kar", Smf(0, 96, {Track({Meta(0, 0x05, "Twin"), Ev(0, {0x90, 60, 90}), Meta(96, 0x05, "kle "),
                                                    Ev(0, {0x80, 60, 0}), EndOfTrack()})}));
    }
};

// Every choice made in the first run must be seen again in the second, with no prompt in either.
TEST_F(SessionTest, WhatTheLastRunLeftComesBack) {
    {
        // The inner scope ends this run before the second starts, so the settings written at close
        // are there to be read.
        SessionRun first(folder_ / "program", folder_ / "music");
        EXPECT_TRUE(first.prompts.messages.empty()) << "a first start is no damage";
        EXPECT_EQ(first.app.settings.MidiDir, (folder_ / "music").string() + "/");
        EXPECT_EQ(first.app.midiOut.nPortout, 1) << "the built-in synthesizer, so the first song is heard";
        EXPECT_EQ(first.app.song.lyricEventType, 5);
        EXPECT_EQ(first.window->windowTitle(), "Corvane[*]");
        ASSERT_TRUE(first.window->LoadSong(QString::fromStdString((folder_ / "music").string()), "song.kar"));
        first.window->sequencer()->SelectDisplayMode(kModeChordsAndLyrics);
        // Queued answer for the font dialog that the next call opens; the 35.5 comes back as 36 in
        // the second run.
        first.prompts.fontAnswers.push_back(ChosenFont{"DejaVu Serif", 35.5, true, false, false, false, 0x0000FF});
        first.window->mnuSetMainFont_Click();  // Settings > "Lyrics font...", 35.5 points rounded to 36
        first.window->mnuOut_Click(2);  // Port A
        // The click below plays the song on the test clock; once 300 ms have passed, clicking Play
        // again stops it so the click returns.
        first.clock.onSleep = [&first](uint32_t now) {
            if (now >= 300 && first.app.player.IsPlaying()) test::Named<QPushButton>(*first.window, "btnPlay")->click();
        };
        test::Named<QPushButton>(*first.window, "btnPlay")->click();
        first.window->close();
        EXPECT_TRUE(fs::exists(folder_ / "program" / "corvane.cfg")) << "written at exit";
    }
    SessionRun second(folder_ / "program", folder_ / "music");
    EXPECT_TRUE(second.prompts.messages.empty());
    EXPECT_EQ(second.app.song.MidiFile, (folder_ / "music" / "song.kar").string());
    EXPECT_EQ(second.window->windowTitle(), "Corvane - song.kar[*]");
    EXPECT_EQ(second.app.page.displayMode, kModeChordsAndLyrics);
    EXPECT_TRUE(test::Named<QRadioButton>(*second.window, "OptChordsAndLyrics")->isChecked());
    EXPECT_EQ(second.app.page.lyricsFont, (FontSetting{"DejaVu Serif", 36, true, false, false, false, 0x0000FF}));
    EXPECT_EQ(second.app.midiOut.nPortout, 2);
    EXPECT_EQ(second.devices.opened.back(), 0) << "the saved port is opened again";
    int32_t words = 0;
    // Word labels are counted from 1 up to labelsUsed inclusive.
    for (int32_t n = 1; n <= second.app.page.labelsUsed; ++n) words += second.app.page.lblWord[n].caption == "kle ";
    EXPECT_EQ(words, 1) << "the song is on the page";
}

// Missing songs are passed over quietly, and a damaged settings file is reported and kept aside
// under a name that is not reused.
TEST_F(SessionTest, AGoneSongAndADamagedSettingsFile) {
    {
        SessionRun first(folder_ / "program", folder_ / "music");
        ASSERT_TRUE(first.window->LoadSong(QString::fromStdString((folder_ / "music").string()), "song.kar"));
        first.window->close();
    }
    // The song is removed between runs, so the second run finds the saved name but no file.
    fs::remove(folder_ / "music" / "song.kar");
    {
        SessionRun second(folder_ / "program", folder_ / "music");
        EXPECT_TRUE(second.prompts.messages.empty()) << "a song that has gone is passed over quietly";
        EXPECT_EQ(second.app.page.labelsUsed, 0);
        EXPECT_EQ(second.window->windowTitle(), "Corvane - song.kar[*]") << "the caption still names it";
        second.window->close();
    }
    const fs::path cfg = folder_ / "program" / "corvane.cfg";
    // Truncating to 20 bytes leaves a settings file that ends part way through.
    fs::resize_file(cfg, 20);  // cut in the middle of the song folder
    SessionRun third(folder_ / "program", folder_ / "music");
    ASSERT_EQ(third.prompts.messages.size(), 1u);
    EXPECT_NE(third.prompts.messages[0].find(cfg.string() + " is damaged"), std::string::npos) << third.prompts.messages[0];
    // A truncated file yields no song, and the music folder falls back to the program folder.
    EXPECT_EQ(third.app.song.MidiFile, "") << "nothing after the damage is trusted";
    EXPECT_EQ(third.app.settings.MidiDir, third.app.settings.programFolder);
    EXPECT_NE(third.prompts.messages[0].find("It is kept as " + cfg.string() + ".damaged."), std::string::npos);
    // The aside copy still has 20 bytes, so it was moved before this run's exit wrote a new
    // settings file.
    EXPECT_EQ(fs::file_size(cfg.string() + ".damaged"), 20u) << "put aside before the exit writes the settings";
    third.window->close();

    // Damaged again: the first one put aside stays.
    fs::resize_file(cfg, 10);
    // The earlier .damaged file exists, so this run's copy takes the next free name, .damaged-2.
    SessionRun fourth(folder_ / "program", folder_ / "music");
    ASSERT_EQ(fourth.prompts.messages.size(), 1u);
    EXPECT_NE(fourth.prompts.messages[0].find("It is kept as " + cfg.string() + ".damaged-2."), std::string::npos)
        << fourth.prompts.messages[0];
    EXPECT_EQ(fs::file_size(cfg.string() + ".damaged"), 20u);
    EXPECT_EQ(fs::file_size(cfg.string() + ".damaged-2"), 10u);
}

// A list of recent files too large to be one is not read, and the user is told.
TEST_F(SessionTest, AnOversizedRecentFilesListIsReported) {
    const fs::path recent = folder_ / "program" / "recent-files";
    // 100 KiB of 'x', more than the program reads as a recent-files list.
    std::ofstream(recent) << std::string(100 * 1024, 'x');
    SessionRun run(folder_ / "program", folder_ / "music");
    ASSERT_EQ(run.prompts.messages.size(), 1u);
    // rfind at position 0 is a starts-with test: the message must begin with the file's path.
    EXPECT_EQ(run.prompts.messages[0].rfind(recent.string(), 0), 0u) << run.prompts.messages[0];
    EXPECT_NE(run.prompts.messages[0].find("The list of recent files starts empty."), std::string::npos);
    EXPECT_TRUE(run.app.settings.recentFiles.empty());
}

TEST_F(SessionTest, RecentFilesAndTheWindowsPlaceComeBack) {
    const std::string music = (folder_ / "music").string();
    // The '&' in the name checks the menu's escaping: Qt reads a single '&' as a shortcut marker,
    // so the caption must show "&&".
    fs::copy_file(folder_ / "music" / "song.kar", folder_ / "music" / "other & more.kar");
    const QRect placed(40, 50, 1000, 700);
    {
        SessionRun first(folder_ / "program", folder_ / "music");
        ASSERT_TRUE(first.window->LoadSong(QString::fromStdString(music), "song.kar"));
        ASSERT_TRUE(first.window->LoadSong(QString::fromStdString(music), "other & more.kar"));
        first.window->setGeometry(placed);
        first.window->close();
    }
    SessionRun second(folder_ / "program", folder_ / "music");
    EXPECT_EQ(second.window->geometry().size(), placed.size());
    // The recent-files menu is filled when it is about to show, so the signal is emitted before
    // its entries are read.
    emit second.window->findChild<QMenu*>("mnuFilRecent")->aboutToShow();
    QStringList captions;
    for (QAction* entry : second.window->findChild<QMenu*>("mnuFilRecent")->actions()) captions << entry->text();
    // Most recent first, each entry prefixed with "&n " as its keyboard accelerator.
    EXPECT_EQ(captions, QStringList({"&1 " + QString::fromStdString(music) + "/other && more.kar",
                                     "&2 " + QString::fromStdString(music) + "/song.kar"}));

    // Choosing an entry opens it; one whose file has gone is named and taken off the list.
    second.window->findChild<QMenu*>("mnuFilRecent")->actions()[1]->trigger();
    EXPECT_EQ(second.app.song.MidiFile, music + "/song.kar");
    EXPECT_EQ(second.app.settings.recentFiles.front(), music + "/song.kar");
    fs::remove(folder_ / "music" / "other & more.kar");
    // Rebuilt after the reorder, so entry 2 is now "other & more.kar", whose file has just been
    // removed.
    emit second.window->findChild<QMenu*>("mnuFilRecent")->aboutToShow();
    second.window->findChild<QMenu*>("mnuFilRecent")->actions()[1]->trigger();
    EXPECT_EQ(second.prompts.messages.back(), music + "/other & more.kar not found.");
    EXPECT_EQ(second.app.settings.recentFiles, std::vector<std::string>{music + "/song.kar"});
    EXPECT_EQ(second.app.song.MidiFile, music + "/song.kar") << "the song open stays";
}

// Covers a song given on the command line, a missing one, drops onto the window and onto the
// lyrics editor, and drags refused while playing or carrying plain text.
TEST_F(SessionTest, SongsNamedAtTheStartOrDroppedOnTheWindowOpen) {
    const std::string song = (folder_ / "music" / "song.kar").string();
    {
        SessionRun named(folder_ / "program", folder_ / "music", song);
        EXPECT_EQ(named.app.song.MidiFile, song);
        EXPECT_EQ(named.window->windowTitle(), "Corvane - song.kar[*]");
        named.window->close();
    }
    {
        // A named song that does not exist gives one "not found." message and leaves the song
        // reloaded from the settings open.
        SessionRun missing(folder_ / "program", folder_ / "music", (folder_ / "gone.kar").string());
        EXPECT_EQ(missing.prompts.messages, std::vector<std::string>{(folder_ / "gone.kar").string() + " not found."});
        EXPECT_EQ(missing.app.song.MidiFile, song) << "the song open last stays";
    }
    SessionRun run(folder_ / "program", folder_ / "music");
    // A new song is started before the drop, so the check afterwards depends on the drop opening
    // the file.
    run.window->mnuFilNew_Click();
    QMimeData data;
    // The folder comes first in the list; the song still opening shows the folder is skipped
    // rather than ending the drop.
    data.setUrls({QUrl::fromLocalFile(QString::fromStdString((folder_ / "music").string())),  // a folder is passed over
                  QUrl::fromLocalFile(QString::fromStdString(song))});
    QDragEnterEvent enter(QPoint(10, 10), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(run.window.get(), &enter);
    EXPECT_TRUE(enter.isAccepted());
    QDropEvent drop(QPointF(10, 10), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(run.window.get(), &drop);
    // Lets any work the drop posted to the event loop run before the check.
    QApplication::processEvents();
    EXPECT_EQ(run.app.song.MidiFile, song);

    // Dropped on the lyrics editor, the song opens too and its name does not go into the text.
    run.window->mnuFilNew_Click();
    // A QPlainTextEdit takes its drag and drop events on its viewport, so the events go there and
    // not to the editor widget.
    QWidget* editor = test::Named<QPlainTextEdit>(*run.window, "txtLyrics")->viewport();
    QDragEnterEvent enterEditor(QPoint(5, 5), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(editor, &enterEditor);
    QDropEvent dropOnEditor(QPointF(5, 5), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(editor, &dropOnEditor);
    QApplication::processEvents();
    EXPECT_EQ(run.app.song.MidiFile, song);
    EXPECT_TRUE(test::Named<QPlainTextEdit>(*run.window, "txtLyrics")->toPlainText().isEmpty());

    // Not while a song plays: the menus that open songs are off then too.
    std::optional<bool> acceptedWhilePlaying;
    // Runs on each sleep of the test clock; at the first sleep while playing it offers a drag
    // once, records whether it was taken and stops the song so the click returns.
    run.clock.onSleep = [&](uint32_t) {
        if (!run.app.player.IsPlaying() || acceptedWhilePlaying) return;
        QDragEnterEvent playing(QPoint(10, 10), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(run.window.get(), &playing);
        acceptedWhilePlaying = playing.isAccepted();
        run.app.player.StopPlaying();
    };
    run.window->sequencer()->PlayButton()->click();
    // Cleared so that later sleeps do not run this handler.
    run.clock.onSleep = nullptr;
    ASSERT_TRUE(acceptedWhilePlaying.has_value()) << "the song played";
    EXPECT_FALSE(*acceptedWhilePlaying);

    // Mime data with text and no URLs is refused.
    QMimeData text;
    text.setText("not a file");
    QDragEnterEvent refused(QPoint(10, 10), Qt::CopyAction, &text, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(run.window.get(), &refused);
    EXPECT_FALSE(refused.isAccepted());
}

}  // namespace
}  // namespace corvane
