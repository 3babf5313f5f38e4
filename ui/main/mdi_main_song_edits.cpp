// The Edit menu's whole-song edits: transpose, the General MIDI reset and the one-track
// conversion. The page shows none of what they change, so it is not laid out again.
#include "ui/main/mdi_main.h"

#include "core/editing/transpose.h"
#include "ui/editing/frm_transpose.h"

namespace corvane {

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

void mdiMain::mnuEditType0_Click() { ConvertToType0(song_); }

}  // namespace corvane
