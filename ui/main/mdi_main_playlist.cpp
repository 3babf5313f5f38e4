// The main window's playlist: the strip's set-up, the playlist File menu, the song delay window
// and nonstop play.
#include <QFileDialog>
#include <QPointer>
#include <QVBoxLayout>
#include <filesystem>
#include <string>

#include "core/common/file_helpers.h"
#include "core/common/prompts.h"
#include "core/playlist/playlist_file.h"
#include "core/songstore/midi_file_reader.h"
#include "core/songstore/song.h"
#include "ui/files/file_lists.h"
#include "ui/main/app_parts.h"
#include "ui/main/mdi_main.h"
#include "ui/playlist/frm_song_delay.h"
#include "ui/playlist/playlist_strip.h"

namespace corvane {


// Puts the strip in the sequencer's playlist area, links the song browser, and hands out the
// callbacks for Play, Add, Remove and nonstop play. Those callbacks dereference playlistStrip_,
// which is set here, so this must run before any of them fires.
void mdiMain::BuildPlaylistStrip() {
    auto* layout = new QVBoxLayout(sequencer_->PlaylistArea());
    layout->setContentsMargins(0, 0, 0, 0);
    playlistStrip_ = new PlaylistStrip(app_.playlist, sequencer_->PlaylistArea());
    layout->addWidget(playlistStrip_);
    PlaylistStrip& strip = *playlistStrip_;

    // The song browser, linked as in the File loader: drive to folder to files.
    auto* drive = new DriveList(&strip);
    drive->setObjectName("Drive1");
    auto* folders = new FolderList(&strip);
    folders->setObjectName("Dir1");
    auto* files = new FileList(&strip);
    // The file list follows only a root the folder list accepted. The drive list then shows the
    // drive of whatever path the folder list holds, so a refused root puts the drive shown back.
    connect(drive, &DriveList::driveChosen, &strip, [drive, folders, files](const QString& root) {
        if (folders->SetPath(root)) files->SetPath(folders->Path());
        drive->ShowDriveOf(folders->Path());
    });
    connect(folders, &FolderList::pathChanged, &strip, [files](const QString& folder) { files->SetPath(folder); });
    strip.SetBrowser(drive, folders, files, [files] { return files->Path(); });

    // A folder that is gone leaves the lists empty.
    folders->SetPath(QString::fromStdString(TrimSpaces(settings_.MidiDir)));
    // The drive shown follows the folder list's actual path, not the setting.
    drive->ShowDriveOf(folders->Path());
    files->SetPattern("*.mid;*.kar");
    files->SetPath(folders->Path());

    strip.playListClicked = [this] { btnPlayList_Click(); };
    strip.entryDoubleClicked = [this](int32_t entry) { File2_DblClick(entry); };
    sequencer_->playlistAdd = [this] { playlistStrip_->btnAdd_Click(); };
    sequencer_->playlistRemove = [this] { playlistStrip_->btnRemove_Click(); };

    // Emptied first: a blank ListName, or a saved playlist that is missing or refused, leaves the
    // strip with an empty list.
    strip.list.Clear();
    strip.ShowList();
    if (!TrimSpaces(settings_.ListName).empty()) LoadPlaylistFile();

    // What nonstop play shows while it runs.
    NonstopView& nonstop = app_.nonstopView;
    nonstop.showList = [this] { playlistStrip_->ShowList(); };
    nonstop.setMenusEnabled = [this](bool enabled) { SetPlaylistMenusEnabled(enabled); };
    nonstop.songLeaving = [this] {
        ShowUndoEntry();
        sequencer_->ClearStartBar();
        sequencer_->ResetKeyAndTempo();
    };
    nonstop.songRead = [this] {
        FillScreen();
        ShowCaption();
    };
    // Zero or less clears the label rather than showing 0.
    nonstop.showCountdown = [this](int seconds) {
        if (seconds > 0) {
            playlistStrip_->lblSongDelay->setText(QString::number(seconds));
        } else {
            playlistStrip_->lblSongDelay->clear();
        }
    };
    nonstop.waitOneSecond = [this] { return playlistStrip_->WaitOneSecond(); };
    nonstop.windowShown = [this] { return isVisible(); };
}

// Reads the playlist named in settings_.ListName into the strip, returning true only when it
// loaded. A missing file fails silently, and a refused one shows its error, with no icon when it
// is simply not a playlist.
bool mdiMain::LoadPlaylistFile() {
    std::string error;
    switch (PlaylistOpen(settings_.ListName, playlistStrip_->list, error)) {
        case PlaylistOpenResult::Loaded:
            playlistStrip_->ShowList();
            return true;
        case PlaylistOpenResult::Missing:
            return false;
        case PlaylistOpenResult::Refused:
            prompts_.Message(error, error == kNotAPlaylistMessage ? Prompts::Icon::None : Prompts::Icon::Exclamation);
            return false;
    }
    // Reached only for a result outside the three cases.
    return false;
}

// A set choosePlaylistFile hook replaces the dialog entirely. Both start in the trimmed song
// folder, a save pre-fills the current playlist name, and Cancel gives an empty string.
QString mdiMain::ChoosePlaylistFile(bool save) {
    const QString folder = QString::fromStdString(TrimSpaces(settings_.MidiDir));
    const QString name = save ? QString::fromStdString(settings_.ListName) : QString();
    if (choosePlaylistFile) return choosePlaylistFile(save, folder, name);
    QFileDialog dialog(this, save ? "Save playlist" : "Load playlist", folder);
    dialog.setObjectName(save ? "SavePlaylistDialog" : "LoadPlaylistDialog");
    dialog.setAcceptMode(save ? QFileDialog::AcceptSave : QFileDialog::AcceptOpen);
    dialog.setFileMode(save ? QFileDialog::AnyFile : QFileDialog::ExistingFile);
    dialog.setNameFilters({"All Files (*)", "Playlist files (*.plm)"});
    dialog.selectNameFilter("Playlist files (*.plm)");
    if (!name.isEmpty()) dialog.selectFile(name);
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) return {};
    return dialog.selectedFiles().first();
}

