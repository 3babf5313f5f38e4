// The karaoke window's key and tempo boxes, and the progress dialogs of long work: loading a
// big song and File > "Export audio (WAV)...".
#include <gtest/gtest.h>

#include <QApplication>
#include <QProgressDialog>
#include <QTest>
#include <QTimer>
#include <filesystem>
#include <fstream>

#include "core/songstore/midi_file_reader.h"
#include "core/songstore/midi_file_writer.h"
#include "devices/fluid_synth_device.h"
#include "tests/support/modal.h"
#include "tests/support/smf_builder.h"
#include "tests/support/song_view.h"
#include "tests/support/window_fixture.h"
#include "ui/files/frm_dialog.h"
#include "ui/karaoke/frm_sequencer.h"

namespace corvane {
namespace {

namespace fs = std::filesystem;
using test::Bytes;

// Four beats at 120 per minute (96 ticks a beat): a melody note a beat and a drum on each.
Bytes Song4Beats() {
    using namespace test;  // NOLINT: the byte builders read as a small language here
    // Format 1: a tempo track of 500000 µs a beat, then one track with two lyrics, three melody
    // notes with a drum hit under the first, and a last note at pitch 126.
    return Smf(1, 96,
               {Track({Meta(0, 0x51, Be(500000, 3)), EndOfTrack()}),
                Track({Meta(0, 0x05, "One "), Ev(0, {0x90, 60, 90}), Ev(0, {0x99, 36, 100}), Ev(96, {0x80, 60, 0}),
                       Ev(0, {0x89, 36, 0}), Meta(0, 0x05, "two "), Ev(0, {0x90, 62, 90}), Ev(96, {0x80, 62, 0}),
                       Ev(0, {0x90, 64, 90}), Ev(96, {0x80, 64, 0}), Ev(0, {0x90, 126, 90}), Ev(96, {0x80, 126, 0}),
                       EndOfTrack()})});
}

// A song file of some megabytes: many short notes.
Bytes BigSong() {
    using namespace test;  // NOLINT
    Bytes events;
    // Each repetition adds 8 bytes: a note-on and a note-off, each one tick apart. 600000
    // repetitions make about 4.8 MB of events, enough for the load to show progress.
    for (int i = 0; i < 600000; ++i) events.insert(events.end(), {0x01, 0x90, 0x40, 0x50, 0x01, 0x80, 0x40, 0x00});
    return Smf(0, 480, {Track({events, EndOfTrack()})});
}

struct Timed {
    uint32_t at;
    SentMessage message;
    bool operator==(const Timed&) const = default;
};
// Lets gtest print a mismatch as time and message in hex.
std::ostream& operator<<(std::ostream& os, const Timed& t) {
    return os << "{" << t.at << "ms " << std::hex << t.message.shortMessage << std::dec << "}";
}

class LiveWindowTest : public test::WindowTest {
protected:
    void BeforeWindow() override {
        Write("song.kar", Song4Beats());
        app_.settings.MidiDir = Folder();
        // Adds one time for each message sent. Heard assumes that times_[i] belongs to
        // devices_.log[i].
        devices_.sent = [this] { times_.push_back(clock_.now); };
    }
    void SetUp() override {
        WindowTest::SetUp();
        window_->BuildMidiOutMenu();
        app_.song.NewSong();
        QApplication::processEvents();
    }

    // The notes and controllers the port heard while the song played, with their times.
    std::vector<Timed> Heard(size_t from) const {
        std::vector<Timed> heard;
        for (size_t i = from; i < devices_.log.size(); ++i) {
            const uint32_t m = devices_.log[i].shortMessage;
            // Only note-on and note-off kinds pass. The drum's status 0x99 has kind 0x90, so it is
            // kept as well.
            const uint32_t kind = m & 0xF0;
            if (kind == 0x80 || kind == 0x90) heard.push_back({times_[i], devices_.log[i]});
        }
        return heard;
    }

