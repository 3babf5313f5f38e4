#include "core/session/session.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>

#include "core/common/prompts.h"
#include "core/config/recovery.h"
#include "core/songstore/midi_file_writer.h"
#include "tests/support/fake_clock.h"
#include "tests/support/recording_midi_device.h"
#include "tests/support/scripted_prompts.h"

namespace corvane {
namespace {

namespace fs = std::filesystem;

// A session with no window: the prompts answer from a script, the clock moves when told, and
// the editor is a string that the view's calls read and save.
class SessionTest : public ::testing::Test {
protected:
    void SetUp() override {
        folder_ = fs::temp_directory_path() / ("corvane-session-" + std::to_string(::getpid()));
        fs::remove_all(folder_);
        fs::create_directories(folder_ / "recovery");
        session_.view.chooseSongToSave = [this] {
            chooserShown_++;
            return chosen_;
        };
        session_.view.editorTextChanged = [this] { return editorChanged_; };
        session_.view.editorTextNeedsSaving = [this] { return editorChanged_ && !editor_.empty(); };
        session_.view.saveEditorText = [this] {
            editorChanged_ = !saveEditorWorks_;
            return saveEditorWorks_;
        };
        session_.view.editorText = [this] { return editor_; };
    }
    void TearDown() override { fs::remove_all(folder_); }

    std::string Path(const char* name) const { return (folder_ / name).string(); }
    // One lyric at the start, as one edit of the song.
    void Edit(const char* text = "la ") {
        EditStep step(session_.song, "tap");
        session_.song.InsertEvent(SONG_LIST, SONG_LIST, 0, kLyricEvent, 0, 0, text, 0);
    }
    size_t Copies() const {
        size_t n = 0;
        for (const auto& entry : fs::directory_iterator(folder_ / "recovery")) n += entry.path().extension() == ".mid";
        return n;
    }

