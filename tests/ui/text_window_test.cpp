/*
 * Tests the lyrics-editor side of the main window: extracting lyrics and chords into the editor,
 * saving and opening text and LRC files, and asking before changed editor text is lost. SetUp
 * builds a short song in memory with two chords and four lyric events, picks the words display
 * mode and clears editorTextChanged, so each test starts from an unflagged editor. Questions,
 * messages and queued save answers go through prompts_. File dialogs are answered ahead of time
 * with ChooseInFileDialog, so menu entries run without a user. The song's event list, Changed and
 * the Undo caption show what each action did.
 */
#include <gtest/gtest.h>

#include <QApplication>
#include <QKeyEvent>
#include <filesystem>
#include <fstream>

#include "core/lyrics/chords.h"
#include "core/songstore/midi_file_writer.h"
#include "core/songstore/song.h"
#include "tests/support/modal.h"
#include "tests/support/smf_builder.h"
#include "tests/support/window_fixture.h"
#include "ui/files/frm_dialog.h"
#include "ui/karaoke/frm_sequencer.h"

namespace corvane {
namespace {

namespace fs = std::filesystem;

// The song is given the name song.kar without that file being written, so actions that need a song
// path have one.
class TextWindowTest : public test::WindowTest {
protected:
    void SetUp() override {
        WindowTest::SetUp();
        // "Hel" with chord C, "lo ", a line break, "world " with chord G.
        Song& song = app_.song;
        song.NewSong();
        song.MidiFile = Path("song.kar");
        int32_t last = SONG_LIST;
        // Each InsertEvent returns the new event's index, which becomes the anchor for the next
        // one, so the events keep the order listed. Chords are sequencer events built from a chord
        // symbol.
        for (const auto& [time, status, text] : std::vector<std::tuple<int32_t, int, std::string>>{
                 {0, kSequencerEvent, ChordDataFromSymbol("C")}, {0, kLyricEvent, "Hel"}, {96, kLyricEvent, "lo "},
                 {192, kLyricEvent, "\r"}, {288, kSequencerEvent, ChordDataFromSymbol("G")}, {288, kLyricEvent, "world "}}) {
            last = song.InsertEvent(SONG_LIST, last, time, status, 0, 0, text, 0);
        }
        seq()->SelectDisplayMode(kModeWords);
        // Building the song may have flagged the editor, so the flag is cleared before each test.
        window_->editorTextChanged = false;
    }
};

TEST_F(TextWindowTest, EditorChangesAreNoted) {
    window_->mnuFilNew_Click();
    EXPECT_FALSE(window_->editorTextChanged) << "a new song empties an empty editor: no change";
    QKeyEvent typed(QEvent::KeyPress, Qt::Key_X, Qt::NoModifier, "x");
    QApplication::sendEvent(txtLyrics(), &typed);
    EXPECT_EQ(txtLyrics()->toPlainText(), "x");
    EXPECT_TRUE(window_->editorTextChanged) << "typing";
    window_->editorTextChanged = false;
    Entry("mnuEditClearEditor")->trigger();
    EXPECT_TRUE(window_->editorTextChanged) << "clearing a text";
}

TEST_F(TextWindowTest, EditMenuCaptionsAndExtractByMode) {
    const struct {
        int mode;
        const char* remove;
        const char* extract;
        QString text;
    } cases[] = {
        {kModeWords, "Remove all lyrics", "Extract lyrics to editor", "Hel-lo \nworld "},
        {kModeLines, "Remove all lyrics", "Extract lyrics to editor", "Hel-lo \nworld "},
        {kModeChords, "Remove all chords", "Extract chords to editor", "C G "},
        {kModeChordsAndLyrics, "Remove all chords and lyrics", "Extract chords and lyrics to editor",
         "C      \nHel-lo \nG     \nworld "},
    };
    // A syllable that does not end in a space is joined to the next with a hyphen, and the "\r"
    // event becomes a line break. In chords-and-lyrics mode each chord line is padded to its lyric
    // line's width: "C      " has 7 characters like "Hel-lo ", and "G     " has 6 like "world ".
    for (const auto& k : cases) {
        seq()->SelectDisplayMode(k.mode);
        // Opens the in-place text editor on lblTimeFrom so the check below can see the menu close
        // it.
        seq()->TextEdit(lblTimeFrom());
        emit Menu("mnuEdit")->aboutToShow();
        EXPECT_FALSE(Text()->isVisible()) << "opening the menu closes the in-place editor";
        EXPECT_EQ(Entry("mnuEditRemove")->text(), k.remove);
        EXPECT_EQ(Entry("mnuEditExtract")->text(), k.extract);
        EXPECT_EQ(Entry("mnuEditUndo")->text(), "Undo");
        EXPECT_FALSE(Entry("mnuEditUndo")->isEnabled());

        // The editor is emptied each round because extraction adds to what it holds.
        txtLyrics()->clear();
        window_->editorTextChanged = false;
        Entry("mnuEditExtract")->trigger();
        EXPECT_EQ(txtLyrics()->toPlainText(), k.text) << k.mode;
        EXPECT_FALSE(window_->EditorTextNeedsSaving()) << "extracted text can be extracted again";
    }
    // Extraction adds to what the editor holds, joining a word that it ends with.
    seq()->SelectDisplayMode(kModeWords);
    txtLyrics()->setPlainText("Oh");
    window_->mnuEditExtract_Click();
    // "Oh" does not end in a space, so it is joined to "Hel" with a hyphen.
    EXPECT_EQ(txtLyrics()->toPlainText(), "Oh-Hel-lo \nworld ");
    EXPECT_FALSE(app_.song.Changed()) << "extracting changes no song";
}

TEST_F(TextWindowTest, SaveAndOpenTextFilesAskingBeforeTheEditorTextIsReplaced) {
    // Save textfile: ".txt" is added, the text written with CR LF line ends, the change noted as saved.
    txtLyrics()->setPlainText("a\nb");
    ASSERT_TRUE(window_->editorTextChanged) << "set by changing the text";
    // The file choice is queued before the menu entry runs. The name has no extension, so ".txt"
    // is added.
    ChooseInFileDialog(Path("lyrics"));
    Entry("mnuFilSaveText")->trigger();
    EXPECT_EQ(Read(Path("lyrics.txt")), "a\r\nb");
    EXPECT_EQ(window_->textFilePath, Path("lyrics.txt"));
    EXPECT_FALSE(window_->editorTextChanged);

    // An existing file is replaced only on OK.
    txtLyrics()->setPlainText("new");
    // The overwrite question is answered No, so the file keeps its earlier text and the editor
    // stays flagged.
    prompts_.answers = {false};
    ChooseInFileDialog(Path("lyrics.txt"));
    window_->mnuFilSaveText_Click();
    EXPECT_EQ(prompts_.questions.back(), "File " + Path("lyrics.txt") + " already exists, overwrite?");
    EXPECT_EQ(Read(Path("lyrics.txt")), "a\r\nb");
    EXPECT_TRUE(window_->editorTextChanged);

    // A character a text file cannot hold: said, and nothing written.
    txtLyrics()->setPlainText(QString::fromUtf8("\xC5\x91"));
    ChooseInFileDialog(Path("other.txt"));
    window_->mnuFilSaveText_Click();
    EXPECT_EQ(prompts_.messages.back(),
              "The text was not saved: a text file cannot hold the character \"\xC5\x91\" (U+0151).");
    EXPECT_FALSE(fs::exists(Path("other.txt")));

    // Open textfile with a changed text: Discard goes straight on to the file, which is unchanged text.
    prompts_.questions.clear();
    // Discard lets the open go on with no save dialog. The opened text gains a trailing newline in
    // the editor and CR LF line ends in the sequencer's copy.
    prompts_.saveAnswers = {Prompts::SaveAnswer::Discard};
    ChooseInFileDialog(Path("lyrics.txt"));
    Entry("mnuFilOpenText")->trigger();
    EXPECT_EQ(prompts_.questions, std::vector<std::string>{"The lyrics in the editor have been changed, save them?"});
    EXPECT_EQ(txtLyrics()->toPlainText(), "a\nb\n");
    EXPECT_EQ(seq()->EditorText(), u"a\r\nb\r\n");
    EXPECT_FALSE(window_->EditorTextNeedsSaving());

    // Save runs Save textfile before the file is opened.
    txtLyrics()->setPlainText("kept");
    prompts_.saveAnswers = {Prompts::SaveAnswer::Save};
    const std::string saved = Path("saved"), opened = Path("lyrics.txt");
    // With Save chosen, the Save As dialog comes first. Its callback queues lyrics.txt for the
    // open dialog that follows, then saves the editor text as saved.txt.
    test::WhenModal<frmDialog>([saved, opened](frmDialog* d) {
        EXPECT_EQ(d->windowTitle(), "Save As");
        ChooseInFileDialog(opened);
        d->txtFileName->setText(QString::fromStdString(saved));
        d->btnOK->click();
    });
    window_->mnuFilOpenText_Click();
    EXPECT_EQ(Read(Path("saved.txt")), "kept");
    EXPECT_EQ(txtLyrics()->toPlainText(), "a\nb\n");

    // A name that names no file: said, and the editor stays.
    prompts_.messages.clear();
    // The flag is cleared so no save question comes before the missing file is reported.
    window_->editorTextChanged = false;
    ChooseInFileDialog(Path("missing.txt"));
    window_->mnuFilOpenText_Click();
    EXPECT_EQ(prompts_.messages, std::vector<std::string>{Path("missing.txt") + " not found."});
    EXPECT_EQ(txtLyrics()->toPlainText(), "a\nb\n");
}

TEST_F(TextWindowTest, ChangedLyricsAreOfferedForSavingBeforeNewOpenOrExitLeavesThem) {
    // A one-track song with a single lyric meta event (type 0x05), opened by the Open cases.
    Write("other.kar", test::Smf(0, 96, {test::Track({test::Meta(0, 0x05, "Row "), test::EndOfTrack()})}));
    const QString typed = "my own words";
    struct Case {
        const char* action;
        Prompts::SaveAnswer answer;
        bool goesOn;  // the action went on, and the editor was emptied
    } const cases[] = {
        {"New", Prompts::SaveAnswer::Cancel, false}, {"New", Prompts::SaveAnswer::Discard, true},
        {"New", Prompts::SaveAnswer::Save, true},    {"Open", Prompts::SaveAnswer::Cancel, false},
        {"Open", Prompts::SaveAnswer::Discard, true}, {"Exit", Prompts::SaveAnswer::Cancel, false},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(std::string(k.action) + " " + std::to_string(static_cast<int>(k.answer)));
        // The file is removed each round so the existence check below sees only this case's save.
        fs::remove(Path("words.txt"));
        txtLyrics()->clear();
        // The text is sent as a key press rather than set, so the window marks its caption as it
        // would for typing.
        QKeyEvent typing(QEvent::KeyPress, Qt::Key_unknown, Qt::NoModifier, typed);
        QApplication::sendEvent(txtLyrics(), &typing);
        ASSERT_EQ(txtLyrics()->toPlainText(), typed);
        EXPECT_TRUE(window_->isWindowModified()) << "typed lyrics mark the caption";
        prompts_.questions.clear();
        prompts_.saveAnswers = {k.answer};
        // Save opens a file dialog, so its answer is queued; the name words gets ".txt" added.
        if (k.answer == Prompts::SaveAnswer::Save) ChooseInFileDialog(Path("words"));
        bool wentOn = false;
        if (std::string(k.action) == "New") {
            window_->mnuFilNew_Click();
            // New clears the song's file name, so an empty name shows that New went on.
            wentOn = app_.song.MidiFile.empty();
        } else if (std::string(k.action) == "Open") {
            wentOn = Load("other.kar");
        } else {
            // close() returns false when the Cancel answer keeps the window open.
            wentOn = window_->close();
        }
        EXPECT_EQ(prompts_.questions, std::vector<std::string>{"The lyrics in the editor have been changed, save them?"});
        EXPECT_EQ(wentOn, k.goesOn);
        EXPECT_EQ(txtLyrics()->toPlainText(), k.goesOn ? QString() : typed);
        EXPECT_EQ(fs::exists(Path("words.txt")), k.answer == Prompts::SaveAnswer::Save);
        if (k.answer == Prompts::SaveAnswer::Save) {
            EXPECT_EQ(Read(Path("words.txt")), typed.toStdString());
        }
        // Restores the file name that New clears or Open replaces, so each case starts from the
        // same song.
        app_.song.MidiFile = Path("song.kar");
    }

    // An empty or unchanged editor never asks: emptied, opened from a file, extracted, undone by Ctrl+Z.
    prompts_.questions.clear();
    Entry("mnuEditClearEditor")->trigger();
    window_->mnuFilNew_Click();
    ChooseInFileDialog(Path("lyrics-in.txt"));
    // Binary mode writes the bytes exactly; the file only needs to exist before
    // mnuFilOpenText_Click reads it.
    std::ofstream(Path("lyrics-in.txt"), std::ios::binary) << "caf\xC3\xA9";
    window_->mnuFilOpenText_Click();
    ASSERT_EQ(txtLyrics()->toPlainText(), QString::fromUtf8("caf\xC3\xA9\n"));
    window_->mnuFilNew_Click();
    // gtest streams the message only when the check fails, so front() is read only when a question
    // was asked.
    EXPECT_TRUE(prompts_.questions.empty()) << prompts_.questions.front();
    EXPECT_FALSE(window_->isWindowModified());
}

TEST_F(TextWindowTest, TextFilesAreOpenedInTheirOwnEncoding) {
    struct Case {
        const char* what;
        std::string bytes;
        QString shown;
        std::string songEncoding;  // afterwards
    } const cases[] = {
        {"UTF-8 on an ASCII song whose code page holds it", "caf\xC3\xA9 na\xC3\xAFve", QString::fromUtf8("caf\xC3\xA9 na\xC3\xAFve\n"),
         "Windows-1252"},
        {"a byte-order mark is no text", "\xEF\xBB\xBFHello", "Hello\n", "Windows-1252"},
        {"UTF-8 the song's code page lacks: the song takes UTF-8", "Xin ch\xC3\xA0o b\xE1\xBA\xA1n",
         QString::fromUtf8("Xin ch\xC3\xA0o b\xE1\xBA\xA1n\n"), "UTF-8"},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.what);
        // Reset every case because one case moves the song to UTF-8, and each case checks the
        // encoding it leaves.
        app_.song.textEncoding = "Windows-1252";
        // Binary mode keeps the listed bytes unchanged, with no line-end translation.
        std::ofstream(Path("in.txt"), std::ios::binary) << k.bytes;
        ChooseInFileDialog(Path("in.txt"));
        window_->mnuFilOpenText_Click();
        EXPECT_EQ(txtLyrics()->toPlainText(), k.shown);
        EXPECT_EQ(app_.song.textEncoding, k.songEncoding);
    }
    EXPECT_TRUE(prompts_.questions.empty()) << "text opened from a file is no change";
}

TEST_F(TextWindowTest, RemoveTakesAnUndoSnapshotAndMarksTheSongChanged) {
    // In chords mode Remove drops chord events only, so the four lyric events (Hel, lo, the line
    // break and world) stay.
    seq()->SelectDisplayMode(kModeChords);
    Entry("mnuEditRemove")->trigger();
    int lyrics = 0, chords = 0;
    for (int32_t i = app_.song[SONG_LIST].next; i != 0; i = app_.song[i].next) {
        lyrics += app_.song[i].status == kLyricEvent;
        chords += IsChordEvent(app_.song[i]);
    }
    EXPECT_EQ(lyrics, 4);
    EXPECT_EQ(chords, 0);
    EXPECT_EQ(app_.song.undoCaption, "Undo remove");
    EXPECT_TRUE(app_.song.Changed());
    EXPECT_EQ(app_.page.labelsUsed, 0) << "the page is laid out again";

    // Opening the Edit menu refreshes the Undo caption and enables the entry now that a step
    // exists.
    window_->mnuEdit_Click();
    EXPECT_EQ(Entry("mnuEditUndo")->text(), "Undo remove");
    EXPECT_TRUE(Entry("mnuEditUndo")->isEnabled());
}

TEST_F(TextWindowTest, TextTypeAndLinefeedCheckMarks) {
    // Reads the text-type pair and the line-feed pair of marks, in that order.
    auto checked = [this] {
        return std::vector<bool>{Entry("mnuTextType5")->isChecked(), Entry("mnuTexttype1")->isChecked(),
                                 Entry("mnuLinefeed13")->isChecked(), Entry("mnuLinefeedSlash")->isChecked()};
    };
    EXPECT_EQ(checked(), (std::vector<bool>{true, false, true, false}));
    Entry("mnuTexttype1")->trigger();
    Entry("mnuLinefeedSlash")->trigger();
    EXPECT_EQ(checked(), (std::vector<bool>{false, true, false, true}));
    // Choosing type 1 rewrites the song's lyric events as text events, and the slash linefeed
    // entry stores 2 in the settings.
    EXPECT_EQ(app_.song.lyricEventType, kTextEvent);
    EXPECT_EQ(app_.settings.linefeedType, 2);
    int text = 0;
    // All four of SetUp's lyric events, the line break included, must now be text events.
    for (int32_t i = app_.song[SONG_LIST].next; i != 0; i = app_.song[i].next) text += app_.song[i].status == kTextEvent;
    EXPECT_EQ(text, 4) << "every lyric event recoded";

    Entry("mnuTexttype1")->trigger();
    EXPECT_EQ(checked(), (std::vector<bool>{false, true, false, true})) << "choosing it again keeps the mark";
    Entry("mnuTextType5")->trigger();
    Entry("mnuLinefeed13")->trigger();
    EXPECT_EQ(checked(), (std::vector<bool>{true, false, true, false}));
    EXPECT_EQ(app_.song.lyricEventType, kLyricEvent);
}

TEST_F(TextWindowTest, TextEncodingMenuShowsAndChangesHowTheLyricsRead) {
    // A song whose lyrics are UTF-8: "Hölle".
    Song& song = app_.song;
    // Replaces SetUp's events with two lyrics whose bytes are UTF-8, then lets SettleTextEncoding
    // choose an encoding from them.
    song.ClearList(SONG_LIST);
    int32_t last = SONG_LIST;
    for (const char* text : {"H\xC3\xB6l", "le"}) last = song.InsertEvent(SONG_LIST, last, 0, kLyricEvent, 0, 0, text, 0);
    song.SettleTextEncoding();
    auto checked = [this] {
        // Emitting aboutToShow lets the menu set its marks before they are read. Auto and the
        // encoding it settled on are both checked.
        emit Menu("mnuTextEncoding")->aboutToShow();
        QStringList names;
        for (QAction* action : Menu("mnuTextEncoding")->actions()) {
            if (action->isChecked()) names << action->text();
        }
        return names.join(",");
    };
    auto extracted = [this] {
        txtLyrics()->clear();
        window_->mnuEditExtract_Click();
        return txtLyrics()->toPlainText();
    };
    EXPECT_EQ(checked(), "Auto,UTF-8");
    EXPECT_EQ(extracted(), QString::fromUtf8("H\xC3\xB6l-le"));

    const struct {
        const char* entry;
        const char* checked;
        const char* extracted;
    } cases[] = {
        {"mnuTextEncoding_Windows-1252", "Windows-1252", "H\xC3\x83\xC2\xB6l-le"},
        {"mnuTextEncoding_KOI8-R", "KOI8-R", "H\xD1\x86\xE2\x95\xA4l-le"},
        {"mnuTextEncoding_Auto", "Auto,UTF-8", "H\xC3\xB6l-le"},
    };
    for (const auto& k : cases) {
        // Each entry changes only how the stored bytes are read: the same bytes give different
        // text, and Auto brings back UTF-8.
        Entry(k.entry)->trigger();
        EXPECT_EQ(checked(), k.checked) << k.entry;
        EXPECT_EQ(extracted(), QString::fromUtf8(k.extracted)) << k.entry;
        EXPECT_FALSE(song.Changed()) << "reading the bytes another way changes no song";
    }
    EXPECT_EQ(Entry("mnuTextEncoding")->text(), "Text encoding");
}

TEST_F(TextWindowTest, ImportLrcTapsItsTextOntoTheSongAtItsTimes) {
    Song& song = app_.song;
    song.ClearList(SONG_LIST);
    song.header().division = 96;  // 0.5 s a beat at 120
    song.InsertEvent(SONG_LIST, SONG_LIST, 0, 0x90, 60, 100, {}, 0);
    // The note-off at 960 ticks, 10 beats or 5 s, marks where the song ends for the import.
    song.InsertEvent(SONG_LIST, song.FindInsertPosition(960, SONG_LIST), 960, 0x80, 60, 0, {}, 0);
    song.MarkSaved();
    {
        // Times map at 96 ticks per half second: 0.50 s is 96, 1.00 s is 192, 1.50 s is 288, and
        // the second line at 2.00 s is 384, where a "\r" line break comes before its text.
        std::ofstream(Path("song.lrc"), std::ios::binary) << "[00:00.50]<00:00.50>Sa<00:01.00>ku<00:01.50>ra\n[00:02.00]\xE6\xA1\x9C\n";
        // Holds only a tag line and no timed lyric.
        std::ofstream(Path("untimed.lrc"), std::ios::binary) << "[ti:Only a title]\n";
    }
    ChooseInFileDialog(Path("untimed.lrc"));
    Entry("mnuFilImportLrc")->trigger();
    EXPECT_EQ(prompts_.messages, std::vector<std::string>{Path("untimed.lrc") + " has no timed lyrics."});
    EXPECT_FALSE(song.Changed());

    // Typed lyrics are offered for saving before the LRC's text takes their place.
    txtLyrics()->setPlainText("typed");
    prompts_.saveAnswers = {Prompts::SaveAnswer::Discard};
    ChooseInFileDialog(Path("song.lrc"));
    Entry("mnuFilImportLrc")->trigger();
    EXPECT_EQ(prompts_.questions, std::vector<std::string>{"The lyrics in the editor have been changed, save them?"});
    EXPECT_EQ(txtLyrics()->toPlainText(), QString::fromUtf8("Sa-ku-ra\n\xE6\xA1\x9C\n"));
    std::string lyrics;
    for (int32_t i = song[SONG_LIST].next; i != 0; i = song[i].next) {
        // Each lyric becomes time:text|, so the expected string shows both the times and the space
        // added at each line's end.
        if (song[i].status == kLyricEvent) lyrics += std::to_string(song[i].time) + ":" + song[i].text.str() + "|";
    }
    // The song held no text that showed its encoding, so the new lyrics are stored as UTF-8.
    EXPECT_EQ(lyrics, "96:Sa|192:ku|288:ra |384:\r|384:\xE6\xA1\x9C |");
    EXPECT_EQ(song.textEncoding, "UTF-8");
    EXPECT_TRUE(song.Changed());
    EXPECT_EQ(Entry("mnuEditUndo")->text(), "Undo LRC import");
    EXPECT_GT(app_.page.labelsUsed, 0) << "the page shows the new lyrics";

    // An LRC that goes on after the song's end says what was left out.
    {
        std::ofstream(Path("long.lrc"), std::ios::binary) << "[00:01.00]in\n[00:30.00]out\n";
    }
    prompts_.messages.clear();
    window_->editorTextChanged = false;
    ChooseInFileDialog(Path("long.lrc"));
    // 30 s is past the song's 5 s, so that last syllable is reported as left out.
    Entry("mnuFilImportLrc")->trigger();
    EXPECT_EQ(prompts_.messages,
              std::vector<std::string>{"The song ends before the LRC file does: the last syllable (at 00:30.00) was not put in."});
}

// A long import shows its progress; Cancel leaves the song, its Undo entry and the editor as
// they were.
TEST_F(TextWindowTest, ACancelledLrcImportLeavesEverythingAsItWas) {
    Song& song = app_.song;
    song.ClearList(SONG_LIST);
    song.header().division = 96;  // 0.5 s a beat at 120
    song.InsertEvent(SONG_LIST, SONG_LIST, 0, 0x90, 60, 100, {}, 0);
    // The note-off at 96000 ticks (1000 beats, 500 s at the stated rate) puts the song's end well
    // after the LRC's lines.
    song.InsertEvent(SONG_LIST, song.FindInsertPosition(96000, SONG_LIST), 96000, 0x80, 60, 0, {}, 0);
    song.MarkSaved();
    // The written file's bytes are a snapshot to compare after Cancel.
    const std::vector<uint8_t> before = BuildSongFile(song);
    {
        std::ofstream lrc(Path("many.lrc"), std::ios::binary);
        for (int line = 0; line < 2000; ++line) lrc << "[00:" << line / 100 << line / 10 % 10 << "." << line % 10 << "0]la\n";
    }
    txtLyrics()->setPlainText("typed");
    window_->editorTextChanged = false;
    // With no delay, the progress shows at once and the helper can cancel it.
    window_->progressDelayMs = 0;
    int shown = -1;
    // Arranged before the trigger: the helper presses Cancel once the progress shows and records
    // that in shown.
    test::CancelProgressWhenShown(window_.get(), shown);
    ChooseInFileDialog(Path("many.lrc"));
    Entry("mnuFilImportLrc")->trigger();
    EXPECT_GE(shown, 0) << "the progress was shown";
    EXPECT_EQ(BuildSongFile(song), before);
    EXPECT_EQ(Entry("mnuEditUndo")->text(), "Undo");
    EXPECT_EQ(Entry("mnuEditRedo")->text(), "Redo") << "nothing half-done to bring back";
    EXPECT_FALSE(song.Changed()) << "nothing to save either";
    EXPECT_FALSE(window_->isWindowModified());
    EXPECT_EQ(txtLyrics()->toPlainText(), "typed");
    EXPECT_TRUE(prompts_.messages.empty());

    // With no room to keep the import's undo step, what was put in before Cancel stays, and the
    // user is told; nothing else is taken back.
    song.undoHistory().SetLimit(300);
    shown = -1;
    test::CancelProgressWhenShown(window_.get(), shown);
    ChooseInFileDialog(Path("many.lrc"));
    Entry("mnuFilImportLrc")->trigger();
    ASSERT_GE(shown, 0);
    EXPECT_NE(BuildSongFile(song), before);
    EXPECT_EQ(prompts_.messages, std::vector<std::string>{"The import was stopped. The lyrics put in before it stopped "
                                                          "stay in the song: the change was too large to undo."});
    EXPECT_EQ(Entry("mnuEditUndo")->text(), "Undo unavailable: the change was too large to keep");
    EXPECT_TRUE(song.Changed());
}

}  // namespace
}  // namespace corvane
