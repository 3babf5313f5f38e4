// The main window's autosave and recovery: a copy of the changed song every minute in the
// recovery folder, removed when the changes are saved or given up, and offered at the next start.
#include <QTimer>
#include <string>

#include "core/common/file_helpers.h"
#include "core/common/prompts.h"
#include "core/config/recovery.h"
#include "core/playback/clock.h"
#include "core/songstore/song.h"
#include "ui/karaoke/frm_sequencer.h"
#include "ui/main/app_parts.h"
#include "ui/main/mdi_main.h"

namespace corvane {

void mdiMain::SetUpAutosave() {
    // A cheap look every second; the program's clock decides when a copy is due.
    autosaveTimer = new QTimer(this);
    autosaveTimer->setObjectName("autosaveTimer");
    autosaveTimer->setInterval(1000);
    connect(autosaveTimer, &QTimer::timeout, this, [this] { AutosaveTick(); });
    autosaveTimer->start();
}

void mdiMain::AutosaveTick() {
    // The caption's mark follows changes made anywhere, whatever made them.
    ShowChanged();
    if (!recoveryReady_ || recoveryFolder.empty()) return;
    if (!autosave_.Due(app_.clock.Now(), song_.Changed() || EditorTextNeedsSaving())) return;
    // Taps made while the song plays are kept too; only a big song, whose writing could hold up
    // a note, waits for the song to stop.
    if (IsPlaying() && song_.HighestIndex() > recordsCopiedWhilePlaying) return;
    WriteRecovery();
}

bool mdiMain::WriteRecovery() {
    autosave_.Written(app_.clock.Now());
    const bool editorChanged = EditorTextNeedsSaving();
    if (!recoveryReady_ || recoveryFolder.empty() || !(song_.Changed() || editorChanged)) return false;
    // The editor's unsaved lyrics are copied with the song they were typed for.
    const std::string editorText =
        editorChanged ? QString::fromStdU16String(sequencer_->EditorText()).toStdString() : std::string();
    std::string error;
    if (!WriteRecoveryCopy(recoveryLocks_, recoveryFolder, song_, recoveryWritten_, error, editorText)) {
        if (!autosaveFailureShown_) {
            prompts_.Message("The unsaved changes could not be copied for recovery. " + error,
                             Prompts::Icon::Exclamation);
        }
        autosaveFailureShown_ = true;
        return false;
    }
    autosaveFailureShown_ = false;
    // A song that took another name leaves no copy under its old one.
    if (recoveryHeld_ && recoveryFor_ != song_.MidiFile) RemoveRecoveryCopy(recoveryLocks_, recoveryFolder, recoveryFor_);
    recoveryHeld_ = true;
    recoveryFor_ = song_.MidiFile;
    return true;
}

void mdiMain::RemoveRecovery() {
    if (!recoveryReady_ || recoveryFolder.empty()) return;
    // Only the copy of changes being saved or given up: a copy that nonstop play left from an
    // earlier visit to this song stays for the next start.
    if (song_.Changed() || editorTextChanged) RemoveRecoveryCopy(recoveryLocks_, recoveryFolder, song_.MidiFile);
    if (recoveryHeld_) RemoveRecoveryCopy(recoveryLocks_, recoveryFolder, recoveryFor_);
    recoveryHeld_ = false;
    recoveryWritten_ = 0;
    autosave_.Reset();
}

void mdiMain::KeepRecoveryBeforeNextSong() {
    if (!song_.Changed() && !EditorTextNeedsSaving()) return;
    WriteRecovery();
    // The copy now belongs to a song that is no longer open: nothing done to the next song
    // removes it, and it is offered at the next start.
    recoveryHeld_ = false;
    recoveryWritten_ = 0;
    autosave_.Reset();
}

void mdiMain::OfferRecovery() {
    std::string refused;
    if (!recoveryFolder.empty() && !RecoveryFolderIsOwn(recoveryFolder, refused)) {
        // Someone else's folder is neither read nor written: autosave is off, and the user told.
        prompts_.Message(refused, Prompts::Icon::Exclamation);
        recoveryFolder.clear();
    }
    if (recoveryFolder.empty()) {
        recoveryReady_ = true;
        return;
    }
    bool recovered = false;
    bool cancelled = false;
    bool songRead = false;
    for (const RecoveryEntry& entry : ScanRecoveryFolder(recoveryLocks_, recoveryFolder)) {
        std::string problem = entry.problem;
        if (!entry.damaged) {
            // One song is open at a time; the copies of other songs wait for the next start, as
            // does a copy older than its song's file until that song is next opened and left.
            if (recovered || cancelled || !RecoveryIsNewer(entry)) {
                recoveryLocks_.Release(entry.copyPath);
                continue;
            }
            if (!prompts_.YesNo(RecoveryQuestion(entry))) {
                RemoveRecoveryEntry(recoveryLocks_, entry);
                continue;
            }
            // Only now is the copy read, with a progress bar: a big one takes a while.
            std::string editorText;
            const LoadOutcome outcome = ReadRecoveryShowingProgress(entry, problem, editorText);
            if (outcome == LoadOutcome::Cancelled) {
                // Not now: the copy stays for the next start, and so do the others.
                cancelled = true;
                recoveryLocks_.Release(entry.copyPath);
                continue;
            }
            if (outcome == LoadOutcome::Loaded) {
                // The copy is this window's own from now on: it keeps its lock and is written
                // over by the next autosave.
                songRead = true;
                recovered = true;
                recoveryHeld_ = true;
                recoveryFor_ = song_.MidiFile;
                // The editor's lyrics come back with the song they were typed for.
                if (!editorText.empty()) sequencer_->SetEditorText(QString::fromStdString(editorText).toStdU16String());
                ShowCaption();
                continue;
            }
        }
        // A copy that cannot be read is never thrown away: it is renamed, so that it is not
        // offered again, and the user is told where it is.
        std::string keptAs;
        std::string error;
        if (KeepRecoveryAside(entry, keptAs, error)) {
            recoveryLocks_.Release(entry.copyPath, true);
            prompts_.Message("A recovery copy could not be read and is kept as " + keptAs + ". " + problem,
                             Prompts::Icon::Exclamation);
        } else {
            recoveryLocks_.Release(entry.copyPath);
            prompts_.Message("A recovery copy could not be read. " + problem + " " + error, Prompts::Icon::Exclamation);
        }
    }
    if (songRead) FillScreen();
    // From here on copies are written and removed; not before, so that loading the song open
    // last could not remove the copy about to be offered.
    recoveryReady_ = true;
}

}  // namespace corvane
