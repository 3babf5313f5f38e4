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

namespace {

// Whether a song of the list is still there to be played.
bool SongFileThere(const std::string& path) {
    std::error_code error;
    return !path.empty() && std::filesystem::is_regular_file(path, error);
}

}  // namespace

void mdiMain::BuildPlaylistStrip() {
    auto* layout = new QVBoxLayout(sequencer_->PlaylistArea());
    layout->setContentsMargins(0, 0, 0, 0);
    playlistStrip_ = new PlaylistStrip(sequencer_->PlaylistArea());
    layout->addWidget(playlistStrip_);
    PlaylistStrip& strip = *playlistStrip_;

    // The song browser, linked as in the File loader: drive to folder to files.
    auto* drive = new DriveList(&strip);
    drive->setObjectName("Drive1");
    auto* folders = new FolderList(&strip);
    folders->setObjectName("Dir1");
    auto* files = new FileList(&strip);
    connect(drive, &DriveList::driveChosen, &strip, [drive, folders, files](const QString& root) {
        if (folders->SetPath(root)) files->SetPath(folders->Path());
        drive->ShowDriveOf(folders->Path());
    });
    connect(folders, &FolderList::pathChanged, &strip, [files](const QString& folder) { files->SetPath(folder); });
    strip.SetBrowser(drive, folders, files, [files] { return files->Path(); });

    // A folder that is gone leaves the lists empty.
    folders->SetPath(QString::fromStdString(TrimSpaces(settings_.MidiDir)));
    drive->ShowDriveOf(folders->Path());
    files->SetPattern("*.mid;*.kar");
    files->SetPath(folders->Path());

    strip.playListClicked = [this] { btnPlayList_Click(); };
    strip.entryDoubleClicked = [this](int32_t entry) { File2_DblClick(entry); };
    sequencer_->playlistAdd = [this] { playlistStrip_->btnAdd_Click(); };
    sequencer_->playlistRemove = [this] { playlistStrip_->btnRemove_Click(); };

    strip.list.Clear();
    strip.ShowList();
    if (!TrimSpaces(settings_.ListName).empty()) LoadPlaylistFile();
}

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
    return false;
}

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

void mdiMain::mnuFilePlaylistNew_Click() {
    playlistStrip_->list.Clear();
    playlistStrip_->ShowList();
    settings_.ListName.clear();
}

void mdiMain::mnuFilePlaylistLoad_Click() {
    const std::string chosen = ChoosePlaylistFile(false).toStdString();
    // Cancelled: the playlist and its name stay as they were.
    if (TrimSpaces(chosen).empty()) return;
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
    settings_.MidiDir = FolderOfPath(chosen);
}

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

void mdiMain::SetPlaylistMenusEnabled(bool enabled) {
    mnuFilePlaylist->menuAction()->setEnabled(enabled);
    mnuWindow->menuAction()->setEnabled(enabled);
}

void mdiMain::File2_DblClick(int32_t entry) {
    if (nonstopPlaying) {
        btnPlayList_Click();
        return;
    }
    playlistStrip_->list.Select(entry);
    playlistStrip_->ShowList();
    btnPlayList_Click();
}

void mdiMain::PlayPlaylistSong(int32_t entry) {
    const Playlist& list = playlistStrip_->list;
    song_.MidiFile = list.SongPath(entry);
    settings_.MidiDir = list.FolderOf(entry);
    // The song is read over the one before without starting a new song; an undo snapshot of
    // the song before would otherwise be undone into this one, and its start bar kept.
    song_.ClearUndoHistory();
    ShowUndoEntry();
    sequencer_->ClearStartBar();
    if (!ReadSongFile(song_, song_.MidiFile, prompts_)) {
        // Nothing usable was read: an empty song without a name, so that no save writes over the file.
        song_.NewSong();
        FillScreen();
        return;
    }
    FillScreen();
    ShowCaption();
    player_.SetStartBar(sequencer_->StartBar());
    player_.PlaySong();
}

void mdiMain::btnPlayList_Click() {
    PlaylistStrip& strip = *playlistStrip_;
    if (nonstopPlaying) {
        // "Stop", pressed while a song plays or during the countdown.
        nonstopPlaying = false;
        if (IsPlaying()) StopPlaying();
        strip.StopWaiting();
        return;
    }
    if (IsPlaying()) return;
    SetPlaylistMenusEnabled(false);
    strip.btnPlayList->setText("Stop");
    // A changed song whose save was called off is not read over.
    if (!AskSaveWork()) {
        SetPlaylistMenusEnabled(true);
        strip.btnPlayList->setText("Play");
        return;
    }
    nonstopPlaying = true;
    // The windows run while a song plays and during the countdown; if the main window goes
    // away meanwhile, nothing of it is touched again.
    const QPointer<mdiMain> alive(this);
    Playlist& list = strip.list;
    int32_t entry = list.NextToPlay(list.FirstToPlay(), SongFileThere);
    while (entry >= 0 && nonstopPlaying) {
        list.playing = entry;
        list.Select(entry);
        strip.ShowList();
        if (entry > 0) PlayPlaylistSong(entry);
        if (alive.isNull()) return;
        // The window was closed while the song played.
        if (!nonstopPlaying || !isVisible()) break;
        // The player gives every menu back when a song ends; these stay off until the list ends.
        SetPlaylistMenusEnabled(false);
        const int32_t next = list.NextToPlay(list.playing + 1, SongFileThere);
        if (next < 0) break;
        if (settings_.stopBetweenSongs) {
            // The next song waits for "Play".
            list.Select(next);
            strip.ShowList();
            break;
        }
        for (int32_t n = settings_.songDelay; n > 0 && nonstopPlaying && isVisible(); --n) {
            strip.lblSongDelay->setText(QString::number(n));
            strip.WaitOneSecond();
            if (alive.isNull()) return;
        }
        strip.lblSongDelay->clear();
        if (!nonstopPlaying || !isVisible()) break;
        // Songs may have been added or removed during the countdown.
        entry = list.NextToPlay(list.playing + 1, SongFileThere);
        // The next song is read over this one: its changes go to the recovery folder first.
        if (entry >= 0) app_.KeepRecoveryBeforeNextSong();
    }
    nonstopPlaying = false;
    list.playing = -1;
    SetPlaylistMenusEnabled(true);
    strip.btnPlayList->setText("Play");
}

}  // namespace corvane
