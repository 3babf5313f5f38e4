/*
 * Exercises the playlist strip with two small songs written to the fixture folder. Songs are added
 * from the File1 browser to the File2 list, the list is saved to and loaded from a playlist file,
 * and it is played nonstop or one song at a time. File dialogs and the song-delay dialog are
 * answered by hooks set before the menu call that opens them. What played is read back from the
 * fake device log by each song's first note.
 */
#include <gtest/gtest.h>

#include <QApplication>
#include <QElapsedTimer>
#include <QKeyEvent>
#include <QTimer>
#include <filesystem>
#include <fstream>

#include "core/songstore/song.h"
#include "tests/support/modal.h"
#include "tests/support/smf_builder.h"
#include "tests/support/window_fixture.h"
#include "ui/files/file_lists.h"
#include "ui/karaoke/frm_sequencer.h"
#include "ui/playlist/frm_song_delay.h"
#include "ui/playlist/playlist_strip.h"

namespace corvane {
namespace {

namespace fs = std::filesystem;

// Two notes from `key` up, a quarter second each: each song is known by its first note.
test::Bytes Tune(uint8_t key) {
    using namespace test;  // NOLINT
    // Delta times of 0 and 48 at 96 ticks a quarter. The second note is key plus one, so only the
    // first note, 60 or 72, tells the songs apart.
    const Bytes track = Ev(0, {0x90, key, 90}) + Ev(48, {0x80, key, 0}) + Ev(0, {0x90, static_cast<uint8_t>(key + 1), 90}) +
                        Ev(48, {0x80, static_cast<uint8_t>(key + 1), 0});
    return Smf(0, 96, {Track({track, EndOfTrack()})});
}

std::string Int16(int value) {
    // Two bytes, low first: 1 gives 01 00 and 300 gives 2C 01.
    return std::string{static_cast<char>(value & 0xFF), static_cast<char>((value >> 8) & 0xFF)};
}
// A text as the playlist file holds it: its length, then its bytes.
std::string Counted(const std::string& s) { return Int16(static_cast<int>(s.size())) + s; }

class PlaylistWindowTest : public test::WindowTest {
protected:
    // Runs before the window is built, so the browser opens on this folder with both songs in it.
    void BeforeWindow() override {
        Write("one.kar", Tune(60));
        Write("two.kar", Tune(72));
        app_.settings.MidiDir = Folder();
    }
    void SetUp() override {
        WindowTest::SetUp();
        window_->BuildMidiOutMenu();
        app_.song.NewSong();
        // Opens the playlist strip that every test here works through.
        window_->mnuWindowPLaylist_Click();
    }
    PlaylistStrip& strip() const { return *window_->playlistStrip(); }
    std::vector<std::string> Lines() const {
        std::vector<std::string> lines;
        // File2's texts in row order; in these tests row 0 holds the marker line.
        for (int i = 0; i < strip().File2->count(); ++i) lines.push_back(strip().File2->item(i)->text().toStdString());
        return lines;
    }
    void ChooseInFile1(const QString& name) {
        // Requires exactly one exact match, so a missing or doubled name fails here rather than
        // later.
        const auto found = strip().File1->findItems(name, Qt::MatchExactly);
        ASSERT_EQ(found.size(), 1) << name.toStdString();
        strip().File1->setCurrentItem(found.first());
    }
    void PressKey(int key) {
        QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier);
        // Sent to the playlist list itself, where Insert and Delete are handled.
        QApplication::sendEvent(strip().File2, &press);
    }
    // The songs played, each by the first note it sounded.
    std::vector<int> SongsPlayed() const {
        std::vector<int> firstNotes;
        for (const SentMessage& m : devices_.log) {
            // A short message packs the status in its low byte and the first data byte above it.
            // Note-ons on channel 0 with key 60 or 72 mark the start of one.kar or two.kar.
            // Note-offs, the second notes and other keys are left out.
            const int status = static_cast<int>(m.shortMessage & 0xFF);
            const int key = static_cast<int>((m.shortMessage >> 8) & 0xFF);
            if (!m.isLong && status == 0x90 && (key == 60 || key == 72)) firstNotes.push_back(key);
        }
        return firstNotes;
    }
    void SetDelay(const QString& text, bool stop) {
        // Registered before the menu call, because the dialog is modal and the call returns only
        // once OK has closed it.
        test::WhenModal<frmSongDelay>([text, stop](frmSongDelay* d) {
            d->txtSongDelay->setText(text);
            (stop ? d->optResume : d->optDelay)->setChecked(true);
            d->btnOK->click();
        });
        window_->mnuSetSongDelay_Click();
    }
    // The playlist file dialogs answer `path` (empty: cancelled) and note what they were shown.
    void AnswerFileDialog(const std::string& path) {
        // Each call is recorded in asked_ and answered with path; an empty path stands for Cancel.
        window_->choosePlaylistFile = [this, path](bool save, const QString& folder, const QString& name) {
            asked_.push_back({save, folder.toStdString(), name.toStdString()});
            return QString::fromStdString(path);
        };
    }
    struct Asked {
        bool save;
        std::string folder;
        std::string name;
        bool operator==(const Asked&) const = default;
    };
    std::vector<Asked> asked_;
};

TEST_F(PlaylistWindowTest, TwoSongsSavedLoadedAndPlayedNonstop) {
    EXPECT_EQ(Lines(), (std::vector<std::string>{"----------"}));
    EXPECT_EQ(strip().File1->count(), 2) << "the browser starts in the song folder";

    ChooseInFile1("one.kar");
    strip().btnAdd->click();
    ChooseInFile1("two.kar");
    PressKey(Qt::Key_Insert);
    EXPECT_EQ(Lines(), (std::vector<std::string>{"----------", "one.kar", "two.kar"}));
    EXPECT_EQ(strip().File2->currentRow(), 2);

    // Answered without an extension: the file is saved with .plm added.
    AnswerFileDialog(Folder() + "songs");
    window_->mnuFilePlaylistSave_Click();
    const std::string saved = Folder() + "songs.plm";
    EXPECT_EQ(app_.settings.ListName, saved);
    // Expected bytes: the header text and a two-byte 1. Each song follows as a two-byte 1, then
    // its name and its folder as counted texts. A two-byte 0 closes the list.
    EXPECT_EQ(Read(saved), std::string("CrvnMp playlist") + Int16(1) + Int16(1) + Counted("one.kar") +
                               Counted(Folder()) + Int16(1) + Counted("two.kar") + Counted(Folder()) + Int16(0));

    window_->mnuFilePlaylistNew_Click();
    EXPECT_EQ(Lines(), (std::vector<std::string>{"----------"}));
    EXPECT_EQ(app_.settings.ListName, "");
    AnswerFileDialog(saved);
    window_->mnuFilePlaylistLoad_Click();
    // Both dialogs start in the song folder; saving offers the current name, loading none.
    EXPECT_EQ(asked_, (std::vector<Asked>{{true, Folder(), ""}, {false, Folder(), ""}}));
    EXPECT_EQ(Lines(), (std::vector<std::string>{"----------", "one.kar", "two.kar"}));
    EXPECT_EQ(strip().File2->currentRow(), 1) << "a loaded list selects its first song";
    EXPECT_EQ(app_.settings.ListName, saved);

    // A nonzero start value, so the check below shows that the dialog wrote 0.
    app_.settings.songDelay = 7;
    SetDelay("0", false);
    EXPECT_EQ(app_.settings.songDelay, 0);
    EXPECT_FALSE(app_.settings.stopBetweenSongs);

    // A changed song is offered for saving before the list plays over it: Cancel plays nothing
    // and keeps the song, Discard plays the list over it.
    app_.song.MarkUnsaved();
    // Kept so the test can show that Cancel leaves the loaded song's file name unchanged.
    const std::string before = app_.song.MidiFile;
    prompts_.saveAnswers = {Prompts::SaveAnswer::Cancel};
    strip().File2->setCurrentRow(-1);
    strip().btnPlayList->click();
    EXPECT_EQ(prompts_.questions, (std::vector<std::string>{"File has been changed, save it?"}));
    EXPECT_TRUE(SongsPlayed().empty());
    EXPECT_EQ(app_.song.MidiFile, before);
    EXPECT_TRUE(app_.song.Changed());
    EXPECT_EQ(strip().btnPlayList->text(), "Play");
    EXPECT_TRUE(Menu("mnuFilePlaylist")->menuAction()->isEnabled());
    prompts_.questions.clear();
    prompts_.saveAnswers = {Prompts::SaveAnswer::Discard};
    strip().File2->setCurrentRow(-1);  // nothing selected: from the first song
    strip().btnPlayList->click();
    EXPECT_EQ(prompts_.questions, (std::vector<std::string>{"File has been changed, save it?"}));
    // Both songs played in list order, and the second is left loaded.
    EXPECT_EQ(SongsPlayed(), (std::vector<int>{60, 72}));
    EXPECT_EQ(window_->windowTitle(), "Corvane - two.kar[*]");
    EXPECT_EQ(app_.song.MidiFile, Folder() + "two.kar");
    EXPECT_EQ(strip().btnPlayList->text(), "Play");
    EXPECT_TRUE(Menu("mnuFilePlaylist")->menuAction()->isEnabled());
    EXPECT_TRUE(Menu("mnuWindow")->menuAction()->isEnabled());
    EXPECT_TRUE(strip().lblSongDelay->text().isEmpty());
    EXPECT_TRUE(prompts_.messages.empty());
}

TEST_F(PlaylistWindowTest, ARefusedOrCancelledLoadKeepsTheListAndItsName) {
    ChooseInFile1("one.kar");
    strip().btnAdd->click();
    app_.settings.ListName = Folder() + "mine.plm";
    // The header differs from a playlist's only in letter case, and the load must refuse it.
    std::ofstream(folder_ / "other.plm", std::ios::binary) << "CrvnMp PLAYLIST" << Int16(1) << Int16(0);
    // Ends after a song's name with no folder, which the load must report as damaged.
    std::ofstream(folder_ / "cut.plm", std::ios::binary) << "CrvnMp playlist" << Int16(1) << Int16(1) << Counted("a.kar");
    struct Case {
        const char* file;  // empty: the dialog is cancelled
        std::vector<std::string> messages;
    };
    const Case cases[] = {
        {"other.plm", {"This is not a Corvane playlist."}},
        {"cut.plm", {Folder() + "cut.plm is damaged: it ends before its list does. The playlist was not loaded."}},
        {"", {}},
    };
    for (const Case& c : cases) {
        prompts_.messages.clear();
        AnswerFileDialog(*c.file != 0 ? Folder() + c.file : std::string());
        window_->mnuFilePlaylistLoad_Click();
        EXPECT_EQ(prompts_.messages, c.messages) << c.file;
        // After each case the list and its saved name are the same as before the load.
        EXPECT_EQ(Lines(), (std::vector<std::string>{"----------", "one.kar"})) << c.file;
        EXPECT_EQ(app_.settings.ListName, Folder() + "mine.plm") << c.file;
    }
}

TEST_F(PlaylistWindowTest, StopModeWaitsForPlayAndSongsThatAreGoneArePassedOver) {
    // Written after the browser was listed, so Refresh is needed before it can be chosen. It is
    // deleted from disk once it is on the list.
    Write("gone.kar", Tune(40));
    static_cast<FileList*>(strip().File1)->Refresh();
    for (const char* name : {"one.kar", "gone.kar", "two.kar"}) {
        ChooseInFile1(name);
        strip().btnAdd->click();
    }
    fs::remove(folder_ / "gone.kar");
    // A delay of 5 with stop mode on: each Play press plays one song and stops with the next row
    // selected.
    SetDelay("5", true);
    EXPECT_TRUE(app_.settings.stopBetweenSongs);

    strip().File2->setCurrentRow(0);  // from the marker: it plays nothing
    strip().btnPlayList->click();
    EXPECT_EQ(SongsPlayed(), (std::vector<int>{})) << "the marker is not played";
    // Play on the marker only moves the selection to row 1.
    EXPECT_EQ(strip().File2->currentRow(), 1);
    strip().btnPlayList->click();
    EXPECT_EQ(SongsPlayed(), (std::vector<int>{60}));
    // Row 2's file no longer exists, so the selection skips to row 3.
    EXPECT_EQ(strip().File2->currentRow(), 3) << "the song that is gone is passed over";
    EXPECT_EQ(strip().btnPlayList->text(), "Play");
    strip().btnPlayList->click();
    EXPECT_EQ(SongsPlayed(), (std::vector<int>{60, 72}));

    // The marker is never removed, with the key or the button.
    strip().File2->setCurrentRow(0);
    PressKey(Qt::Key_Delete);
    strip().btnRemove->click();
    EXPECT_EQ(Lines(), (std::vector<std::string>{"----------", "one.kar", "gone.kar", "two.kar"}));
    EXPECT_TRUE(prompts_.messages.empty());
}

TEST_F(PlaylistWindowTest, TheCountdownKeepsTheWindowAliveAndEndsAtStopOrClose) {
    struct Case {
        const char* what;
        bool close;
    };
    // Each round starts a new list and clears the device log, so the counts belong to that round.
    // The window is shown again because the closing round hides it.
    for (const Case c : {Case{"Stop", false}, Case{"closing the window", true}}) {
        SCOPED_TRACE(c.what);
        devices_.log.clear();
        window_->show();
        window_->mnuFilePlaylistNew_Click();
        for (const char* name : {"one.kar", "two.kar"}) {
            ChooseInFile1(name);
            strip().btnAdd->click();
        }
        SetDelay("30", false);
        strip().File2->setCurrentRow(1);
        QString shown;
        // Fires from the event loop that runs while the countdown waits, 100 ms in, and ends the
        // countdown by Stop or by closing the window.
        QTimer::singleShot(100, window_.get(), [&] {
            shown = strip().lblSongDelay->text();
            if (c.close) {
                window_->close();
            } else {
                strip().btnPlayList->click();
            }
        });
        QElapsedTimer elapsed;
        elapsed.start();
        strip().btnPlayList->click();
        // Under 900 ms means the countdown ended when it was stopped instead of running out.
        EXPECT_LT(elapsed.elapsed(), 900) << "the countdown ends at once";
        EXPECT_EQ(shown, "30");
        // Only the first song played, because the countdown before the second was cut short.
        EXPECT_EQ(SongsPlayed(), (std::vector<int>{60}));
        EXPECT_FALSE(app_.NonstopPlaying());
        EXPECT_EQ(strip().btnPlayList->text(), "Play");
        EXPECT_TRUE(strip().lblSongDelay->text().isEmpty());
    }
}

}  // namespace
}  // namespace corvane