    std::vector<uint32_t> times_;
    int shownProgress_ = -1;
};

TEST_F(LiveWindowTest, KeyAndTempoChangeWhatThePortHearsButNotTheSong) {
    ASSERT_TRUE(Load("song.kar"));
    // The bytes a save would write, taken before key and tempo change, to show that the boxes do
    // not touch the song.
    const std::vector<uint8_t> before = BuildSongFile(app_.song);

    spnKey()->setValue(3);
    spnTempo()->setValue(80);
    const size_t start = devices_.log.size();
    btnPlay()->click();

    // A beat at 96 per minute: 625 ms. The drum keeps its note; 126 + 3 is no note and is not sent.
    const std::vector<Timed> expected = {
        {0, Short(0x90, 63, 90)},    {0, Short(0x99, 36, 100)},  {625, Short(0x80, 63, 0)},  {625, Short(0x89, 36, 0)},
        {625, Short(0x90, 65, 90)},  {1250, Short(0x80, 65, 0)}, {1250, Short(0x90, 67, 90)}, {1875, Short(0x80, 67, 0)},
    };
    // 80 % of 120 is 96 beats a minute, which is 625 ms a beat. Notes 60, 62 and 64 sound as 63,
    // 65 and 67. The drum stays 36, and the last note, 126 + 3 = 129, is above 127 and is not
    // sent.
    EXPECT_EQ(Heard(start), expected);
    EXPECT_FALSE(app_.player.IsPlaying());
    EXPECT_FALSE(app_.song.Changed());
    EXPECT_EQ(BuildSongFile(app_.song), before) << "the saved song is the same";
    EXPECT_EQ(app_.player.KeyShift(), 3) << "the boxes keep their values for the next song";
}

TEST_F(LiveWindowTest, TheBoxesActWhileTheSongPlays) {
    ASSERT_TRUE(Load("song.kar"));
    // At the first wait from 200 ms on, the key becomes -2 and the tempo 50 %. The value check
    // keeps this from happening again.
    clock_.onSleep = [this](uint32_t now) {
        if (now >= 200 && spnKey()->value() == 0) {
            spnKey()->setValue(-2);
            spnTempo()->setValue(50);  // from here on a beat takes a second
        }
    };
    const size_t start = devices_.log.size();
    btnPlay()->click();
    const std::vector<Timed> heard = Heard(start);
    ASSERT_GE(heard.size(), 6u);
    EXPECT_EQ(heard[0], (Timed{0, Short(0x90, 60, 90)}));
    // The first note began before the change, so it must end at 60, not 58, or the port would keep
    // a note sounding.
    EXPECT_EQ(heard[2].message, Short(0x80, 60, 0)) << "the note ends on the pitch it began on";
    EXPECT_EQ(heard[4].message, Short(0x90, 60, 90)) << "the next note is two semitones down";
    EXPECT_EQ(heard[4].at, heard[2].at);
    // At 50 % a beat lasts 1000 ms. Part of the first beat ran at the old speed, so its end comes
    // after 750 ms.
    EXPECT_GT(heard[2].at, 750u) << "the second beat comes later than 500 ms, at half the tempo from the change";
}

TEST_F(LiveWindowTest, TheBoxesTakeTheArrowKeysAndShowTheKeyWithItsSign) {
    ASSERT_TRUE(Load("song.kar"));
    spnKey()->setFocus();
    // The page position is saved so the test can show that the arrow keys went to the box and did
    // not scroll the page.
    const int32_t top = app_.page.top;
    QTest::keyClick(spnKey(), Qt::Key_Up);
    QTest::keyClick(spnKey(), Qt::Key_Up);
    EXPECT_EQ(app_.player.KeyShift(), 2);
    EXPECT_EQ(spnKey()->text(), "+2");
    EXPECT_EQ(app_.page.top, top) << "the arrows step the box, not the page";
    spnKey()->selectAll();
    QTest::keyClicks(spnKey(), "-5");
    EXPECT_EQ(app_.player.KeyShift(), -5);
    spnTempo()->setFocus();
    QTest::keyClick(spnTempo(), Qt::Key_Down);
    EXPECT_EQ(app_.player.TempoPercent(), 95);
    EXPECT_EQ(spnTempo()->text(), "95 %");
    // Values outside the range are clamped: 400 is set as the tempo's top of 150 %.
    spnTempo()->setValue(400);
    EXPECT_EQ(app_.player.TempoPercent(), 150);
}

// A key and tempo chosen for one song go back to 0 and 100 % when another is loaded; a
// cancelled load keeps them with the song that stays.
TEST_F(LiveWindowTest, AnotherSongStartsInItsOwnKeyAndTempo) {
    Write("big.mid", BigSong());
    ASSERT_TRUE(Load("song.kar"));
    spnKey()->setValue(6);
    spnTempo()->setValue(150);
    // A delay of 0 makes the progress dialog appear at once, so CancelProgressWhenShown can cancel
    // it during the load.
    window_->progressDelayMs = 0;
    test::CancelProgressWhenShown(window_.get(), shownProgress_);
    // The cancelled load returns false and keeps song.kar with its key 6. Only a completed load
    // resets the boxes.
    EXPECT_FALSE(Load("big.mid"));
    EXPECT_EQ(app_.player.KeyShift(), 6) << "the song stays, and so do its key and tempo";
    ASSERT_TRUE(Load("big.mid"));
    EXPECT_EQ(spnKey()->value(), 0);
    EXPECT_EQ(spnTempo()->value(), 100);
    EXPECT_EQ(app_.player.KeyShift(), 0);
    EXPECT_EQ(app_.player.TempoPercent(), 100);
}

TEST_F(LiveWindowTest, ACancelledLoadKeepsTheSongThatWasThere) {
    Write("big.mid", BigSong());
    ASSERT_TRUE(Load("song.kar"));
    app_.song.MarkSaved();
    const std::vector<uint8_t> before = BuildSongFile(app_.song);
    const int labels = app_.page.labelsUsed;
    window_->progressDelayMs = 0;

    test::CancelProgressWhenShown(window_.get(), shownProgress_);
    EXPECT_FALSE(Load("big.mid"));
    // The shown value records that progress appeared and was cancelled before it reached 1000.
    EXPECT_GE(shownProgress_, 0);
    EXPECT_LT(shownProgress_, 1000);
    EXPECT_EQ(app_.song.MidiFile, Path("song.kar"));
    EXPECT_EQ(BuildSongFile(app_.song), before);
    EXPECT_EQ(app_.page.labelsUsed, labels);
    // "[*]" is Qt's place mark for the window-modified marker, so the title is unchanged from
    // before the cancelled load.
    EXPECT_EQ(window_->windowTitle(), "Corvane - song.kar[*]");
    EXPECT_TRUE(prompts_.messages.empty());

    // Not cancelled, the big song loads.
    EXPECT_TRUE(Load("big.mid"));
    EXPECT_EQ(window_->windowTitle(), "Corvane - big.mid[*]");
    EXPECT_EQ(app_.song.header().division, 480);
    // The first record after the head is the big song's first note-on, so the whole file loaded
    // after the earlier cancel.
    EXPECT_EQ(app_.song[app_.song[SONG_LIST].next].status, 0x90);
}

TEST_F(LiveWindowTest, ALoadsMessageIsNotCoveredByItsProgress) {
    std::vector<uint8_t> damaged = BigSong();
    damaged.resize(damaged.size() / 2);  // the file ends before its data does
    Write("damaged.mid", damaged);
    window_->progressDelayMs = 0;
    bool progressShownWithMessage = true;
    // Runs when the message is raised and notes whether the progress dialog was still visible
    // then. It starts as true, so a missing message also fails.
    prompts_.onMessage = [&](const std::string&) {
        const auto* dialog = window_->findChild<QProgressDialog*>("progressDialog");
        progressShownWithMessage = dialog != nullptr && dialog->isVisible();
    };
    Load("damaged.mid");
    ASSERT_EQ(prompts_.messages.size(), 1u);
    EXPECT_FALSE(progressShownWithMessage);
}

TEST_F(LiveWindowTest, ALoadedSongIsRecordForRecordTheSongTheFileReads) {
    using namespace test;  // NOLINT
    // A lone note-off (dropped, so its record is free again), a note without its end (closed),
    // a track name, a time signature and lyrics with line marks.
    Write("odd.mid",
          Smf(1, 120,
              {Track({Meta(0, 0x58, Bytes{3, 2, 24, 8}), Meta(0, 0x51, Be(600000, 3)), EndOfTrack()}),
               Track({Meta(0, 0x03, "Voice"), Ev(0, {0x81, 50, 0}), Meta(0, 0x05, "/Hel"), Ev(0, {0x91, 60, 80}),
                      Meta(60, 0x05, "lo\\"), Ev(60, {0x91, 64, 80}), EndOfTrack()})}));
    // song.kar is loaded first, so odd.mid replaces a loaded song rather than an empty one. The
    // records must still match a fresh read.
    ASSERT_TRUE(Load("song.kar"));
    ASSERT_TRUE(Load("odd.mid"));

    // A song read straight from the file with no window serves as the reference. The lists,
    // header, names and encoding must match it.
    Song direct;
    direct.MidiFile = Path("odd.mid");
    ASSERT_TRUE(ReadSongFile(direct, direct.MidiFile, prompts_));
    Song& song = app_.song;
    EXPECT_EQ(Events(song), Events(direct));
    EXPECT_EQ(Events(song, FREE_LIST), Events(direct, FREE_LIST));
    EXPECT_EQ(song.header().beatsPerBar, 3);
    EXPECT_EQ(song.header().tempoBpm, direct.header().tempoBpm);
    EXPECT_EQ(song.trackNames, direct.trackNames);
    EXPECT_EQ(song.trackCount, 2);
    EXPECT_EQ(song.textEncoding, direct.textEncoding);
    EXPECT_EQ(song.MidiFile, direct.MidiFile);
    EXPECT_FALSE(song.Changed());
    EXPECT_GT(app_.page.labelsUsed, 0) << "the page shows the new song";
    // The next record made is the same one in both.
    EXPECT_EQ(song.InsertEvent(SONG_LIST, SONG_LIST, 0, 0xB0, 7, 100, {}, 0),
              direct.InsertEvent(SONG_LIST, SONG_LIST, 0, 0xB0, 7, 100, {}, 0));
    EXPECT_EQ(song.HighestIndex(), direct.HighestIndex());
}

class ExportAudioTest : public LiveWindowTest {
protected:
    void SetUp() override {
        // Export needs a General MIDI soundfont. Without one the tests are skipped, not failed.
        if (FindGeneralMidiSoundFont().empty()) GTEST_SKIP() << "no General MIDI soundfont installed";
        LiveWindowTest::SetUp();
        ASSERT_TRUE(Load("song.kar"));
    }
    void ChooseFile(const QString& name) {
        // The file chooser is modal, so its answer is armed before the export entry opens it.
        test::WhenModal<frmDialog>([name](frmDialog* chooser) {
            EXPECT_EQ(chooser->windowTitle(), "Save As");
            chooser->txtFileName->setText(name);
            chooser->btnOK->click();
        });
    }
};

TEST_F(ExportAudioTest, WritesTheSongAsItIsHeard) {
    spnTempo()->setValue(50);
    ChooseFile(QString::fromStdString(Path("take")));
    window_->mnuFilExportAudio_Click();
    EXPECT_TRUE(prompts_.messages.empty());
    // Four beats at 60 per minute and the 1.5-second tail, 16-bit stereo at 44100 per second.
    EXPECT_EQ(fs::file_size(folder_ / "take.wav"), 44u + (4 * 44100 + 66150) * 4);
}

TEST_F(ExportAudioTest, CancelLeavesNoFile) {
    window_->progressDelayMs = 0;
    std::ofstream(folder_ / "old.wav") << "old";
    // The chosen file exists already. Answering yes to overwrite lets the export start, so the
    // cancel comes from progress.
    prompts_.answers = {true};  // overwrite
    ChooseFile(QString::fromStdString(Path("old.wav")));
    test::CancelProgressWhenShown(window_.get(), shownProgress_);
    window_->mnuFilExportAudio_Click();
    EXPECT_GE(shownProgress_, 0);
    EXPECT_TRUE(prompts_.messages.empty()) << "a cancel needs no message";
    // The old file's content survives the cancelled export.
    EXPECT_EQ(Read(Path("old.wav")), "old");
    size_t files = 0;
    for ([[maybe_unused]] const auto& entry : fs::directory_iterator(folder_)) ++files;
    // Only song.kar and old.wav remain, so no partial output is left in the folder.
    EXPECT_EQ(files, 2u) << "the song and the old file; no temporary file is left";
}

}  // namespace
}  // namespace corvane
