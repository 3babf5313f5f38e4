// The Edit menu's undo and redo, and its whole-song edits: transpose, the General MIDI reset and
// the one-track conversion. The page shows none of what those change, so it is not laid out again.
#include "ui/main/mdi_main.h"

#include "core/editing/transpose.h"
#include "core/editing/undo_clipboard.h"
#include "core/playback/mixer.h"
#include "core/songstore/song.h"
#include "ui/editing/frm_transpose.h"
#include "ui/playback/frm_mixer.h"

namespace corvane {

void mdiMain::ShowUndoEntry() {
    // After a change too large to keep, the entry says why there is nothing to undo.
    const std::string caption = !song_.undoCaption.empty()     ? song_.undoCaption
                                : !song_.undoUnavailable.empty() ? "Undo unavailable: " + song_.undoUnavailable
                                                                 : "Undo";
    mnuEditUndo->setText(QString::fromStdString(caption));
    mnuEditUndo->setEnabled(!song_.undoCaption.empty());
    mnuEditRedo->setText(song_.redoCaption.empty() ? QString("Redo") : QString::fromStdString(song_.redoCaption));
    mnuEditRedo->setEnabled(!song_.redoCaption.empty());
}

void mdiMain::ShowUndoneSong() {
    // A volume event undone is no longer the slider's; one redone is its own again.
    mixer_.FollowUndo(song_);
    for (int channel = 0; channel < 16; ++channel) mixerWindow_->ShowChannelVolume(channel);
    ShowUndoEntry();
    LayOutKeepingPlace();
}

void mdiMain::mnuEditUndo_Click() {
    if (IsPlaying() || song_.undoCaption.empty()) return;
    UndoLastAction(song_);
    ShowUndoneSong();
}

void mdiMain::mnuEditRedo_Click() {
    if (IsPlaying() || song_.redoCaption.empty()) return;
    RedoLastAction(song_);
    ShowUndoneSong();
}

void mdiMain::mnuEditTranspose_Click() {
    frmTranspose dialog(this);
    if (dialog.exec() != QDialog::Accepted) return;
    TransposeSong(song_, dialog.Shift(), dialog.Channels());
    ShowUndoEntry();
}

void mdiMain::mnuEditGM_Click() {
    ConvertToGM(song_);
    ShowUndoEntry();
}

void mdiMain::mnuEditType0_Click() {
    ConvertToType0(song_);
    ShowUndoEntry();
}

}  // namespace corvane
