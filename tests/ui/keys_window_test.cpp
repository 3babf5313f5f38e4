/*
 * Sends keystrokes to the main window and checks which named menu actions they run, how Space,
 * Ctrl and Alt behave around the lyrics editor and playback, and what the save question does.
 * OpenWindow rebuilds the window around a freshly written eight-note song and hooks each named
 * QAction, so each trigger appends its object name to ran_. Tests compare ran_ with the entries
 * they expect. Checks during playback run inside clock_.onSleep, which runs while the player waits
 * for the next note, so keys can be sent mid-song. Answers to the save question are queued in
 * prompts_ before the action that asks it.
 */
#include <gtest/gtest.h>

#include <QApplication>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QTest>
#include <functional>

#include "core/common/prompts.h"
#include "core/songstore/song.h"
#include "tests/support/modal.h"
#include "tests/support/smf_builder.h"
#include "tests/support/window_fixture.h"
#include "ui/editing/frm_bars.h"
#include "ui/files/frm_dialog.h"
#include "ui/files/frm_load.h"
#include "ui/karaoke/frm_sequencer.h"
#include "ui/main/help_window.h"

namespace corvane {
namespace {

using Answer = Prompts::SaveAnswer;

const char kSaveQuestion[] = "File has been changed, save it?";

// Eight notes of half a second each (96 ticks a beat at 120).
test::Bytes Melody() {
    using namespace test;  // NOLINT
    Bytes track;
    for (uint8_t n = 0; n < 8; ++n) {
        // Each pass adds a note-on at delta 0 and its note-off 96 ticks later, raising the pitch
        // from 60 to 67, so no two notes overlap.
        track = track + Ev(0, {0x90, static_cast<uint8_t>(60 + n), 90}) + Ev(96, {0x80, static_cast<uint8_t>(60 + n), 0});
    }
    return Smf(0, 96, {Track({track, EndOfTrack()})});
}

class KeysWindowTest : public test::WindowTest {
protected:
    // Files written by Write go into Folder(), so pointing programFolder there keeps the window
    // inside the test's own directory.
    void BeforeWindow() override { app_.settings.programFolder = Folder(); }
    void SetUp() override {
        WindowTest::SetUp();
        OpenWindow();
    }

    // A main window with melody.kar (as first written) loaded, active, the keyboard on the Play button.
    void OpenWindow() {
        const test::Bytes melody = Melody();
        // Both files hold the same melody. The save-question test tells a write apart only by
        // comparing melody.kar's bytes before and after.
        for (const char* name : {"melody.kar", "other.kar"}) Write(name, melody);
        // Marked saved before the old window is dropped, so tearing it down asks no save question
        // about the previous case's changes.
        app_.song.MarkSaved();
        window_.reset();
        run_.Open();
        window_->BuildMidiOutMenu();
        ASSERT_TRUE(Load("melody.kar"));
        window_->activateWindow();
        // Key clicks go to QApplication::focusWidget(), which needs the window to be active. Play
        // gets the focus so that keys start outside the editor.
        ASSERT_TRUE(QTest::qWaitForWindowActive(window_.get()));
        btnPlay()->setFocus();
        // Cleared before hooking, then filled only through the connections below. Actions without
        // an object name are not recorded.
        ran_.clear();
        for (QAction* action : window_->findChildren<QAction*>()) {
            if (action->objectName().isEmpty()) continue;
            QObject::connect(action, &QAction::triggered, window_.get(),
                             [this, action] { ran_.push_back(action->objectName().toStdString()); });
        }
    }
    // A change to the song that a save writes: another tempo.
    void ChangeSong() {
        // The step records the change as an edit, so the song counts as changed and a save writes
        // tempo 90 where the file has another.
        EditStep step(app_.song, "tempo");
        app_.song.header().tempoBpm = 90;
    }

