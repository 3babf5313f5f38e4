#include <gtest/gtest.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QApplication>
#include <QProgressDialog>
#include <QTimer>
#include <filesystem>
#include <functional>
#include <fstream>
#include <thread>

#include "core/config/recovery.h"
#include "core/songstore/midi_file_reader.h"
#include "core/songstore/midi_file_writer.h"
#include "core/songstore/song.h"
#include "tests/support/modal.h"
#include "tests/support/smf_builder.h"
#include "tests/support/window_fixture.h"
#include "ui/karaoke/frm_sequencer.h"
#include "ui/main/configuration_files.h"
#include "ui/playlist/playlist_strip.h"

namespace corvane {
namespace {

namespace fs = std::filesystem;

// Two notes from `key` up, a quarter second each, with a word on the first.
test::Bytes Tune(uint8_t key) {
    using namespace test;  // NOLINT
    const auto next = static_cast<uint8_t>(key + 1);
    return Smf(0, 96, {Track({Meta(0, 0x05, "Row "), Ev(0, {0x90, key, 90}), Ev(48, {0x80, key, 0}),
                              Ev(0, {0x90, next, 90}), Ev(48, {0x80, next, 0}), EndOfTrack()})});
}

void SetTime(const fs::path& path, int64_t seconds) {
    const timespec times[2] = {{static_cast<time_t>(seconds), 0}, {static_cast<time_t>(seconds), 0}};
    ASSERT_EQ(::utimensat(AT_FDCWD, path.c_str(), times, 0), 0) << path;
}

// One run of the program with its own recovery folder. Ending the run without closing the window
// stands for a crash: nothing of the closing runs.
struct RecoveryRun : test::ProgramRun {
    RecoveryRun(const fs::path& root, std::deque<bool> answers = {}) {
        prompts.answers = std::move(answers);
        devices.names = {"Port A"};
        app.recoveryFolder = (root / "state" / "recovery").string();
        Start(root / "program", root / "music");
    }
    // A change the user makes: Edit > "Convert to GM".
    void Change() {
        window->mnuEditGM_Click();
        ASSERT_TRUE(app.song.Changed());
    }
    // The program's clock moves on by `ms` and the autosave timer looks.
    void After(uint32_t ms) {
        clock.now += ms;
        window->AutosaveTick();
    }
};

class RecoveryWindowTest : public test::FolderTest {
protected:
    void SetUp() override {
        FolderTest::SetUp();
        fs::create_directories(folder_ / "program");
        fs::create_directories(folder_ / "music");
        Write("music/one.kar", Tune(60));
        Write("music/two.kar", Tune(72));
        one_ = Path("music/one.kar");
        two_ = Path("music/two.kar");
        recovery_ = Path("state/recovery");
    }