// Clearing ListName also keeps the next start from loading a playlist.
void mdiMain::mnuFilePlaylistNew_Click() {
    playlistStrip_->list.Clear();
    playlistStrip_->ShowList();
    settings_.ListName.clear();
}

void mdiMain::mnuFilePlaylistLoad_Click() {
    const std::string chosen = ChoosePlaylistFile(false).toStdString();
    // Cancelled: the playlist and its name stay as they were.
    if (TrimSpaces(chosen).empty()) return;
    // Checked before ListName changes, so a missing file leaves everything as it was.
    if (!SongFileThere(chosen)) {
        prompts_.Message(chosen + " not found.", Prompts::Icon::None);
        return;
    }
    // The name changes only with the list, so that a refused file is never saved over or
    // opened again at the next start.
    const std::string previous = settings_.ListName;
    settings_.ListName = chosen;
    if (!LoadPlaylistFile()) {
        settings_.ListName = previous;
        return;
    }
    // The folder of a loaded list becomes the song folder, and so the starting folder of the next
    // chooser.
    settings_.MidiDir = FolderOfPath(chosen);
}

// The name and song folder are recorded only after a successful write, under the name
// PlaylistSaveName derives from the chosen one.
void mdiMain::mnuFilePlaylistSave_Click() {
    const std::string chosen = ChoosePlaylistFile(true).toStdString();
    if (TrimSpaces(chosen).empty()) return;
    const std::string path = PlaylistSaveName(chosen);
    std::string error;
    if (!PlaylistSave(path, playlistStrip_->list, error)) {
        prompts_.Message(error, Prompts::Icon::Exclamation);
        return;
    }
    settings_.ListName = path;
    settings_.MidiDir = FolderOfPath(path);
}

void mdiMain::mnuSetSongDelay_Click() {
    frmSongDelay dialog(this, settings_);
    dialog.exec();
}

// While nonstop play runs, both menus are turned off together.
void mdiMain::SetPlaylistMenusEnabled(bool enabled) {
    mnuFilePlaylist->menuAction()->setEnabled(enabled);
    mnuWindow->menuAction()->setEnabled(enabled);
}

// A double-click during nonstop play acts as Stop. Otherwise it selects the entry and starts
// nonstop play from it.
void mdiMain::File2_DblClick(int32_t entry) {
    if (app_.NonstopPlaying()) {
        btnPlayList_Click();
        return;
    }
    playlistStrip_->list.Select(entry);
    playlistStrip_->ShowList();
    btnPlayList_Click();
}

void mdiMain::btnPlayList_Click() {
    PlaylistStrip& strip = *playlistStrip_;
    if (app_.NonstopPlaying()) {
        // "Stop", pressed while a song plays or during the countdown.
        app_.StopNonstop();
        sequencer_->ShowStopped();
        strip.StopWaiting();
        return;
    }
    // A song already playing outside nonstop play keeps the button from starting it.
    if (IsPlaying()) return;
    SetPlaylistMenusEnabled(false);
    strip.btnPlayList->setText("Stop");
    // The windows run while a song plays and during the countdown; if the main window goes
    // away meanwhile, nothing of it is touched again.
    const QPointer<mdiMain> alive(this);
    // Returns once nonstop play is over, whether it finished or was stopped through the Stop path
    // above.
    app_.PlayNonstop();
    if (alive.isNull()) return;
    // The Stop path only stops, so the menus and the Play caption are restored here.
    SetPlaylistMenusEnabled(true);
    strip.btnPlayList->setText("Play");
}

}  // namespace corvane
