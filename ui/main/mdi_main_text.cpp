// The main window's lyric text commands: Extract and Remove on the Edit menu, the text files of
// the File menu and the two text settings.
#include <QMenu>
#include <QPlainTextEdit>
#include <QTextDocument>
#include <algorithm>
#include <filesystem>
#include <string>
#include <system_error>

#include "core/common/file_helpers.h"
#include "core/common/file_reading.h"
#include "core/common/prompts.h"
#include "core/common/safe_file.h"
#include "core/common/text_encoding.h"
#include "core/editing/extract.h"
#include "core/editing/lrc.h"
#include "core/lyrics/display_mode.h"
#include "core/lyrics/text_file.h"
#include "core/songstore/song.h"
#include "ui/files/frm_dialog.h"
#include "ui/main/app_parts.h"
#include "ui/main/mdi_main.h"

namespace corvane {

namespace {

// The program's file chooser for a lyric text file: 1 open, 2 save. Empty when cancelled.
std::string ChooseTextFile(QWidget* window, Prompts& prompts, int action) {
    frmDialog chooser(window);
    chooser.showMessage = [&prompts](const std::string& text) { prompts.Message(text, Prompts::Icon::Exclamation); };
    chooser.FileName.clear();
    chooser.InitDir.clear();
    chooser.Filter = "All Files (*.*)|Text Files (*.txt)";
    chooser.FilterIndex = "2";
    chooser.Action = action;
    chooser.exec();
    return chooser.FileName.toStdString();
}

}  // namespace

void mdiMain::SetUpLyricText() {
    connect(mnuEdit, &QMenu::aboutToShow, this, [this] { mnuEdit_Click(); });
    // Typing, extracting, clearing and opening all change the text; emptying an empty editor
    // (as every song load does) does not.
    connect(sequencer_->Editor(), &QPlainTextEdit::textChanged, this, [this, wasEmpty = true]() mutable {
        const bool empty = sequencer_->Editor()->document()->isEmpty();
        if (!(empty && wasEmpty)) editorTextChanged = true;
        wasEmpty = empty;
        ShowChanged();
    });
    for (QAction* entry : {mnuTextType5, mnuTexttype1, mnuLinefeed13, mnuLinefeedSlash}) entry->setCheckable(true);
    ShowTextSettings();
}

void mdiMain::ShowTextSettings() {
    mnuTextType5->setChecked(song_.lyricEventType == kLyricEvent);
    mnuTexttype1->setChecked(song_.lyricEventType == kTextEvent);
    mnuLinefeed13->setChecked(settings_.linefeedType == 1);
    mnuLinefeedSlash->setChecked(settings_.linefeedType == 2);
}

void mdiMain::mnuEdit_Click() {
    sequencer_->FinishText();
    ShowUndoEntry();
    switch (page_.displayMode) {
        case kModeChords:
            mnuEditRemove->setText("Remove all chords");
            mnuEditExtract->setText("Extract chords to editor");
            break;
        case kModeChordsAndLyrics:
            mnuEditRemove->setText("Remove all chords and lyrics");
            mnuEditExtract->setText("Extract chords and lyrics to editor");
            break;
        default:
            mnuEditRemove->setText("Remove all lyrics");
            mnuEditExtract->setText("Extract lyrics to editor");
            break;
    }
}

void mdiMain::mnuEditExtract_Click() {
    // What is extracted can be extracted again from the song: only lyrics typed before it make
    // the editor's text worth saving.
    const bool typedBefore = EditorTextNeedsSaving();
    switch (page_.displayMode) {
        case kModeChords:
            sequencer_->ExtractChords();
            break;
        case kModeChordsAndLyrics:
            sequencer_->ExtractChordsAndLyrics();
            break;
        default:
            sequencer_->ExtractLyrics();
            break;
    }
    editorTextChanged = typedBefore;
    ShowChanged();
}

void mdiMain::mnuEditRemove_Click() {
    if (IsPlaying()) StopPlaying();
    RemoveLyricsAndChords(song_, page_.displayMode);
    sequencer_->LayoutLyricsPage();
}

bool mdiMain::EditorTextNeedsSaving() const {
    return editorTextChanged && !sequencer_->Editor()->toPlainText().trimmed().isEmpty();
}

bool mdiMain::OfferToSaveEditorText() { return app_.OfferToSaveEditorText(); }

void mdiMain::mnuFilOpenText_Click() {
    if (!OfferToSaveEditorText()) return;
    textFilePath = ChooseTextFile(this, prompts_, 1);
    if (TrimSpaces(textFilePath).empty()) return;
    if (FindFile(textFilePath).empty()) {
        prompts_.Message(textFilePath + " not found.", Prompts::Icon::None);
        return;
    }
    ReadTextFile();
}

bool mdiMain::ReadTextFile() {
    std::u16string text;
    std::string fileEncoding, error;
    // The file is read in its own encoding unless the song's text or the user's choice shows the
    // song's; the editor keeps its text unless the whole file was read.
    const bool songEncodingKnown = song_.TextEncodingChosen() || !SongTextIsAscii(song_);
    if (!ReadLyricsTextFile(textFilePath, song_.textEncoding, songEncodingKnown, text, fileEncoding, error)) {
        prompts_.Message(error, Prompts::Icon::Exclamation);
        return false;
    }
    // A song whose text shows no encoding takes the file's, so that its lyrics can be tapped in.
    if (!song_.TextEncodingChosen() && AdoptEncodingFor(song_, text, fileEncoding)) ShowTextEncoding();
    sequencer_->SetEditorText(text);
    // The text is the file's: nothing to save until it is changed.
    editorTextChanged = false;
    ShowChanged();
    return true;
}

bool mdiMain::mnuFilSaveText_Click() {
    const std::string name = TrimSpaces(ChooseTextFile(this, prompts_, 2));
    // A folder without a file name in it is no name to save under.
    if (name.empty() || name.back() == '/') return false;
    textFilePath = WithExtension(name, ".txt");
    return SaveEditorText();
}

bool mdiMain::SaveEditorText() {
    const std::string path = TrimSpaces(textFilePath);
    std::error_code ec;
    if (std::filesystem::exists(std::filesystem::symlink_status(path, ec)) &&
        !prompts_.OkCancel("File " + path + " already exists, overwrite?")) {
        return false;
    }
    std::string error;
    if (!WriteLyricsTextFile(path, song_.textEncoding, sequencer_->EditorText(), error)) {
        prompts_.Message(error, Prompts::Icon::Exclamation);
        return false;
    }
    editorTextChanged = false;
    // With the song unchanged, the recovery copy holds nothing unsaved any more.
    if (!song_.Changed()) app_.RemoveRecovery();
    ShowChanged();
    return true;
}

void mdiMain::mnuTextType5_Click() {
    ChangeLyricEventType(song_, kLyricEvent);
    ShowTextSettings();
}

void mdiMain::mnuTexttype1_Click() {
    ChangeLyricEventType(song_, kTextEvent);
    ShowTextSettings();
}

void mdiMain::mnuLinefeed13_Click() {
    settings_.linefeedType = 1;
    ShowTextSettings();
}

void mdiMain::mnuLinefeedSlash_Click() {
    settings_.linefeedType = 2;
    ShowTextSettings();
}

void mdiMain::mnuFilExportLrc_Click() {
    const std::string path = ChooseSongFolderFile(true, "LRC files (*.lrc)", ".lrc");
    if (path.empty()) return;
    const bool words = prompts_.YesNo("Add the time of every word (enhanced LRC)?");
    const std::string lrc = LrcOfSong(song_, words);
    std::string error;
    if (!ReplaceFileContents(path, lrc.data(), lrc.size(), error)) prompts_.Message(error, Prompts::Icon::Exclamation);
}

void mdiMain::mnuFilImportLrc_Click() {
    const std::string path = ChooseSongFolderFile(false, "LRC files (*.lrc)", ".lrc");
    if (path.empty()) return;
    constexpr uint64_t kMaxLrcBytes = 16 * 1024 * 1024;
    std::string bytes, error;
    if (!ReadRegularFile(path, kMaxLrcBytes, bytes, error)) {
        prompts_.Message(error, Prompts::Icon::Exclamation);
        return;
    }
    // The tap key takes whole lines in Lines mode and syllables otherwise; so does the import.
    const bool words = page_.displayMode != kModeLines;
    const LrcTiming timing = ReadLrcTiming(bytes, words);
    if (timing.pressesMs.empty()) {
        prompts_.Message(path + " has no timed lyrics.", Prompts::Icon::Exclamation);
        return;
    }
    if (IsPlaying()) StopPlaying();
    // The LRC's text takes the editor's place: typed lyrics are offered for saving first.
    if (!OfferToSaveEditorText()) return;
    const std::string encodingBefore = song_.textEncoding;
    if (!song_.TextEncodingChosen() && AdoptEncodingFor(song_, timing.editorText)) ShowTextEncoding();
    const std::u16string textBefore = sequencer_->EditorText();
    const bool changedBefore = editorTextChanged;
    sequencer_->SetEditorText(timing.editorText);
    // The imported text is in the song now, as tapped lyrics are.
    editorTextChanged = false;
    TapRun run;
    bool finished = false;
    const uint64_t stepsBefore = song_.undoHistory().StepsKept();
    {
        // One step for the whole import: one Undo takes every tapped syllable back.
        EditStep step(song_, "LRC import");
        finished = ImportLrcShowingProgress(timing, words, run);
    }
    const bool inserted = run.inserted > 0;
    if (!finished && (!inserted || song_.undoHistory().StepsKept() != stepsBefore)) {
        // Cancel leaves the song, its encoding and the editor as they were.
        if (inserted) song_.TakeBackLastStep();
        song_.textEncoding = encodingBefore;
        ShowTextEncoding();
        sequencer_->SetEditorText(textBefore);
        editorTextChanged = changedBefore;
        ShowUndoEntry();
        ShowChanged();
        return;
    }
    if (!finished) {
        // The part put in was too large to keep an undo step of: it stays, and the user is told.
        ShowUndoEntry();
        ShowChanged();
        sequencer_->LayoutLyricsPage();
        prompts_.Message("The import was stopped. The lyrics put in before it stopped stay in the song: the change "
                         "was too large to undo.",
                         Prompts::Icon::Exclamation);
        return;
    }
    const std::string refused = run.refused.empty() ? std::string() : DescribeCharacter(run.refused.front().unencodable);
    ShowUndoEntry();
    ShowChanged();
    sequencer_->LayoutLyricsPage();
    if (!refused.empty()) {
        prompts_.Message("Some lyrics were not put into the song: its text cannot hold the character " + refused + ".",
                         Prompts::Icon::Exclamation);
    }
    if (run.pressed < timing.pressesMs.size()) prompts_.Message(LrcPastEndMessage(timing, run.pressed, words), Prompts::Icon::Exclamation);
}

std::string mdiMain::ChooseSongFolderFile(bool save, const char* filter, const char* extension) {
    frmDialog chooser(this);
    chooser.showMessage = [this](const std::string& text) { prompts_.Message(text, Prompts::Icon::Exclamation); };
    chooser.FileName.clear();
    chooser.InitDir = QString::fromStdString(settings_.MidiDir);
    chooser.Filter = QString("All Files (*.*)|") + filter;
    chooser.FilterIndex = "2";
    chooser.Action = save ? 2 : 1;
    chooser.exec();
    std::string path = TrimSpaces(chooser.FileName.toStdString());
    // A folder without a file name in it is no file.
    if (path.empty() || path.back() == '/') return {};
    if (!save) return path;
    path = WithExtension(path, extension);
    std::error_code ec;
    if (std::filesystem::exists(std::filesystem::symlink_status(path, ec)) &&
        !prompts_.OkCancel("File " + path + " already exists, overwrite?")) {
        return {};
    }
    return path;
}

}  // namespace corvane