    std::vector<std::string> ran_;  // the named actions triggered, in order
};

// Each key runs its menu entry, as a click on the entry would.
TEST_F(KeysWindowTest, EachShortcutRunsItsMenuEntry) {
    struct Case {
        const char* name;
        int key;
        Qt::KeyboardModifiers modifiers;
        std::function<void(mdiMain&)> before;  // makes the entry do something
        std::function<void()> answerDialog;     // closes the dialog the entry opens
        std::vector<std::string> ran;
        std::function<bool(const mdiMain&)> done;  // what the entry did, when it shows
    };
    // Some entries are also checked by their effect, since ran_ shows only that the entry
    // triggered.
    const auto helpShown = [](const mdiMain& w) { return w.help() != nullptr && w.help()->isVisible(); };
    const auto closed = [](const mdiMain& w) { return !w.isVisible(); };
    int waits = 0;  // the player's waits for the next note
    clock_.onSleep = [&waits](uint32_t) { ++waits; };
    // Space counts as having played when the player waited for at least one note.
    const auto played = [&waits](const mdiMain&) { return waits > 0; };
    // Undo and redo are prepared by one mnuEditGM_Click step, and redo also by undoing it. In the
    // lyrics editor, Ctrl+Z undoes the editor's own typing and runs no entry. With nothing typed
    // it falls through to the song's Undo or Redo. In the playlist view Ctrl+Q runs that view's
    // own exit entry.
    const Case cases[] = {
        {"Ctrl+N", Qt::Key_N, Qt::ControlModifier, nullptr, nullptr, {"mnuFilNew"}, nullptr},
        {"Ctrl+O", Qt::Key_O, Qt::ControlModifier, nullptr,
         [] { test::WhenModal<frmLoad>([](frmLoad* d) { d->reject(); }); }, {"mnuFilOpen"}, nullptr},
        {"Ctrl+S", Qt::Key_S, Qt::ControlModifier, nullptr, nullptr, {"mnuFilSave"}, nullptr},
        {"Ctrl+Shift+S", Qt::Key_S, Qt::ControlModifier | Qt::ShiftModifier, nullptr,
         [] { test::WhenModal<frmDialog>([](frmDialog* d) { d->btnCancel->click(); }); }, {"mnuFilSaveAs"}, nullptr},
        {"Ctrl+Z", Qt::Key_Z, Qt::ControlModifier, [](mdiMain& w) { w.mnuEditGM_Click(); }, nullptr, {"mnuEditUndo"}, nullptr},
        {"Ctrl+Shift+Z", Qt::Key_Z, Qt::ControlModifier | Qt::ShiftModifier,
         [](mdiMain& w) {
             w.mnuEditGM_Click();
             w.mnuEditUndo_Click();
         },
         nullptr, {"mnuEditRedo"}, nullptr},
        {"Ctrl+Z in the lyrics editor: its own typing undone", Qt::Key_Z, Qt::ControlModifier,
         [](mdiMain& w) {
             w.mnuEditGM_Click();
             auto* editor = test::Named<QPlainTextEdit>(w, "txtLyrics");
             editor->setFocus();
             editor->insertPlainText("typed");
         },
         nullptr, {}, nullptr},
        {"Ctrl+Z in the lyrics editor with no typing to undo: the song's", Qt::Key_Z, Qt::ControlModifier,
         [](mdiMain& w) {
             w.mnuEditGM_Click();
             test::Named<QPlainTextEdit>(w, "txtLyrics")->setFocus();
         },
         nullptr, {"mnuEditUndo"}, nullptr},
        {"Ctrl+Shift+Z in the lyrics editor with no typing to redo: the song's", Qt::Key_Z,
         Qt::ControlModifier | Qt::ShiftModifier,
         [](mdiMain& w) {
             w.mnuEditGM_Click();
             w.mnuEditUndo_Click();
             test::Named<QPlainTextEdit>(w, "txtLyrics")->setFocus();
         },
         nullptr, {"mnuEditRedo"}, nullptr},
        {"F1", Qt::Key_F1, Qt::NoModifier, nullptr, nullptr, {"mnuHelpContents"}, helpShown},
        {"Ctrl+Q", Qt::Key_Q, Qt::ControlModifier, nullptr, nullptr, {"mnuFilExit"}, closed},
        {"Ctrl+Q in the playlist view", Qt::Key_Q, Qt::ControlModifier,
         [](mdiMain& w) { w.mnuWindowPLaylist_Click(); }, nullptr, {"mnuFilePlaylistExit"}, closed},
        {"Space", Qt::Key_Space, Qt::NoModifier, nullptr, nullptr, {"keyPlay"}, played},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A fresh window for each case, because some entries close it or replace the song.
        OpenWindow();
        if (c.before) c.before(*window_);
        ASSERT_TRUE(QTest::qWaitForWindowActive(window_.get()));
        ran_.clear();
        waits = 0;
        // Armed before the key, because the entry opens its dialog modally while the key press is
        // still being handled.
        if (c.answerDialog) c.answerDialog();
        QTest::keyClick(QApplication::focusWidget(), static_cast<Qt::Key>(c.key), c.modifiers);
        EXPECT_EQ(ran_, c.ran);
        if (c.done) {
            EXPECT_TRUE(c.done(*window_));
        }
    }
}

// Space plays (and stops) only when the lyrics editor lacks the keyboard; in the editor it is a space.
TEST_F(KeysWindowTest, SpacePlaysAndStopsOnlyWhenTheEditorLacksTheFocus) {
    struct Case {
        const char* name;
        bool editorFocus;
        QString editorText;  // after the key
        bool played;
    };
    // The caret sits between a and b. In the editor, Space types "a b"; from the Play button it
    // plays and the text stays "ab".
    const Case cases[] = {
        {"Play button", false, "ab", true},
        {"editor", true, "a b", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        OpenWindow();
        txtLyrics()->setPlainText("ab");
        QTextCursor caret = txtLyrics()->textCursor();
        caret.setPosition(1);
        txtLyrics()->setTextCursor(caret);
        if (c.editorFocus) txtLyrics()->setFocus();
        bool played = false, stoppedBySpace = false;
        // After one second of playing, this checks that playback moved the keyboard to the editor.
        // It then sends Space from the Play button, which must stop the song. If that fails, a
        // click stops it, so the run still ends.
        clock_.onSleep = [&](uint32_t now) {
            played = true;
            if (now < 1000 || !app_.player.IsPlaying()) return;
            // While playing the editor takes the keyboard; away from it, Space stops.
            EXPECT_EQ(QApplication::focusWidget(), txtLyrics());
            btnPlay()->setFocus();
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Space);
            stoppedBySpace = !app_.player.IsPlaying();
            if (!stoppedBySpace) btnPlay()->click();
        };
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Space);
        clock_.onSleep = nullptr;
        EXPECT_EQ(played, c.played);
        EXPECT_EQ(stoppedBySpace, c.played);
        EXPECT_EQ(btnPlay()->text(), "Play");
        EXPECT_EQ(txtLyrics()->toPlainText(), c.editorText);
    }
}

// While a song plays Ctrl taps, and Ctrl with a menu's letter neither taps twice nor runs the entry.
TEST_F(KeysWindowTest, CtrlStaysTheTapKeyWhilePlaying) {
    txtLyrics()->setPlainText("one two");
    QTextCursor caret = txtLyrics()->textCursor();
    caret.setPosition(0);
    txtLyrics()->setTextCursor(caret);
    bool pressed = false;
    clock_.onSleep = [&](uint32_t now) {
        // Ctrl+N is sent once, at the first wait from 100 ms on. The flag keeps later waits from
        // sending it again.
        if (!pressed && now >= 100) {
            pressed = true;
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_N, Qt::ControlModifier);
        }
        // A click on Play at one second ends playback, so btnPlay()->click() below returns.
        if (now >= 1000 && app_.player.IsPlaying()) btnPlay()->click();
    };
    btnPlay()->click();
    clock_.onSleep = nullptr;
    // No entry ran, so New did not replace the song, although Ctrl+N is its shortcut.
    EXPECT_TRUE(ran_.empty());
    EXPECT_EQ(app_.song.MidiFile, Path("melody.kar")) << "the song is not replaced by a new one";
    std::vector<std::string> lyrics;
    // Walks the song's linked records from the list head up to index 0 and collects the lyric
    // texts. A single "one " means the key press tapped once.
    for (int32_t i = app_.song[SONG_LIST].next; i != 0; i = app_.song[i].next) {
        if (app_.song[i].status == kLyricEvent) lyrics.push_back(app_.song[i].text.str());
    }
    EXPECT_EQ(lyrics, std::vector<std::string>{"one "});
    EXPECT_EQ(txtLyrics()->toPlainText(), "one two");
}