    std::string Copy(const std::string& song) const { return RecoveryCopyPath(recovery_, song); }
    // The copies the next program is offered, as it sees them once this one has ended.
    std::vector<RecoveryEntry> Scan() const {
        RecoveryLocks next;
        return ScanRecoveryFolder(next, recovery_);
    }
    // The copies in the folder, whoever holds them.
    size_t CopiesInFolder() const {
        size_t n = 0;
        for (const auto& file : fs::directory_iterator(recovery_)) n += file.path().extension() == ".mid";
        return n;
    }
    // The song a copy holds, as a save would write it.
    static std::vector<uint8_t> SongIn(const std::string& copy) {
        Song song;
        test::ScriptedPrompts quiet;
        EXPECT_TRUE(ReadSongFile(song, copy, quiet)) << copy;
        return BuildSongFile(song);
    }
    void Load(RecoveryRun& run, const std::string& name) {
        ASSERT_TRUE(run.window->LoadSong(QString::fromStdString((folder_ / "music").string()), QString::fromStdString(name)));
    }
    // A crash after a change to one.kar that the autosave copied.
    void CrashWithACopyOfOne() {
        RecoveryRun run(folder_);
        Load(run, "one.kar");
        run.Change();
        run.After(0);
        run.After(AutosaveSchedule::kIntervalMs);
        ASSERT_TRUE(fs::exists(Copy(one_)));
        changed_ = BuildSongFile(run.app.song);
        SetTime(one_, 1'000'000'000);  // saved long before the copy
    }

    std::string one_, two_, recovery_;
    std::vector<uint8_t> changed_;
};

TEST_F(RecoveryWindowTest, TheCopyIsWrittenAMinuteAfterAChangeAndRemovedWhenTheChangeIsSavedOrGivenUp) {
    RecoveryRun run(folder_);
    Load(run, "one.kar");
    const std::string saved = Read(one_);

    // Nothing changed: nothing is copied, however long the song stays open.
    run.After(AutosaveSchedule::kIntervalMs * 3);
    EXPECT_FALSE(fs::exists(recovery_));

    run.Change();
    run.After(0);
    run.After(AutosaveSchedule::kIntervalMs - 1);
    EXPECT_FALSE(fs::exists(Copy(one_))) << "not before a minute has passed";
    run.After(1);
    ASSERT_TRUE(fs::exists(Copy(one_)));
    EXPECT_EQ(SongIn(Copy(one_)), BuildSongFile(run.app.song)) << "the copy holds the changed song";
    EXPECT_EQ(Read(one_), saved) << "the user's file is never written by the autosave";
    EXPECT_TRUE(run.app.song.Changed()) << "the copy is no save";
    EXPECT_TRUE(run.prompts.questions.empty());

    // A further change is in the next copy, a minute later.
    run.window->mnuEditType0_Click();
    const std::vector<uint8_t> before = SongIn(Copy(one_));
    run.After(AutosaveSchedule::kIntervalMs / 2);
    EXPECT_EQ(SongIn(Copy(one_)), before);
    run.After(AutosaveSchedule::kIntervalMs / 2);
    EXPECT_EQ(SongIn(Copy(one_)), BuildSongFile(run.app.song));

    // File > Save writes the song and the copy goes.
    run.prompts.answers = {true};  // overwrite
    ASSERT_TRUE(run.window->mnuFilSave_Click());
    EXPECT_FALSE(fs::exists(Copy(one_)));
    EXPECT_FALSE(run.app.song.Changed());
    run.After(AutosaveSchedule::kIntervalMs * 2);
    EXPECT_TRUE(fs::is_empty(recovery_)) << "a saved song is not copied";

    // Each way of leaving a changed song, by the answer to the save question.
    struct Case {
        const char* what;
        std::function<void()> leave;
        Prompts::SaveAnswer answer;
        bool copyStays;
    };
    const Case cases[] = {
        {"New, discarded", [&run] { run.window->mnuFilNew_Click(); }, Prompts::SaveAnswer::Discard, false},
        {"New, cancelled", [&run] { run.window->mnuFilNew_Click(); }, Prompts::SaveAnswer::Cancel, true},
        {"another song loaded", [&] { Load(run, "two.kar"); }, Prompts::SaveAnswer::Discard, false},
        {"closed, cancelled", [&run] { run.window->close(); }, Prompts::SaveAnswer::Cancel, true},
        {"closed, discarded", [&run] { run.window->close(); }, Prompts::SaveAnswer::Discard, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        if (!run.window->isVisible()) run.window->show();
        Load(run, "one.kar");
        run.Change();
        run.After(0);
        run.After(AutosaveSchedule::kIntervalMs);
        ASSERT_TRUE(fs::exists(Copy(one_)));
        run.prompts.saveAnswers = {c.answer};
        c.leave();
        EXPECT_EQ(fs::exists(Copy(one_)), c.copyStays);
        EXPECT_FALSE(fs::exists(Copy(two_)));
        if (c.copyStays) run.prompts.saveAnswers = {Prompts::SaveAnswer::Discard};
    }
}

TEST_F(RecoveryWindowTest, ACopyThatCannotBeWrittenIsToldOnceAndTheSongStaysChanged) {
    std::ofstream(folder_ / "state") << "a file where the folder would be";
    RecoveryRun run(folder_);
    Load(run, "one.kar");
    run.Change();
    run.After(0);
    for (int minute = 0; minute < 3; ++minute) run.After(AutosaveSchedule::kIntervalMs);
    ASSERT_EQ(run.prompts.messages.size(), 1u) << "not every minute";
    EXPECT_EQ(run.prompts.messages[0].rfind("The unsaved changes could not be copied for recovery. Could not make the folder " +
                                                recovery_,
                                            0),
              0u)
        << run.prompts.messages[0];
    EXPECT_TRUE(run.app.song.Changed());
}

TEST_F(RecoveryWindowTest, ASmallSongIsCopiedWhileItPlaysABigOneOnceItStops) {
    for (const bool big : {false, true}) {
        RecoveryRun run(folder_);
        if (big) run.app.recordsCopiedWhilePlaying = 0;
        Load(run, "one.kar");
        run.Change();
        run.After(0);
        bool copiedWhilePlaying = false;
        int ticksWhilePlaying = 0;
        run.clock.onSleep = [&](uint32_t) {
            if (run.app.player.IsPlaying()) ++ticksWhilePlaying;
            // The autosave timer fires while the song plays, a minute after the change.
            if (run.clock.now < AutosaveSchedule::kIntervalMs) run.clock.now = AutosaveSchedule::kIntervalMs;
            run.window->AutosaveTick();
            copiedWhilePlaying = copiedWhilePlaying || fs::exists(Copy(one_));
        };
        test::Named<QPushButton>(*run.window, "btnPlay")->click();
        run.clock.onSleep = nullptr;
        EXPECT_FALSE(run.app.player.IsPlaying());
        EXPECT_GT(ticksWhilePlaying, 0);
        EXPECT_EQ(copiedWhilePlaying, !big) << big;
        run.After(1);
        EXPECT_TRUE(fs::exists(Copy(one_))) << "the copy that was due is written once the song stops";
        run.app.song.MarkSaved();
        fs::remove(Copy(one_));
    }
}

TEST_F(RecoveryWindowTest, NonstopPlayCopiesAChangedSongBeforeTheNextOneIsReadOverIt) {
    {
        RecoveryRun run(folder_);
        run.app.settings.songDelay = 0;
        run.app.settings.stopBetweenSongs = false;
        run.window->mnuWindowPLaylist_Click();
        PlaylistStrip& strip = *run.window->playlistStrip();
        strip.list.Clear();
        for (const char* name : {"one.kar", "two.kar"}) {
            const auto found = strip.File1->findItems(QString(name), Qt::MatchExactly);
            ASSERT_EQ(found.size(), 1) << name;
            strip.File1->setCurrentItem(found.first());
            strip.btnAdd->click();
        }
        // A change while the first song plays; the copy is there when the second one starts.
        bool copiedBeforeTwo = false;
        run.clock.onSleep = [&](uint32_t) {
            if (run.app.song.MidiFile == one_ && !run.app.song.Changed()) run.app.song.MarkUnsaved();
            if (run.app.song.MidiFile == two_) copiedBeforeTwo = copiedBeforeTwo || fs::exists(Copy(one_));
        };
        strip.File2->setCurrentRow(-1);
        strip.btnPlayList->click();
        run.clock.onSleep = nullptr;
        EXPECT_EQ(run.app.song.MidiFile, two_);
        EXPECT_TRUE(copiedBeforeTwo);
        EXPECT_TRUE(Scan().empty()) << "not offered to another program while this one runs";

        // Leaving the second song, unchanged, leaves the first one's copy for the next start.
        run.window->close();
        EXPECT_TRUE(fs::exists(Copy(one_)));
    }  // the program ends: its locks go with it
    const std::vector<RecoveryEntry> found = Scan();
    ASSERT_EQ(found.size(), 1u);
    EXPECT_EQ(found[0].songPath, one_);
}

TEST_F(RecoveryWindowTest, AfterACrashTheCopyIsOfferedAndYesBringsTheChangesBackUnderTheSongsName) {
    CrashWithACopyOfOne();
    const std::string saved = Read(one_);
    const std::vector<RecoveryEntry> copies = Scan();
    ASSERT_EQ(copies.size(), 1u);

    RecoveryRun run(folder_, {true});
    EXPECT_EQ(run.prompts.questions, (std::vector<std::string>{RecoveryQuestion(copies[0])}));
    EXPECT_EQ(run.prompts.questions[0].rfind("Recover the unsaved changes to " + one_ + " from ", 0), 0u);
    EXPECT_TRUE(run.prompts.messages.empty());
    EXPECT_EQ(run.app.song.MidiFile, one_);
    EXPECT_TRUE(run.app.song.Changed());
    EXPECT_EQ(BuildSongFile(run.app.song), changed_);
    EXPECT_EQ(run.window->windowTitle(), "Corvane - one.kar[*]");
    EXPECT_EQ(Read(one_), saved) << "recovering writes nothing over the song";
    EXPECT_TRUE(fs::exists(Copy(one_))) << "the copy stays until the changes are saved";

    // Leaving it asks to save; Save writes the recovered song to its own file and the copy goes.
    run.prompts.saveAnswers = {Prompts::SaveAnswer::Save};
    run.prompts.answers = {true};  // overwrite
    run.window->close();
    EXPECT_EQ(run.prompts.questions.back(), "File " + one_ + " already exists, overwrite?");
    EXPECT_EQ(Read(one_), std::string(changed_.begin(), changed_.end()));
    EXPECT_FALSE(fs::exists(Copy(one_)));
}

TEST_F(RecoveryWindowTest, TypedLyricsAreCopiedWithTheSongAndComeBackIntoTheEditor) {
    const QString typed = QString::fromUtf8("Xin ch\xC3\xA0o\nb\xE1\xBA\xA1n \xC6\xA1i\n");
    {
        // Only the editor changed: it alone makes the copy.
        RecoveryRun run(folder_);
        Load(run, "one.kar");
        test::Named<QPlainTextEdit>(*run.window, "txtLyrics")->setPlainText(typed);
        ASSERT_FALSE(run.app.song.Changed());
        run.After(0);
        run.After(AutosaveSchedule::kIntervalMs);
        ASSERT_TRUE(fs::exists(Copy(one_)));
        SetTime(one_, 1'000'000'000);
    }  // a crash
    RecoveryRun run(folder_, {true});
    ASSERT_EQ(run.prompts.questions.size(), 1u);
    EXPECT_EQ(test::Named<QPlainTextEdit>(*run.window, "txtLyrics")->toPlainText(), typed);
    EXPECT_FALSE(run.app.song.Changed()) << "the song itself had no changes";
    EXPECT_TRUE(run.window->isWindowModified());

    // Leaving asks about the lyrics only; Discard gives them up and the copy goes.
    run.prompts.questions.clear();
    run.prompts.saveAnswers = {Prompts::SaveAnswer::Discard};
    run.window->mnuFilNew_Click();
    EXPECT_EQ(run.prompts.questions, std::vector<std::string>{"The lyrics in the editor have been changed, save them?"});
    EXPECT_TRUE(test::Named<QPlainTextEdit>(*run.window, "txtLyrics")->toPlainText().isEmpty());
    EXPECT_EQ(CopiesInFolder(), 0u);
}

TEST_F(RecoveryWindowTest, NoDeletesTheCopyAndKeepsTheSongAsItWasSaved) {
    CrashWithACopyOfOne();
    {
        RecoveryRun run(folder_, {false});
        ASSERT_EQ(run.prompts.questions.size(), 1u);
        EXPECT_FALSE(run.app.song.Changed());
        EXPECT_FALSE(fs::exists(Copy(one_)));
        EXPECT_TRUE(fs::is_empty(recovery_));
    }
    RecoveryRun again(folder_);
    EXPECT_TRUE(again.prompts.questions.empty()) << "asked once only";
}

TEST_F(RecoveryWindowTest, ACopyOlderThanItsSongIsNotOfferedAndAnUnnamedSongsCopyIs) {
    CrashWithACopyOfOne();
    SetTime(Copy(one_), 900'000'000);  // the song was saved after the copy
    {
        RecoveryRun run(folder_);
        ASSERT_TRUE(run.window->LoadSong(QString::fromStdString((folder_ / "music").string()), "two.kar"));
        run.Change();
        run.app.song.MidiFile.clear();  // as a song whose file could not be read
        run.After(0);
        run.After(AutosaveSchedule::kIntervalMs);
        EXPECT_TRUE(fs::exists(Copy("")));
    }
    RecoveryRun run(folder_, {true});
    EXPECT_EQ(run.prompts.questions.size(), 1u);
    ASSERT_FALSE(run.prompts.questions.empty());
    EXPECT_EQ(run.prompts.questions[0].rfind("Recover the unsaved changes to an unnamed song from ", 0), 0u);
    EXPECT_EQ(run.app.song.MidiFile, "");
    EXPECT_TRUE(run.app.song.Changed());
    EXPECT_EQ(run.window->windowTitle(), "Corvane[*]");
    EXPECT_TRUE(fs::exists(Copy(one_))) << "an older copy is not offered, and not deleted unasked";
}

TEST_F(RecoveryWindowTest, ADamagedCopyIsKeptAsideAndReported) {
    CrashWithACopyOfOne();
    std::ofstream(Copy(one_), std::ios::binary | std::ios::trunc) << "MThd broken";
    {
        RecoveryRun run(folder_);
        EXPECT_TRUE(run.prompts.questions.empty()) << "nothing to offer";
        ASSERT_EQ(run.prompts.messages.size(), 1u);
        EXPECT_EQ(run.prompts.messages[0].rfind("A recovery copy could not be read and is kept as " + Copy(one_) + ".damaged. ", 0),
                  0u)
            << run.prompts.messages[0];
        EXPECT_EQ(Read(Copy(one_) + ".damaged"), "MThd broken");
        EXPECT_FALSE(fs::exists(Copy(one_)));
    }
    RecoveryRun again(folder_);
    EXPECT_TRUE(again.prompts.messages.empty()) << "reported once";
    EXPECT_TRUE(fs::exists(Copy(one_) + ".damaged"));
}

TEST_F(RecoveryWindowTest, TwoProgramsOnOneHomeFolderKeepEachOthersWork) {
    CrashWithACopyOfOne();
    auto a = std::make_unique<RecoveryRun>(folder_, std::deque<bool>{true});
    ASSERT_EQ(a->prompts.questions.size(), 1u);
    ASSERT_TRUE(a->app.song.Changed()) << "A recovered the copy";

    // B is not offered A's copy, so cannot delete it; its unnamed song gets a copy of its own.
    RecoveryRun b(folder_, {false});
    EXPECT_TRUE(b.prompts.questions.empty());
    EXPECT_TRUE(fs::exists(Copy(one_)));
    for (RecoveryRun* run : {a.get(), &b}) {
        run->window->mnuFilNew_Click();
        run->prompts.saveAnswers.clear();
        Load(*run, "two.kar");
        run->Change();
        run->app.song.MidiFile.clear();  // an unnamed song in each
        run->After(0);
        run->After(AutosaveSchedule::kIntervalMs);
    }
    EXPECT_EQ(CopiesInFolder(), 2u) << "the unnamed songs do not share a copy";
    // B leaves its song; A's copy stays.
    b.prompts.saveAnswers = {Prompts::SaveAnswer::Discard};
    b.window->mnuFilNew_Click();
    EXPECT_EQ(CopiesInFolder(), 1u);

    a.reset();  // A crashes: its unnamed song comes back at the next start
    RecoveryRun next(folder_, {true});
    ASSERT_EQ(next.prompts.questions.size(), 1u);
    EXPECT_EQ(next.prompts.questions[0].rfind("Recover the unsaved changes to an unnamed song from ", 0), 0u);
}

TEST_F(RecoveryWindowTest, TwoWindowsClosingKeepBothRecentFilesAndWriteNoLinkedFile) {
    const fs::path program = folder_ / "program";
    const fs::path notes = folder_ / "music" / "notes.txt";
    std::ofstream(notes) << "the user's notes";
    {
        RecoveryRun a(folder_), b(folder_);
        Load(a, "one.kar");
        Load(b, "two.kar");
        // Links planted at the program's own files.
        for (const char* name : {kConfigurationFile, kRecentFilesFile, kWindowGeometryFile}) {
            fs::remove(program / name);
            fs::create_symlink(notes, program / name);
        }
        b.window->close();
        a.window->close();
    }
    EXPECT_EQ(Read(notes), "the user's notes");
    for (const char* name : {kConfigurationFile, kRecentFilesFile, kWindowGeometryFile}) {
        EXPECT_FALSE(fs::is_symlink(program / name)) << name;
    }
    EXPECT_EQ(Read(program / kRecentFilesFile), one_ + "\n" + two_ + "\n") << "the window closed last does not drop the other's";
}

// A window closing while another writes the recent files waits for it, and keeps its news.
TEST_F(RecoveryWindowTest, AWindowClosingWaitsForAnotherWritingTheRecentFiles) {
    const fs::path program = folder_ / "program";
    RecoveryRun a(folder_);
    Load(a, "one.kar");
    const int held = ::open((program / (std::string(kRecentFilesFile) + ".lock")).c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
    ASSERT_GE(held, 0);
    ASSERT_EQ(::flock(held, LOCK_EX), 0);
    std::thread other([&] {
        std::this_thread::sleep_for(std::chrono::milliseconds(300));
        std::ofstream(program / kRecentFilesFile, std::ios::trunc) << two_ << "\n";
        ::flock(held, LOCK_UN);
    });
    a.window->close();
    other.join();
    ::close(held);
    EXPECT_EQ(Read(program / kRecentFilesFile), one_ + "\n" + two_ + "\n");
}

TEST_F(RecoveryWindowTest, ACopyIsOfferedUnreadAndReadWithProgressThatCanBeCancelled) {
    CrashWithACopyOfOne();
    // Damage only a whole reading finds: asked first, then kept aside after Yes.
    std::string bytes = Read(Copy(one_));
    bytes.replace(22, 4, std::string("\x00\xFF\x01\x7F", 4));
    std::ofstream(Copy(one_), std::ios::binary | std::ios::trunc) << bytes;
    {
        RecoveryRun run(folder_, {true});
        EXPECT_EQ(run.prompts.questions.size(), 1u) << "offered before it is read";
        ASSERT_EQ(run.prompts.messages.size(), 1u);
        EXPECT_EQ(run.prompts.messages[0].rfind("A recovery copy could not be read and is kept as " + Copy(one_) + ".damaged. ", 0), 0u)
            << run.prompts.messages[0];
        EXPECT_FALSE(run.app.song.Changed());
    }

    // A sound copy read after Yes shows its progress, and Cancel keeps the song and the copy.
    fs::remove_all(recovery_);
    CrashWithACopyOfOne();
    test::ProgramRun run;
    run.app.settings.programFolder = Path("program") + "/";
    run.Open();
    run.app.recoveryFolder = recovery_;
    run.window->progressDelayMs = 0;
    run.prompts.answers = {true};
    int shown = -1;
    test::CancelProgressWhenShown(run.window.get(), shown);
    run.window->StartUp({});
    EXPECT_GE(shown, 0);
    EXPECT_TRUE(run.prompts.messages.empty());
    EXPECT_FALSE(run.app.song.Changed());
    EXPECT_TRUE(fs::exists(Copy(one_))) << "kept for the next start";
}

TEST_F(RecoveryWindowTest, AFolderOfAnotherUserIsRefusedWithAMessage) {
    CrashWithACopyOfOne();
    // Only the system's administrator can give a folder away; elsewhere there is nothing to try.
    if (::chown(recovery_.c_str(), 65534, 65534) != 0) GTEST_SKIP() << "cannot give the folder to another user";
    RecoveryRun run(folder_, {true});
    EXPECT_TRUE(run.prompts.questions.empty()) << "nothing in it is offered";
    EXPECT_EQ(run.prompts.messages,
              std::vector<std::string>{"The folder " + recovery_ +
                                       " belongs to another user; unsaved changes are not copied for recovery."});
    Load(run, "two.kar");
    run.Change();
    run.After(0);
    run.After(AutosaveSchedule::kIntervalMs);
    EXPECT_FALSE(fs::exists(Copy(two_)));
    EXPECT_EQ(run.prompts.messages.size(), 1u);
}

}  // namespace
}  // namespace corvane
