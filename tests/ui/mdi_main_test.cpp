/*
 * Drives the main window as a user would: songs are opened through the File loader and saved
 * through the Save As chooser, and the menus, minimum layout and help window are checked. Before
 * the window is built, the fixture writes a generated karaoke song, an upper-case copy of it and a
 * text file into the test folder, and points the MIDI folder there. Each modal dialog is answered
 * by a WhenModal handler registered before the menu call that opens it. Questions and messages go
 * to prompts_, whose preset answers stand for the user's replies. The title carries Qt's "[*]"
 * placeholder, so isWindowModified follows the song's unsaved state.
 */
#include "ui/main/mdi_main.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QKeyEvent>
#include <QMenuBar>
#include <filesystem>
#include <fstream>

#include "core/playback/midi_out.h"
#include "core/playback/mixer.h"
#include "core/songstore/song.h"
#include "tests/support/modal.h"
#include "tests/support/smf_builder.h"
#include "tests/support/window_fixture.h"
#include "ui/common/twips.h"
#include "ui/files/frm_dialog.h"
#include "ui/files/frm_load.h"
#include "ui/karaoke/frm_sequencer.h"
#include "ui/main/help_window.h"

namespace corvane {
namespace {

namespace fs = std::filesystem;
using test::Bytes;

Bytes Chord(uint32_t delta, uint8_t root, uint8_t type) {
    // A sequencer-specific meta event (type 0x7F) whose bytes are fixed except the caller's root
    // and type. The song below holds two, which Chords mode shows as C and G7.
    return test::Meta(delta, 0x7F, Bytes{0x43, 0x7B, 0x01, root, type, 0x7F, 0x7F});
}

// A short karaoke song: lyrics with a line break, chords, and a melody.
Bytes KaraokeSong() {
    using namespace test;  // NOLINT
    // Format 1 with 96 ticks a quarter and three tracks. The tempo track holds 500000 microseconds
    // a quarter as three bytes. The words track spaces syllables 48 ticks apart, with a chord
    // before each line and "\r" ending the first. The melody track has two notes.
    return Smf(1, 96,
               {Track({Meta(0, 0x03, "Twinkle"), Meta(0, 0x51, Be(500000, 3)), EndOfTrack()}),
                Track({Meta(0, 0x03, "Words"), Meta(0, 0x05, "@TTwinkle"), Chord(0, 0x31, 0x00), Meta(0, 0x05, "Twin"),
                       Meta(48, 0x05, "kle "), Meta(48, 0x05, "twin"), Meta(48, 0x05, "kle\r"), Chord(48, 0x35, 0x13),
                       Meta(0, 0x05, "lit"), Meta(48, 0x05, "tle "), Meta(48, 0x05, "star"), EndOfTrack()}),
                Track({Meta(0, 0x03, "Melody"), Ev(0, {0x90, 60, 90}), Ev(96, {0x80, 60, 0}), Ev(0, {0x90, 67, 90}),
                       Ev(96, {0x80, 67, 0}), EndOfTrack()})});
}

class MainWindowTest : public test::WindowTest {
protected:
    void BeforeWindow() override {
        // Created before the window so the loader and settings find them; notes.txt is there to
        // show that the loader lists only songs.
        fs::create_directories(folder_ / "program");
        Write("song.kar", KaraokeSong());
        Write("LOUD.MID", KaraokeSong());
        std::ofstream(folder_ / "notes.txt") << "not a song";
        settings_.MidiDir = Folder();
        // Folder paths end with a slash here, as MidiDir does in the tests below.
        settings_.programFolder = Path("program") + "/";
    }
    void SetUp() override {
        WindowTest::SetUp();
        song_.NewSong();
        seq()->SelectDisplayMode(kModeWords);
        // Lets queued events settle before a test begins.
        QApplication::processEvents();
    }