    fs::path folder_;
    test::ScriptedPrompts prompts_;
    RecordingDeviceLayer devices_;
    test::FakeClock clock_;
    Session session_{devices_, prompts_, clock_};
    std::string chosen_;
    int chooserShown_ = 0;
    std::string editor_;
    bool editorChanged_ = false;
    bool saveEditorWorks_ = true;
};

// The save questions before a song is left: the editor's lyrics first, then the song, each
// with Save, Discard and Cancel; what each answer leads to.
TEST_F(SessionTest, TheSaveQuestionsAskAboutTheLyricsThenTheSong) {
    using A = Prompts::SaveAnswer;
    struct Case {
        const char* name;
        bool lyrics, songChanged, named, saveEditorWorks;
        std::deque<A> answers;
        bool goesOn;
        std::vector<std::string> asked;
        bool written;
    } const cases[] = {
        {"nothing to ask", false, false, true, true, {}, true, {}, false},
        {"a changed song, saved", false, true, true, true, {A::Save}, true, {"File has been changed, save it?"}, true},
        {"a changed song, discarded", false, true, true, true, {A::Discard}, true, {"File has been changed, save it?"}, false},
        {"a changed song, cancelled", false, true, true, true, {A::Cancel}, false, {"File has been changed, save it?"}, false},
        {"an unnamed song whose Save As is called off", false, true, false, true, {A::Save}, false,
         {"File has been changed, save it?"}, false},
        {"lyrics cancelled: the song is not asked about", true, true, true, true, {A::Cancel}, false,
         {"The lyrics in the editor have been changed, save them?"}, false},
        {"lyrics whose saving failed", true, true, true, false, {A::Save}, false,
         {"The lyrics in the editor have been changed, save them?"}, false},
        {"lyrics discarded, then the song saved", true, true, true, true, {A::Discard, A::Save}, true,
         {"The lyrics in the editor have been changed, save them?", "File has been changed, save it?"}, true},
    };
    for (const Case& k : cases) {
        session_.song.NewSong();
        prompts_.questions.clear();
        prompts_.saveAnswers = k.answers;
        session_.song.MidiFile = k.named ? Path("song.kar") : "";
        fs::remove(Path("song.kar"));
        if (k.songChanged) Edit();
        editor_ = k.lyrics ? "typed" : "";
        editorChanged_ = k.lyrics;
        saveEditorWorks_ = k.saveEditorWorks;
        chosen_.clear();
        EXPECT_EQ(session_.AskSaveWork(), k.goesOn) << k.name;
        EXPECT_EQ(prompts_.questions, k.asked) << k.name;
        EXPECT_EQ(fs::exists(Path("song.kar")), k.written) << k.name;
        if (k.written) {
            EXPECT_FALSE(session_.song.Changed()) << k.name;
        }
    }
}

TEST_F(SessionTest, SaveAsTakesTheChosenNameOnlyWhenItWasWritten) {
    Edit();
    chosen_ = Path("first");
    ASSERT_TRUE(session_.Save()) << "a song without a name is saved as";
    EXPECT_EQ(session_.song.MidiFile, Path("first.kar"));
    EXPECT_FALSE(session_.song.Changed());
    EXPECT_EQ(session_.settings.recentFiles.front(), Path("first.kar"));

    // A name in a folder that is not there writes nothing: the song keeps its name and changes.
    Edit("lo ");
    chosen_ = Path("missing/second.kar");
    EXPECT_FALSE(session_.SaveAs());
    EXPECT_EQ(session_.song.MidiFile, Path("first.kar"));
    EXPECT_TRUE(session_.song.Changed());
    chosen_ = Path("folder/");
    EXPECT_FALSE(session_.SaveAs()) << "a folder is no name";
    EXPECT_EQ(chooserShown_, 3);
    ASSERT_TRUE(session_.Save()) << "under its own name, without the chooser";
    EXPECT_EQ(chooserShown_, 3);
}

// Autosave on the program's clock: a copy a minute after the first change, none for a song
// without changes, and the copy goes once the song is saved.
TEST_F(SessionTest, AChangedSongIsCopiedAfterAMinuteAndTheCopyGoesWhenItIsSaved) {
    session_.recoveryFolder = (folder_ / "recovery").string();
    EXPECT_FALSE(session_.OfferRecovery()) << "an empty folder offers nothing";
    session_.song.MidiFile = Path("song.kar");
    clock_.now = 1000;
    session_.AutosaveTick();
    EXPECT_EQ(Copies(), 0u) << "nothing changed";
    Edit();
    session_.AutosaveTick();
    clock_.now += AutosaveSchedule::kIntervalMs - 1;
    session_.AutosaveTick();
    EXPECT_EQ(Copies(), 0u) << "not before a minute";
    clock_.now += 1;
    session_.AutosaveTick();
    EXPECT_EQ(Copies(), 1u);
    ASSERT_TRUE(session_.Save());
    EXPECT_EQ(Copies(), 0u) << "saved: nothing left to recover";
    // Lyrics typed into the editor are unsaved work too.
    editor_ = "typed";
    editorChanged_ = true;
    session_.AutosaveTick();
    clock_.now += AutosaveSchedule::kIntervalMs;
    session_.AutosaveTick();
    EXPECT_EQ(Copies(), 1u);
}

TEST_F(SessionTest, LoadReadsBesideTheSongSoThatACancelKeepsIt) {
    Edit("kept ");
    chosen_ = Path("song.kar");
    ASSERT_TRUE(session_.Save());
    session_.song.NewSong();
    EXPECT_EQ(session_.Load(Path("song.kar"), prompts_, [](double) { return false; }), LoadOutcome::Cancelled);
    EXPECT_EQ(session_.song.MidiFile, "") << "the song there was stays";
    EXPECT_EQ(session_.Load(Path("song.kar"), prompts_, {}), LoadOutcome::Loaded);
    EXPECT_EQ(session_.song.MidiFile, Path("song.kar"));
    EXPECT_FALSE(session_.song.Changed());
    { std::ofstream(Path("broken.kar")) << "not a song"; }
    EXPECT_EQ(session_.Load(Path("broken.kar"), prompts_, {}), LoadOutcome::Failed);
    EXPECT_EQ(session_.song.MidiFile, "") << "an unnamed song, so that Save never writes over the file";
}

// Nonstop play on the program's clock: the songs of the list in order from its selected line,
// a missing one passed over, the song delay counted down between them, or a stop before the
// next one; a song changed while it played is copied for recovery before the next is read.
TEST_F(SessionTest, NonstopPlayPlaysTheListInOrderWithTheSongDelayBetween) {
    auto writeSong = [this](const char* name, int32_t length) {
        Song song;
        song.InsertEvent(SONG_LIST, SONG_LIST, 0, 0x90, 60, 100, {}, 0);
        song.InsertEvent(SONG_LIST, song.FindInsertPosition(length, SONG_LIST), length, 0x80, 60, 0, {}, 0);
        song.MidiFile = Path(name);
        ASSERT_TRUE(WriteSongFile(song, prompts_));
    };
    writeSong("one.kar", 960);  // a second at 120 and 480 a beat
    writeSong("two.kar", 1920);
    session_.recoveryFolder = (folder_ / "recovery").string();
    session_.OfferRecovery();
    for (const bool stopBetween : {false, true}) {
        Playlist& list = session_.playlist;
        list.Clear();
        for (const char* name : {"one.kar", "gone.kar", "two.kar"}) list.Append(name, folder_.string() + "/");
        list.Select(-1);  // from the first song
        session_.settings.songDelay = 2;
        session_.settings.stopBetweenSongs = stopBetween;
        std::vector<std::string> heard;
        bool shown = true;
        session_.nonstopView.windowShown = [&shown] { return shown; };
        session_.nonstopView.showCountdown = [&](int n) { heard.push_back("countdown " + std::to_string(n)); };
        session_.nonstopView.songRead = [&] {
            heard.push_back(fs::path(session_.song.MidiFile).filename().string() + " at " + std::to_string(clock_.now));
        };
        // The first song is changed while it plays.
        clock_.onSleep = [this](uint32_t) {
            if (fs::path(session_.song.MidiFile).filename() == "one.kar" && !session_.song.Changed()) Edit();
        };
        clock_.now = 0;
        ASSERT_TRUE(session_.PlayNonstop()) << stopBetween;
        clock_.onSleep = nullptr;
        const std::vector<std::string> expected =
            stopBetween ? std::vector<std::string>{"one.kar at 0"}
                        : std::vector<std::string>{"one.kar at 0", "countdown 2", "countdown 1", "countdown 0", "two.kar at 3000"};
        EXPECT_EQ(heard, expected) << stopBetween;
        EXPECT_FALSE(session_.NonstopPlaying());
        EXPECT_EQ(list.playing, -1);
        if (stopBetween) {
            EXPECT_EQ(list.Selected(), 3) << "the next song waits for Play";
        } else {
            EXPECT_EQ(Copies(), 1u) << "the changed first song is kept for recovery";
        }
        session_.song.MarkSaved();
        prompts_.saveAnswers = {Prompts::SaveAnswer::Discard};
    }
}

}  // namespace
}  // namespace corvane