// Alt and the underlined letter open the menu without typing the letter into the editor.
TEST_F(KeysWindowTest, AltAndALetterOpenTheMenus) {
    const QStringList titles = [this] {
        QStringList all;
        for (QAction* a : window_->menuBar()->actions()) all << a->text();
        return all;
    }();
    // The bar holds two File menus. The main one or the playlist one answers Alt+F, depending on
    // the view shown.
    EXPECT_EQ(titles, (QStringList{"&File", "&File", "&Window", "&Settings", "&Edit", "&View", "&Mixer", "&Help"}));
    struct Case {
        const char* name;
        bool playlistView;
        Qt::Key letter;
        const char* menu;
    };
    const Case cases[] = {
        {"File", false, Qt::Key_F, "mnuFilE"},
        {"playlist File", true, Qt::Key_F, "mnuFilePlaylist"},
        {"Window", false, Qt::Key_W, "mnuWindow"},
        {"Settings", false, Qt::Key_S, "mnuSettings"},
        {"Edit", false, Qt::Key_E, "mnuEdit"},
        {"View", false, Qt::Key_V, "mnuView"},
        {"Help", false, Qt::Key_H, "mnuHelp"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        OpenWindow();
        if (c.playlistView) window_->mnuWindowPLaylist_Click();
        // Outside the playlist view the editor gets the focus, so a typed letter would show in its
        // text. The empty text below proves Alt swallowed it.
        if (!c.playlistView) txtLyrics()->setFocus();
        QTest::keyClick(QApplication::focusWidget(), c.letter, Qt::AltModifier);
        QMenu* menu = Menu(c.menu);
        EXPECT_EQ(QApplication::activePopupWidget(), menu);
        EXPECT_TRUE(menu->isVisible());
        menu->hide();
        EXPECT_TRUE(txtLyrics()->toPlainText().isEmpty());
    }
}

TEST_F(KeysWindowTest, EscapeClosesTheHelpWindow) {
    window_->ShowHelpTopic("Getting_started.html");
    HelpWindow* help = window_->help();
    ASSERT_NE(help, nullptr);
    ASSERT_TRUE(QTest::qWaitForWindowActive(help));
    QTest::keyClick(help, Qt::Key_Escape);
    EXPECT_FALSE(help->isVisible());
}

// New, Open and closing the window with a changed song: Cancel calls the action off and keeps
// the song, Discard goes on without writing, Save writes the song and goes on.
TEST_F(KeysWindowTest, TheSaveQuestionSavesDiscardsOrCallsOff) {
    // Each action asks the save question first. The case's answer decides whether it goes on and
    // whether melody.kar is written.
    enum class Action { New, Open, Close };
    struct Case {
        const char* name;
        Action action;
        Answer answer;
        bool wentOn;
        bool written;
    };
    const Case cases[] = {
        {"New, Cancel", Action::New, Answer::Cancel, false, false},
        {"New, Discard", Action::New, Answer::Discard, true, false},
        {"New, Save", Action::New, Answer::Save, true, true},
        {"Open, Cancel", Action::Open, Answer::Cancel, false, false},
        {"Open, Discard", Action::Open, Answer::Discard, true, false},
        {"Open, Save", Action::Open, Answer::Save, true, true},
        {"Close, Cancel", Action::Close, Answer::Cancel, false, false},
        {"Close, Discard", Action::Close, Answer::Discard, true, false},
        {"Close, Save", Action::Close, Answer::Save, true, true},
    };
    const std::string melody = Path("melody.kar");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        OpenWindow();
        const std::string before = Read(Path("melody.kar"));
        ChangeSong();
        prompts_.questions.clear();
        prompts_.saveAnswers = {c.answer};
        switch (c.action) {
            case Action::New: window_->mnuFilNew_Click(); break;
            // Load and close report whether they went on. A Cancel must make them return false.
            case Action::Open: EXPECT_EQ(Load("other.kar"), c.wentOn); break;
            case Action::Close: EXPECT_EQ(window_->close(), c.wentOn); break;
        }
        ASSERT_FALSE(prompts_.questions.empty());
        EXPECT_EQ(prompts_.questions.front(), kSaveQuestion);
        // The file's bytes change only when Save was answered, because ChangeSong gave the song
        // another tempo.
        EXPECT_EQ(Read(Path("melody.kar")) != before, c.written);
        if (!c.wentOn) {
            EXPECT_TRUE(window_->isVisible());
            EXPECT_EQ(app_.song.MidiFile, melody);
            // A call-off keeps the changed song in memory, tempo included, and still marked as
            // changed.
            EXPECT_EQ(app_.song.header().tempoBpm, 90);
            EXPECT_TRUE(app_.song.Changed());
            continue;
        }
        switch (c.action) {
            case Action::New: EXPECT_EQ(app_.song.MidiFile, ""); break;
            case Action::Open: EXPECT_EQ(app_.song.MidiFile, Path("other.kar")); break;
            case Action::Close: EXPECT_FALSE(window_->isVisible()); break;
        }
    }
}

}  // namespace
}  // namespace corvane