    // Opens the File loader and double-clicks a file in it.
    void LoadThroughFileLoader(const QString& name) {
        // A failed ASSERT leaves only the handler. The item is made current before the
        // double-click, as a user's first click would make it.
        test::WhenModal<frmLoad>([name](frmLoad* loader) {
            const auto items = loader->File1->findItems(name, Qt::MatchExactly);
            ASSERT_EQ(items.size(), 1);
            loader->File1->setCurrentItem(items[0]);
            emit loader->File1->itemDoubleClicked(items[0]);
        });
        window_->mnuFilOpen_Click();
    }

    std::vector<std::string> Captions(FontRole role) const {
        std::vector<std::string> out;
        // Captions of every label with the given role, in label order.
        for (int32_t n = 1; n <= page_.labelsUsed; ++n) {
            if (page_.lblWord[n].role == role) out.push_back(page_.lblWord[n].caption);
        }
        return out;
    }

    // References into app_, so the tests see and change the live song, page and settings.
    Song& song_ = app_.song;
    Page& page_ = app_.page;
    Settings& settings_ = app_.settings;
};

TEST_F(MainWindowTest, OpensASongThroughTheFileLoaderAndShowsItInEveryMode) {
    QStringList listed;
    test::WhenModal<frmLoad>([&listed](frmLoad* loader) {
        for (int i = 0; i < loader->File1->count(); ++i) listed << loader->File1->item(i)->text();
        EXPECT_EQ(loader->windowTitle(), "File loader");
        emit loader->File1->itemDoubleClicked(loader->File1->findItems("song.kar", Qt::MatchExactly)[0]);
    });
    window_->mnuFilOpen_Click();

    // The upper-case .MID file is listed and notes.txt is not.
    EXPECT_EQ(listed, (QStringList{"LOUD.MID", "song.kar"})) << "only songs are listed";
    EXPECT_EQ(window_->windowTitle(), "Corvane - song.kar[*]");
    EXPECT_EQ(song_.MidiFile, Path("song.kar"));
    EXPECT_EQ(settings_.MidiDir, Folder());
    EXPECT_FALSE(window_->loader()->isVisible());
    EXPECT_TRUE(prompts_.messages.empty());

    // The ten-space label stands where the "\r" after the fourth syllable was; that syllable,
    // "kle", has no trailing space.
    const std::vector<std::string> words = {"Twin", "kle ", "twin", "kle", "          ", "lit", "tle ", "star"};
    EXPECT_EQ(Captions(FontRole::Lyrics), words);
    test::Named<QRadioButton>(*window_, "OptLines")->click();
    EXPECT_EQ(Captions(FontRole::Lyrics), words);
    test::Named<QRadioButton>(*window_, "OptChords")->click();
    // Chords mode shows only the chord captions, and under the Lyrics role.
    EXPECT_EQ(Captions(FontRole::Lyrics), (std::vector<std::string>{"C ", "G7 "}));
    test::Named<QRadioButton>(*window_, "OptChordsAndLyrics")->click();
    EXPECT_EQ(page_.displayMode, kModeChordsAndLyrics);
    // With chords shown, syllables with no trailing space get a hyphen, even "kle" before the line
    // break; "star", the last syllable, does not.
    EXPECT_EQ(Captions(FontRole::Lyrics),
              (std::vector<std::string>{"Twin-", "kle ", "twin-", "kle-", "          ", "lit-", "tle ", "star"}));
    // In this mode chord captions end in two spaces.
    EXPECT_EQ(Captions(FontRole::Chords), (std::vector<std::string>{"C  ", "G7  "}));

    // The page widget finds the label under the mouse for its tooltip.
    LyricsPageWidget* lyrics = Lyrics();
    // Hit-testing the centre of label 3's rectangle gives back label 3.
    EXPECT_EQ(lyrics->LabelAt(lyrics->LabelRect(3).center()), 3);
    EXPECT_EQ(LabelTooltip(song_, page_, 1), "1. Twin");
}

TEST_F(MainWindowTest, AFileThatCouldNotBeReadLeavesAnUnnamedSongThatSaveDoesNotWriteOver) {
    std::ofstream(folder_ / "broken.kar") << "not a song";
    // The file is not a song, so loading it leaves one message, no file name and a title without a
    // name.
    LoadThroughFileLoader("broken.kar");
    ASSERT_EQ(prompts_.messages.size(), 1u) << "the reader says why";
    EXPECT_EQ(song_.MidiFile, "");
    EXPECT_EQ(window_->windowTitle(), "Corvane[*]");

    bool askedForAName = false;
    test::WhenModal<frmDialog>([&askedForAName](frmDialog* d) {
        askedForAName = true;
        d->btnCancel->click();
    });
    // With no file name, Save opens Save As; Cancel makes Save return false and leaves broken.kar
    // as it was.
    EXPECT_FALSE(window_->mnuFilSave_Click());
    EXPECT_TRUE(askedForAName) << "Save goes to Save As";
    EXPECT_EQ(Read(Path("broken.kar")), "not a song");
    EXPECT_TRUE(prompts_.questions.empty()) << "no question to overwrite anything";
}

TEST_F(MainWindowTest, AtItsSmallestTheWindowCutsOffNoControl) {
    // Asks for 1x1 pixels; the window must clamp to its minimum size, given in twips and converted
    // to pixels.
    window_->resize(1, 1);
    QApplication::processEvents();
    EXPECT_GE(window_->width(), ToPixels(window_.get(), mdiMain::kMinimumWidth));
    EXPECT_GE(window_->height(), ToPixels(window_.get(), mdiMain::kMinimumHeight));
    QWidget* strip = EditorWindow();
    // Every visible direct child of the editor strip must lie wholly inside the sequencer's
    // rectangle, moved into the strip's coordinates.
    for (QWidget* control : strip->findChildren<QWidget*>(Qt::FindDirectChildrenOnly)) {
        if (!control->isVisible()) continue;
        const QRect shown = control->geometry().intersected(seq()->rect().translated(-strip->pos()));
        EXPECT_EQ(shown, control->geometry()) << control->objectName().toStdString();
    }
    // At least 1900 twips wide.
    EXPECT_GE(txtLyrics()->width(), ToPixels(window_.get(), 1900)) << "the lyrics editor stays usable";
}

TEST_F(MainWindowTest, TheFileLoaderComesBackInItsFolderAfterAFileIsGone) {
    LoadThroughFileLoader("song.kar");
    // The file last loaded is removed, leaving LOUD.MID as the only song the loader can list.
    fs::remove(folder_ / "song.kar");
    test::WhenModal<frmLoad>([](frmLoad* loader) {
        EXPECT_EQ(loader->File1->count(), 1);
        EXPECT_EQ(loader->File1->currentRow(), 0) << "the last file is selected when the old place is gone";
        loader->btnExit->click();
    });
    window_->mnuFilOpen_Click();
    // Exit loads nothing, so the song loaded earlier stays.
    EXPECT_EQ(window_->windowTitle(), "Corvane - song.kar[*]") << "Exit loads nothing";
}

TEST_F(MainWindowTest, SaveAsAppendsKarToANameWithoutADot) {
    LoadThroughFileLoader("song.kar");
    // MarkUnsaved gives Save As a change to write.
    song_.MarkUnsaved();
    QStringList types;
    test::WhenModal<frmDialog>([&types](frmDialog* chooser) {
        EXPECT_EQ(chooser->windowTitle(), "Save As");
        for (int i = 0; i < chooser->comboFileType->count(); ++i) types << chooser->comboFileType->itemText(i);
        // The chooser opens on the second type, the Karaoke and MIDI filter.
        EXPECT_EQ(chooser->comboFileType->currentIndex(), 1);
        // The spaces are trimmed and, with no dot in the name, .kar is added, so " tune " becomes
        // tune.kar.
        chooser->txtFileName->setText(" tune ");
        chooser->btnOK->click();
    });
    EXPECT_TRUE(window_->mnuFilSaveAs_Click());
    EXPECT_EQ(types, (QStringList{"All Files (*.*)", "Karaoke and MIDI files (*.kar;*.mid)"}));
    EXPECT_EQ(song_.MidiFile, Path("tune.kar"));
    EXPECT_TRUE(fs::exists(folder_ / "tune.kar"));
    EXPECT_FALSE(song_.Changed());
    EXPECT_EQ(window_->windowTitle(), "Corvane - tune.kar[*]") << "the caption names the file now edited";
    EXPECT_FALSE(window_->isWindowModified());
    EXPECT_TRUE(prompts_.questions.empty());
}

// Keys go where the focus is, as a user's do.
void TypeInto(QWidget* window, const QString& text) {
    for (const QChar c : text) {
        // Each character is sent as its own key press, with Key_unknown and the character as text,
        // to whichever widget has the focus.
        QKeyEvent press(QEvent::KeyPress, Qt::Key_unknown, Qt::NoModifier, QString(c));
        QApplication::sendEvent(window->focusWidget(), &press);
    }
}
void PressEnter(QWidget* window) {
    QKeyEvent press(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier);
    QApplication::sendEvent(window->focusWidget(), &press);
}

TEST_F(MainWindowTest, SaveAsTakesATypedNameWithEnterAndTheCaptionFollowsTheFile) {
    // A folder whose name has a dot: the typed name still gets ".kar".
    LoadThroughFileLoader("song.kar");
    // The loaded file's folder differs from MidiDir, which is pointed at a folder with a dot in
    // its name before Save As opens.
    fs::create_directories(folder_ / "j.smith");
    std::ofstream(folder_ / "j.smith" / "old.kar") << "x";
    settings_.MidiDir = Path("j.smith") + "/";
    EXPECT_FALSE(window_->isWindowModified());
    // mnuEditType0 serves as an edit that marks the song changed.
    Entry("mnuEditType0")->trigger();
    QApplication::processEvents();
    EXPECT_TRUE(window_->isWindowModified()) << "an edit marks the caption";

    bool refusedStaysOpen = false;
    test::WhenModal<frmDialog>([&](frmDialog* chooser) {
        EXPECT_EQ(chooser->focusWidget(), chooser->txtFileName) << "the name box has the focus";
        // The first Enter comes with an empty name; the chooser refuses it with a message and
        // stays open.
        PressEnter(chooser);
        refusedStaysOpen = chooser->isVisible();
        TypeInto(chooser, "mysong");
        PressEnter(chooser);
    });
    EXPECT_TRUE(window_->mnuFilSaveAs_Click());
    EXPECT_TRUE(refusedStaysOpen) << "an empty name is no file";
    EXPECT_EQ(prompts_.messages, std::vector<std::string>{"Type a file name, or choose a file in the list."});
    EXPECT_TRUE(fs::exists(folder_ / "j.smith" / "mysong.kar"));
    EXPECT_EQ(song_.MidiFile, (folder_ / "j.smith" / "mysong.kar").string());
    EXPECT_EQ(window_->windowTitle(), "Corvane - mysong.kar[*]");
    EXPECT_FALSE(window_->isWindowModified());

    // A save called off at the overwrite question keeps the name and the mark.
    Entry("mnuEditType0")->trigger();
    QApplication::processEvents();
    // False answers no to the overwrite question.
    prompts_.answers = {false};
    test::WhenModal<frmDialog>([](frmDialog* chooser) {
        TypeInto(chooser, "song.kar");
        PressEnter(chooser);
    });
    // Set after the handler is registered but before the chooser opens, so the chooser opens in
    // the main folder, where song.kar exists.
    settings_.MidiDir = Folder();
    EXPECT_FALSE(window_->mnuFilSaveAs_Click());
    EXPECT_EQ(prompts_.questions, std::vector<std::string>{"File " + Path("song.kar") + " already exists, overwrite?"});
    EXPECT_EQ(song_.MidiFile, (folder_ / "j.smith" / "mysong.kar").string());
    EXPECT_EQ(window_->windowTitle(), "Corvane - mysong.kar[*]");
    // Refusing the overwrite keeps the earlier name and the unsaved mark.
    EXPECT_TRUE(window_->isWindowModified());
}

TEST_F(MainWindowTest, SaveAsWithoutANameSavesNothing) {
    song_.MarkUnsaved();
    test::WhenModal<frmDialog>([](frmDialog* chooser) {
        // A blank name is refused, so OK alone does not close the chooser; Cancel does.
        chooser->txtFileName->setText("  ");
        chooser->btnOK->click();
        chooser->btnCancel->click();
    });
    EXPECT_FALSE(window_->mnuFilSaveAs_Click());
    EXPECT_TRUE(song_.Changed());
    // A trimmed blank name with .kar added would be ".kar"; no such file may appear.
    EXPECT_FALSE(fs::exists(folder_ / ".kar"));
    EXPECT_EQ(song_.MidiFile, "");
}

TEST_F(MainWindowTest, SavingOverAFileAnsweredCancelWritesNothingAndKeepsTheChange) {
    LoadThroughFileLoader("song.kar");
    const std::string before = Read(Path("song.kar"));
    {
        // The edit is made inside an EditStep named "tempo"; the song must count as changed
        // afterwards.
        EditStep step(song_, "tempo");
        song_.header().tempoBpm = 90;
    }
    prompts_.answers = {false};
    // Saving to the song's own file still asks before writing over it. False leaves the file's
    // bytes unchanged and the song still marked.
    EXPECT_FALSE(window_->mnuFilSave_Click());
    EXPECT_EQ(prompts_.questions,
              std::vector<std::string>{"File " + Path("song.kar") + " already exists, overwrite?"});
    EXPECT_EQ(Read(Path("song.kar")), before);
    EXPECT_TRUE(song_.Changed());

    prompts_.answers = {true};
    EXPECT_TRUE(window_->mnuFilSave_Click());
    EXPECT_NE(Read(Path("song.kar")), before);
    EXPECT_FALSE(song_.Changed());
}

TEST_F(MainWindowTest, NewAsksToSaveAndACancelledSaveAsKeepsTheSong) {
    song_.currentTrack = 1;
    {
        EditStep step(song_, "edit");
        // Inserts a lyric right after the SONG_LIST head, so the song is changed and no longer
        // empty.
        song_.InsertEvent(SONG_LIST, SONG_LIST, 0, kLyricEvent, 0, 0, "mine ", 0);
    }

    // Save on an unnamed song opens Save As; cancelling it makes New keep the song.
    prompts_.saveAnswers = {Prompts::SaveAnswer::Save};  // the song has no name, so Save As asks for one
    test::WhenModal<frmDialog>([](frmDialog* chooser) { chooser->btnCancel->click(); });
    window_->mnuFilNew_Click();
    EXPECT_EQ(prompts_.questions, std::vector<std::string>{"File has been changed, save it?"});
    EXPECT_NE(song_[SONG_LIST].next, 0) << "the song is not discarded";
    EXPECT_TRUE(song_.Changed());

    // Discard lets New empty the event list and clear the changed state.
    prompts_.saveAnswers = {Prompts::SaveAnswer::Discard};
    window_->mnuFilNew_Click();
    EXPECT_EQ(song_[SONG_LIST].next, 0);
    EXPECT_FALSE(song_.Changed());
    EXPECT_EQ(window_->windowTitle(), "Corvane[*]");
}

TEST_F(MainWindowTest, AnEditUndoneLeavesNothingToSave) {
    LoadThroughFileLoader("song.kar");
    auto trigger = [this](const char* name) { Entry(name)->trigger(); };
    // Undo back to the loaded state clears the mark and Redo sets it again, so New afterwards has
    // nothing to ask about.
    trigger("mnuEditType0");
    EXPECT_TRUE(window_->isWindowModified());
    trigger("mnuEditUndo");
    EXPECT_FALSE(window_->isWindowModified()) << "the song is the file again";
    trigger("mnuEditRedo");
    EXPECT_TRUE(window_->isWindowModified());
    trigger("mnuEditUndo");
    EXPECT_FALSE(window_->isWindowModified());

    window_->mnuFilNew_Click();
    EXPECT_TRUE(prompts_.questions.empty()) << "New asks nothing";
    EXPECT_EQ(song_.MidiFile, "");
    EXPECT_EQ(window_->windowTitle(), "Corvane[*]");
    EXPECT_FALSE(window_->isWindowModified());
}

TEST_F(MainWindowTest, ClosingWithUnsavedChangesCanBeCalledOff) {
    song_.MarkUnsaved();
    prompts_.saveAnswers = {Prompts::SaveAnswer::Save};
    test::WhenModal<frmDialog>([](frmDialog* chooser) { chooser->btnCancel->click(); });
    // close() returns false when the close is refused, and the window stays shown.
    EXPECT_FALSE(window_->close());
    EXPECT_TRUE(window_->isVisible());
}

TEST_F(MainWindowTest, PlaylistWindowSwapsTheMenus) {
    auto visibleTitles = [this] {
        // Titles of the visible top-level menus, in menu-bar order.
        QStringList titles;
        for (QAction* a : window_->menuBar()->actions()) {
            if (a->isVisible()) titles << a->text();
        }
        return titles;
    };
    EXPECT_EQ(visibleTitles(), (QStringList{"&File", "&Window", "&Settings", "&Edit", "&View", "&Mixer", "&Help"}));
    // The Edit menu is hidden and the File menu swaps for the playlist's own, also titled "&File".
    // The editor is hidden and the playlist frame shown; mnuWindowEditor_Click puts all of it
    // back.
    window_->mnuWindowPLaylist_Click();
    EXPECT_EQ(visibleTitles(), (QStringList{"&File", "&Window", "&Settings", "&View", "&Mixer", "&Help"}));
    EXPECT_TRUE(Menu("mnuFilePlaylist")->menuAction()->isVisible());
    EXPECT_FALSE(Menu("mnuFilE")->menuAction()->isVisible());
    EXPECT_FALSE(EditorWindow()->isVisible());
    EXPECT_TRUE(test::Named<QFrame>(*window_, "PlaylistWindow")->isVisible());
    window_->mnuWindowEditor_Click();
    EXPECT_EQ(visibleTitles(), (QStringList{"&File", "&Window", "&Settings", "&Edit", "&View", "&Mixer", "&Help"}));
    EXPECT_TRUE(EditorWindow()->isVisible());
}

TEST_F(MainWindowTest, MenuCaptions) {
    struct Case {
        const char* name;
        const char* caption;
        bool enabled;
    } const cases[] = {
        {"mnuFilNew", "New", true},
        {"mnuFilOpen", "Open Midi/Karaoke file...", true},
        {"mnuFilSave", "Save MIDI/Karaoke file", true},
        {"mnuFilSaveAs", "Save MIDI/Karaoke file as...", true},
        {"mnuFilExit", "Exit", true},
        {"mnuFilOpenText", "Open textfile...", true},
        {"mnuLinefeed13", "Cariage return (ascii 13)", true},
        {"mnuTextType5", "Lyrics (meta event type 5)", true},
        {"mnuEditUndo", "Undo", false},
        {"mnuEditRedo", "Redo", false},
        {"mnuEditClearEditor", "Clear editor", true},
        {"mnuHelpAbout", "About Corvane...", true},
        {"mnuWordAddChord", "Attach chord", true},
    };
    // Each entry is looked up by object name and its caption compared exactly as written. Undo and
    // Redo start disabled, since nothing has been done yet.
    for (const Case& k : cases) {
        auto* action = Entry(k.name);
        ASSERT_NE(action, nullptr) << k.name;
        EXPECT_EQ(action->text(), k.caption) << k.name;
        EXPECT_EQ(action->isEnabled(), k.enabled) << k.name;
    }
}

TEST_F(MainWindowTest, HelpTopicsOpenInTheHelpWindow) {
    // Contents opens the help window on its start page; Uninstall then changes the source of the
    // same window, with no message.
    Entry("mnuHelpContents")->trigger();
    ASSERT_NE(window_->help(), nullptr);
    EXPECT_TRUE(window_->help()->isVisible());
    EXPECT_EQ(window_->help()->source().fileName(), "Getting_started.html");
    EXPECT_TRUE(window_->help()->toPlainText().contains("File loader"));
    Entry("mnuHelpUninstall")->trigger();
    EXPECT_EQ(window_->help()->source().fileName(), "Uninstall_information.html");
    EXPECT_TRUE(prompts_.messages.empty());
}

}  // namespace
}  // namespace corvane
