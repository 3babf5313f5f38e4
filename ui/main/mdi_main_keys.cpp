#include "ui/main/mdi_main.h"

#include <QAction>
#include <QKeySequence>
#include <QPushButton>

#include "ui/playlist/playlist_strip.h"

namespace corvane {

void mdiMain::SetUpShortcuts() {
    // Alt and the underlined letter open a menu of the bar.
    mnuFilE->setTitle("&File");
    mnuFilePlaylist->setTitle("&File");
    mnuWindow->setTitle("&Window");
    mnuSettings->setTitle("&Settings");
    mnuEdit->setTitle("&Edit");
    mnuView->setTitle("&View");
    mnuMixer->setText("&Mixer");
    mnuHelp->setTitle("&Help");

    // Qt lets an entry's key act only while its menu shows in the bar and is enabled: the two
    // File menus share Ctrl+Q, and while a song plays (menus off) Ctrl stays the tap key.
    struct Key {
        QMenu* menu;
        const char* entry;
        QKeySequence keys;
    };
    const Key keys[] = {
        {mnuFilE, "mnuFilNew", QKeySequence(Qt::CTRL | Qt::Key_N)},
        {mnuFilE, "mnuFilOpen", QKeySequence(Qt::CTRL | Qt::Key_O)},
        {mnuFilE, "mnuFilSave", QKeySequence(Qt::CTRL | Qt::Key_S)},
        {mnuFilE, "mnuFilSaveAs", QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_S)},
        {mnuFilE, "mnuFilExit", QKeySequence(Qt::CTRL | Qt::Key_Q)},
        {mnuFilePlaylist, "mnuFilePlaylistExit", QKeySequence(Qt::CTRL | Qt::Key_Q)},
        {mnuEdit, "mnuEditUndo", QKeySequence(Qt::CTRL | Qt::Key_Z)},
        {mnuEdit, "mnuEditRedo", QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_Z)},
        {mnuHelp, "mnuHelpContents", QKeySequence(Qt::Key_F1)},
        {mnuView, "mnuViewSinger", QKeySequence(Qt::Key_F11)},
    };
    for (const Key& key : keys) {
        if (auto* entry = key.menu->findChild<QAction*>(key.entry, Qt::FindDirectChildrenOnly)) {
            entry->setShortcut(key.keys);
        }
    }

    // Space presses the Play (Stop) button of the strip that shows. A text box with the focus
    // takes Space as a typed space, so the lyrics editor keeps it.
    auto* playKey = new QAction(this);
    playKey->setObjectName("keyPlay");
    playKey->setShortcut(QKeySequence(Qt::Key_Space));
    playKey->setAutoRepeat(false);  // holding Space down must not play and stop by turns
    addAction(playKey);
    connect(playKey, &QAction::triggered, this, [this] {
        const bool playlist = sequencer_->PlaylistArea()->isVisible() && playlistStrip_ != nullptr;
        QPushButton* button = playlist ? playlistStrip_->btnPlayList : sequencer_->PlayButton();
        if (button->isVisible() && button->isEnabled()) button->click();
    });
}

}  // namespace corvane
