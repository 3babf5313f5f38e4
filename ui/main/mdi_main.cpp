/*
 * The main window: the sequencer is its central widget, a mixer window starts hidden, and the
 * loader, paste window, help window and singer's view are made on first use and kept. The
 * constructor connects the session's song hooks, the page and mixer followers, a player listener
 * and the session's view requests to these widgets, and the destructor empties those callbacks
 * again so that none reaches a window that is gone. Menu commands hand their work to the session
 * or to the song-editing functions and then lay the page out again at its old scroll place. The
 * menus are disabled while the player plays. StartUp reopens the last song and shows what loading
 * the configuration had to tell.
 */
#include "ui/main/mdi_main.h"

#include <QApplication>
#include <QCloseEvent>
#include <QFileInfo>
#include <QMenuBar>
#include <QScreen>
#include <stdexcept>
#include <string>

#include "core/common/file_helpers.h"
#include "core/common/prompts.h"
#include "core/common/text_encoding.h"
#include "core/config/recent_files.h"
#include "core/editing/undo_clipboard.h"
#include "core/lyrics/chords.h"
#include "core/lyrics/word_edits.h"
#include "core/playback/midi_out.h"
#include "core/playback/mixer.h"
#include "core/songstore/midi_file_reader.h"
#include "core/songstore/midi_file_writer.h"
#include "core/songstore/song.h"
#include "ui/common/resources.h"
#include "ui/common/twips.h"
#include "ui/editing/frm_bars.h"
#include "ui/editing/frm_chord_event.h"
#include "ui/editing/frm_lyric_event.h"
#include "ui/files/frm_dialog.h"
#include "ui/files/frm_load.h"
#include "ui/karaoke/singer_view.h"
#include "ui/main/about_box.h"
#include "ui/main/configuration_files.h"
#include "ui/main/app_parts.h"
#include "ui/main/help_window.h"
#include "ui/playback/frm_mixer.h"

namespace corvane {

namespace {

// A number as the MIDI Out handler's message writes it: a leading blank unless negative.
std::string Numbered(long value) {
    // For 7 the text is " 7", for -3 it is "-3".
    std::string text = value >= 0 ? " " : "";
    text += std::to_string(value);
    return text;
}

// Shows the hourglass while it lives.
struct BusyCursor {
    // Qt's override cursors stack, so each one set here is undone by its own destructor, even when
    // an exception leaves the scope as it can in mnuOut_Click.
    BusyCursor() { QApplication::setOverrideCursor(Qt::WaitCursor); }
    ~BusyCursor() { QApplication::restoreOverrideCursor(); }
};

}  // namespace

// The members are references into the shared parts, so the window works on the same song, page,
// settings and player that the session and the other windows use.
mdiMain::mdiMain(AppParts& app)
    : app_(app), song_(app.song), page_(app.page), settings_(app.settings), prompts_(app.prompts),
      midiOut_(app.midiOut), mixer_(app.mixer), player_(app.player) {
    InitResources();
    setObjectName("mdiMain");
    setWindowTitle("Corvane[*]");
    setWindowIcon(ProgramIcon());
    setAcceptDrops(true);
    resize(ToPixels(this, 12000), ToPixels(this, 9000));
    // Small enough for a small screen, large enough that the editor strip's controls, a usable
    // lyrics editor and a few lines of the page all show.
    setMinimumSize(ToPixels(this, kMinimumWidth), ToPixels(this, kMinimumHeight));
    // The window is first centred on the primary screen's free area; when there is no screen it
    // keeps Qt's placement. A saved geometry restored just below overrides this.
    if (const QScreen* screen = QApplication::primaryScreen()) {
        const QRect area = screen->availableGeometry();
        move(area.center() - rect().center());
    }
    // The size and place the window had when it was last closed, as far as the screens allow.
    if (!settings_.windowGeometry.empty()) restoreGeometry(QByteArray::fromStdString(settings_.windowGeometry));

    // The sequencer and the mixer window are made before the hooks and followers below are set,
    // since every one of those callbacks calls into them.
    sequencer_ = new frmSequencer(song_, page_, player_, app_.pageFollower, this);
    setCentralWidget(sequencer_);
    mixerWindow_ = new frmMixer(song_, mixer_, midiOut_, this);
    mixerWindow_->hide();
    BuildMenus();

    // Runs when the song's editors are emptied: the caption, undo entry, Paste item and paste
    // window are brought in line with a song that has no history and no clipboard.
    song_.hooks.clearEditors = [this] {
        sequencer_->ClearEditors();
        ShowCaption();
        ShowUndoEntry();  // a new song has nothing to undo
        // Nor anything to paste: the clipboard went with the old song.
        mnuEditPaste->setEnabled(false);
        if (pasteWindow_ != nullptr) pasteWindow_->hide();
        // The volume events the sliders stood for are gone with the song.
        mixer_.Clear();
        // All 16 MIDI channels are redrawn, so that no slider keeps showing a volume from the song
        // that was cleared.
        for (int channel = 0; channel < 16; ++channel) mixerWindow_->ShowChannelVolume(channel);
    };
    song_.hooks.layoutPage = [this] { sequencer_->LayoutLyricsPage(); };
    // Each change is its own undo step (the taps of one playback make one), so a playback takes no
    // snapshot; the history also tells whether the song is changed, which the caption's mark shows.
    song_.hooks.undoChanged = [this] {
        ShowUndoEntry();
        ShowChanged();
    };
    sequencer_->showMessage = [this](const std::string& text) { prompts_.Message(text, Prompts::Icon::None); };
    connect(sequencer_->PageWidget(), &LyricsPageWidget::labelRightClicked, this,
            [this](int32_t label, const QPoint& at) { lblWord_MouseDown(label, at); });

    // Whenever the player calls yield, pending window events are handled, so painting, clicks and
    // keys go on during its work.
    player_.yield = [] { QApplication::processEvents(QEventLoop::AllEvents); };
    PageFollower& follower = app_.pageFollower;
    follower.pageChanged = [this] { sequencer_->SyncPage(); };
    follower.pageMoved = [this] { sequencer_->PageWidget()->SyncGeometry(false); };
    follower.labelChanged = [this](int32_t label) { sequencer_->PageWidget()->UpdateLabel(label); };
    MixerFollower& mixerFollower = app_.mixerFollower;
    mixerFollower.showChannelVolume = [this](int channel) { mixerWindow_->ShowChannelVolume(channel); };
    mixerFollower.setVoiceName = [this](int channel, const std::string& name) {
        mixerWindow_->SetVoiceName(channel, QString::fromStdString(name));
    };
    // The window hears the player after the page and the mixer: at a stop the page is laid out
    // again for lyrics tapped in, and then the menus come back.
    playing_.starting = [this](const Player&) {
        // Menus are disabled as playback starts and enabled again in stopped; the View menu and
        // the Mixer action are left out of that list, so the singer's view and the mixer stay at
        // hand while a song plays.
        SetMenusEnabled(false);
        sequencer_->SetInitialSkipLine();
    };
    playing_.started = [this](const Player&) {
        sequencer_->FocusEditor();
    };
    playing_.waiting = [this](const Player& player) {
        // Shows the bar the player stands at while it waits.
        sequencer_->ShowPlayingBar(QString::number(player.PositionBar()));
        return false;
    };
    playing_.stopped = [this](const Player&) {
        sequencer_->ShowPlayingBar({});
        // Lyrics tapped in during playback change the song, so the page is laid out again before
        // the menus return.
        if (sequencer_->LyricsInserted()) sequencer_->LayoutLyricsPage();
        SetMenusEnabled(true);
    };
    player_.AddListener(playing_);

    // What the session asks of the windows.
    SessionView& view = app_.view;
    // The session asks the window through these callbacks: for a file name to save to, for the
    // editor's text and whether it needs saving, and to show the song's caption.
    view.chooseSongToSave = [this] { return ChooseSongToSave(); };
    view.editorTextChanged = [this] { return editorTextChanged; };
    view.editorTextNeedsSaving = [this] { return EditorTextNeedsSaving(); };
    view.saveEditorText = [this] { return mnuFilSaveText_Click(); };
    // The editor's UTF-16 text is handed on as UTF-8.
    view.editorText = [this] { return QString::fromStdU16String(sequencer_->EditorText()).toStdString(); };
    view.readRecoveryCopy = [this](const RecoveryEntry& entry, std::string& problem) {
        return ReadRecoveryShowingProgress(entry, problem);
    };
    view.songShown = [this] { ShowCaption(); };
    ApplySavedLook();

    BuildPlaylistStrip();
    SetUpAutosave();
}

bool mdiMain::IsPlaying() const { return player_.IsPlaying(); }

// Stopping the player alone does not change the sequencer's controls; ShowStopped brings them back
// to their stopped state.
void mdiMain::StopPlaying() {
    player_.StopPlaying();
    sequencer_->ShowStopped();
}

void mdiMain::SetMenusEnabled(bool enabled) {
    for (QMenu* menu : {mnuFilE, mnuFilePlaylist, mnuWindow, mnuEdit, mnuSettings, mnuHelp}) {
        menu->menuAction()->setEnabled(enabled);
    }
}

// The mixer follower fills the screen from the bar the sequencer's start box names.
void mdiMain::FillScreen() { app_.mixerFollower.FillScreen(sequencer_->StartBar()); }

// Every callback the constructor gave the session, the song, the player and the followers is
// emptied, so none of them calls a window that is being destroyed.
mdiMain::~mdiMain() {
    song_.hooks = {};
    app_.view = {};
    app_.nonstopView = {};
    player_.yield = {};
    player_.RemoveListener(playing_);
    app_.pageFollower.pageChanged = {};
    app_.pageFollower.pageMoved = {};
    app_.pageFollower.labelChanged = {};
    app_.mixerFollower.showChannelVolume = {};
    app_.mixerFollower.setVoiceName = {};
}

void mdiMain::BuildMenus() {
    // Each action gets two slots; Qt calls slots in the order they were connected, so ShowChanged
    // runs after the handler and sees what it changed.
    auto item = [this](QMenu* menu, const char* name, const char* caption, auto handler) {
        QAction* action = menu->addAction(caption);
        action->setObjectName(name);
        connect(action, &QAction::triggered, this, handler);
        // Whatever a menu command changed, the caption's mark shows it at once.
        connect(action, &QAction::triggered, this, [this] { ShowChanged(); });
        return action;
    };
    auto separator = [](QMenu* menu, const char* name) { menu->addSeparator()->setObjectName(name); };
    // The name goes on both the submenu and its action, so findChild finds either one by it.
    auto submenu = [](QMenu* menu, const char* name, const char* caption) {
        QMenu* sub = menu->addMenu(caption);
        sub->setObjectName(name);
        sub->menuAction()->setObjectName(name);
        return sub;
    };
    QMenuBar* bar = menuBar();

    mnuFilE = bar->addMenu("File");
    mnuFilE->setObjectName("mnuFilE");
    item(mnuFilE, "mnuFilNew", "New", [this] { mnuFilNew_Click(); });
    item(mnuFilE, "mnuFilOpen", "Open Midi/Karaoke file...", [this] { mnuFilOpen_Click(); });
    item(mnuFilE, "mnuFilSave", "Save MIDI/Karaoke file", [this] { mnuFilSave_Click(); });
    item(mnuFilE, "mnuFilSaveAs", "Save MIDI/Karaoke file as...", [this] { mnuFilSaveAs_Click(); });
    separator(mnuFilE, "Sep2");
    mnuFilOpenText = item(mnuFilE, "mnuFilOpenText", "Open textfile...", [this] { mnuFilOpenText_Click(); });
    mnuFilSaveText = item(mnuFilE, "mnuFilSaveText", "Save textfile...", [this] { mnuFilSaveText_Click(); });
    item(mnuFilE, "mnuFilExportLrc", "Export LRC...", [this] { mnuFilExportLrc_Click(); });
    item(mnuFilE, "mnuFilImportLrc", "Import LRC timing...", [this] { mnuFilImportLrc_Click(); });
    separator(mnuFilE, "mnuSepRecent");
    BuildRecentFilesMenu(submenu(mnuFilE, "mnuFilRecent", "Recent files"));
    item(mnuFilE, "mnuFilExportAudio", "Export audio (WAV)...", [this] { mnuFilExportAudio_Click(); });
    separator(mnuFilE, "mnuSep3");
    item(mnuFilE, "mnuFilExit", "Exit", [this] { close(); });

    // A second "File" menu for playlist mode, hidden at first; the Window menu shows exactly one
    // of the two File menus at a time.
    mnuFilePlaylist = bar->addMenu("File");
    mnuFilePlaylist->setObjectName("mnuFilePlaylist");
    item(mnuFilePlaylist, "mnuFilePlaylistNew", "New playlist", [this] { mnuFilePlaylistNew_Click(); });
    item(mnuFilePlaylist, "mnuFilePlaylistLoad", "Load playlist...", [this] { mnuFilePlaylistLoad_Click(); });
    item(mnuFilePlaylist, "mnuFilePlaylistSave", "Save playlist...", [this] { mnuFilePlaylistSave_Click(); });
    separator(mnuFilePlaylist, "mnuFilePlaylistSep");
    item(mnuFilePlaylist, "mnuFilePlaylistExit", "Exit", [this] { close(); });
    mnuFilePlaylist->menuAction()->setVisible(false);

    mnuWindow = bar->addMenu("Window");
    mnuWindow->setObjectName("mnuWindow");
    item(mnuWindow, "mnuWindowEditor", "Editor", [this] { mnuWindowEditor_Click(); });
    item(mnuWindow, "mnuWindowPLaylist", "Playlist", [this] { mnuWindowPLaylist_Click(); });

    mnuSettings = bar->addMenu("Settings");
    mnuSettings->setObjectName("mnuSettings");
    mnuSetMidiOut = submenu(mnuSettings, "mnuSetMidiOut", "MIDI Out");
    item(mnuSettings, "mnuSetMainFont", "Lyrics font...", [this] { mnuSetMainFont_Click(); });
    item(mnuSettings, "mnuSetChordsFont", "Chords font...", [this] { mnuSetChordsFont_Click(); });
    QMenu* editorFont = submenu(mnuSettings, "mnuSetEditorFont", "Editor font");
    item(editorFont, "mnuSetEditorFontFixed", "Fixed space fonts (recommended)", [this] { mnuSetEditorFontFixed_Click(); });
    item(editorFont, "mnuSetEditorFontAll", "All fonts", [this] { mnuSetEditorFontAll_Click(); });
    item(mnuSettings, "mnuSetWallpaper", "Wallpaper...", [this] { mnuSetWallpaper_Click(); });
    QMenu* textType = submenu(mnuSettings, "mnuTexttype", "MIDI text type");
    mnuTextType5 = item(textType, "mnuTextType5", "Lyrics (meta event type 5)", [this] { mnuTextType5_Click(); });
    mnuTexttype1 = item(textType, "mnuTexttype1", "Text (meta event type 1)", [this] { mnuTexttype1_Click(); });
    QMenu* linefeed = submenu(mnuSettings, "mnuLinefeed", "Linefeed type");
    mnuLinefeed13 = item(linefeed, "mnuLinefeed13", "Cariage return (ascii 13)", [this] { mnuLinefeed13_Click(); });
    mnuLinefeedSlash = item(linefeed, "mnuLinefeedSlash", "Slash (/)", [this] { mnuLinefeedSlash_Click(); });
    BuildTextEncodingMenu(submenu(mnuSettings, "mnuTextEncoding", "Text encoding"));
    item(mnuSettings, "mnuSetSongDelay", "Song delay...", [this] { mnuSetSongDelay_Click(); });

    mnuEdit = bar->addMenu("Edit");
    mnuEdit->setObjectName("mnuEdit");
    mnuEditUndo = item(mnuEdit, "mnuEditUndo", "Undo", [this] { mnuEditUndo_Click(); });
    // Undo and Redo start disabled; ShowUndoEntry sets them from the song's history.
    mnuEditUndo->setEnabled(false);
    mnuEditRedo = item(mnuEdit, "mnuEditRedo", "Redo", [this] { mnuEditRedo_Click(); });
    mnuEditRedo->setEnabled(false);
    separator(mnuEdit, "mnuEditSep1");
    item(mnuEdit, "mnuEditCopy", "Copy...", [this] { mnuEditCopy_Click(); });
    item(mnuEdit, "mnuEditCut", "Cut...", [this] { mnuEditCut_Click(); });
    mnuEditPaste = item(mnuEdit, "mnuEditPaste", "Paste...", [this] { mnuEditPaste_Click(); });
    mnuEditPaste->setEnabled(false);  // until the first copy or cut
    separator(mnuEdit, "mnuEditSep2");
    item(mnuEdit, "mnuEditTranspose", "Transpose...", [this] { mnuEditTranspose_Click(); });
    item(mnuEdit, "mnuEditGM", "Convert to GM", [this] { mnuEditGM_Click(); });
    item(mnuEdit, "mnuEditType0", "Convert to MIDI type 0", [this] { mnuEditType0_Click(); });
    mnuEditRemove = item(mnuEdit, "mnuEditRemove", "Remove", [this] { mnuEditRemove_Click(); });
    mnuEditExtract = item(mnuEdit, "mnuEditExtract", "Extract", [this] { mnuEditExtract_Click(); });
    item(mnuEdit, "mnuEditClearEditor", "Clear editor", [this] { sequencer_->Editor()->clear(); });

    mnuView = bar->addMenu("View");
    mnuView->setObjectName("mnuView");
    item(mnuView, "mnuViewSinger", "Singer's view", [this] { mnuViewSinger_Click(); });

    // The Mixer is a plain action in the menu bar, with no menu under it, and is not wrapped by
    // item, so it does not refresh the caption's mark.
    mnuMixer = bar->addAction("Mixer");
    mnuMixer->setObjectName("mnuMixer");
    connect(mnuMixer, &QAction::triggered, this, [this] { mnuMixer_Click(); });

    mnuHelp = bar->addMenu("Help");
    mnuHelp->setObjectName("mnuHelp");
    item(mnuHelp, "mnuHelpContents", "Contents...", [this] { ShowHelpTopic("Getting_started.html"); });
    item(mnuHelp, "mnuHelpAbout", "About Corvane...", [this] { mnuHelpAbout_Click(); });
    item(mnuHelp, "mnuHelpUninstall", "Uninstall...", [this] { ShowHelpTopic("Uninstall_information.html"); });

    // The popup menu of a page label; never in the bar.
    mnuWordClick = new QMenu(this);
    mnuWordClick->setObjectName("mnuWordClick");
    mnuWordDelete = item(mnuWordClick, "mnuWordDelete", "Delete", [this] { mnuWordDelete_Click(); });
    mnuWordEdit = item(mnuWordClick, "mnuWordEdit", "Edit", [this] { mnuWordEdit_Click(); });
    mnuWordNewline = item(mnuWordClick, "mnuWordNewline", "Newline", [this] { mnuWordNewline_Click(); });
    mnuWordAddChord = item(mnuWordClick, "mnuWordAddChord", "Attach chord", [this] { mnuWordAddChord_Click(); });
    SetUpLyricText();
    SetUpShortcuts();
}

void mdiMain::BuildMidiOutMenu() {
    // The MIDI Out entries are rebuilt from scratch: the old actions are cleared before one
    // checkable action per caption is added, and the entry whose index equals checkedEntry is
    // checked.
    const std::vector<std::string> captions = midiOut_.BuildMidiOutMenu();
    mnuSetMidiOut->clear();
    mnuOut.clear();
    for (size_t index = 0; index < captions.size(); ++index) {
        QAction* entry = mnuSetMidiOut->addAction(QString::fromStdString(captions[index]));
        entry->setObjectName("mnuOut");
        entry->setCheckable(true);
        entry->setChecked(static_cast<int>(index) == midiOut_.checkedEntry);
        // The index is captured by value, so each action reports its own entry.
        connect(entry, &QAction::triggered, this, [this, index] { mnuOut_Click(static_cast<int>(index)); });
        mnuOut.push_back(entry);
    }
}

void mdiMain::mnuOut_Click(int index) {
    int step = 0;
    try {
        BusyCursor busy;
        step = 1;
        // The busy cursor is shown only while the output is chosen; an exception from ChooseEntry
        // is shown as a message with the output's port and device counts instead of leaving the
        // window.
        midiOut_.ChooseEntry(index);
    } catch (const std::exception& e) {
        prompts_.Message(std::string(e.what()) + "; Linenumber: " + Numbered(step) + "; index: " + Numbered(index) +
                             ";  i: " + Numbered(0) + ";  nPortout: " + Numbered(midiOut_.nPortout) +
                             ";  nOutDevices: " + Numbered(midiOut_.nOutDevices),
                         Prompts::Icon::None);
    }
    // The checks are set from checkedEntry afterwards whether the choice worked or failed, so the
    // menu always shows the entry midiOut_ really holds.
    for (size_t i = 0; i < mnuOut.size(); ++i) mnuOut[i]->setChecked(static_cast<int>(i) == midiOut_.checkedEntry);
}

void mdiMain::mnuMixer_Click() {
    mixerWindow_->show();
    mixerWindow_->raise();
}

void mdiMain::ShowCaption() {
    // "[*]" is where Qt puts the modified mark; with a song file the title becomes "Corvane - "
    // plus the file's title, else "Corvane".
    setWindowTitle(song_.MidiFile.empty() ? QString("Corvane[*]")
                                          : QString::fromStdString("Corvane - " + FileTitle(song_.MidiFile) + "[*]"));
    ShowChanged();
}

// The window counts as changed when the song is, or when the editor's text has not been saved.
void mdiMain::ShowChanged() { setWindowModified(song_.Changed() || EditorTextNeedsSaving()); }

bool mdiMain::AskSaveWork() { return app_.AskSaveWork(); }

bool mdiMain::AskSaveChanges() { return app_.AskSaveChanges(); }

void mdiMain::mnuFilNew_Click() {
    if (IsPlaying()) StopPlaying();
    // The screen is filled only when the session really made a new song, not when it was declined.
    if (app_.NewSong()) FillScreen();
}

void mdiMain::mnuFilOpen_Click() {
    // The loader is made once and kept; when the saved MIDI folder cannot be found it opens in the
    // program folder instead.
    if (loader_ == nullptr) {
        std::string start = TrimSpaces(settings_.MidiDir);
        if (FindFile(start).empty()) start = settings_.programFolder;
        loader_ = new frmLoad(this, QString::fromStdString(start),
                              [this](const QString& folder, const QString& name) { return LoadSong(folder, name); });
    }
    loader_->exec();
}

// The order is: stop playback, ask to save, drop the recovery copy, then read. It returns false
// when the user keeps the old work or cancels the load; an unreadable file still returns true,
// with an empty unnamed song.
bool mdiMain::LoadSong(const QString& folder, const QString& name) {
    if (IsPlaying()) StopPlaying();
    if (!AskSaveWork()) return false;
    app_.RemoveRecovery();
    {
        BusyCursor busy;
        const std::string f = folder.toStdString();
        // The folder is stored with one trailing slash: "songs" becomes "songs/", and "songs/"
        // stays as it is.
        const std::string separator = f.empty() || f.back() != '/' ? "/" : "";
        settings_.MidiDir = f + separator;
        // A file that could not be read leaves an empty song without a name, so that Save asks
        // for one instead of writing over that file; a cancelled load keeps the song there was.
        const LoadOutcome outcome = ReadSongShowingProgress(f + separator + name.trimmed().toStdString());
        if (outcome == LoadOutcome::Cancelled) return false;
        // A key or tempo chosen for one song is no choice for the next.
        sequencer_->ResetKeyAndTempo();
        // Only a file that loaded goes into the recent files list.
        if (outcome == LoadOutcome::Loaded) AddRecentFile(settings_.recentFiles, song_.MidiFile);
        FillScreen();
    }
    ShowCaption();
    activateWindow();
    return true;
}

bool mdiMain::mnuFilSave_Click() { return app_.Save(); }

bool mdiMain::mnuFilSaveAs_Click() { return app_.SaveAs(); }

std::string mdiMain::ChooseSongToSave() {
    frmDialog chooser(this);
    chooser.showMessage = [this](const std::string& text) { prompts_.Message(text, Prompts::Icon::Exclamation); };
    // The file name is cleared first, so a chooser that leaves it unset gives back an empty
    // string.
    chooser.FileName.clear();
    chooser.InitDir = QString::fromStdString(TrimSpaces(settings_.MidiDir));
    chooser.Filter = "All Files (*.*)|Karaoke and MIDI files (*.kar;*.mid)";
    chooser.FilterIndex = "2";
    chooser.Action = 2;
    chooser.exec();
    return chooser.FileName.trimmed().toStdString();
}

void mdiMain::mnuWindowEditor_Click() {
    // Editor mode shows the editor strip and the editing File and Edit menus and hides the
    // playlist's File menu; the playlist mode below does the reverse.
    sequencer_->ShowEditorStrip(true);
    mnuFilE->menuAction()->setVisible(true);
    mnuEdit->menuAction()->setVisible(true);
    mnuFilePlaylist->menuAction()->setVisible(false);
}

void mdiMain::mnuWindowPLaylist_Click() {
    sequencer_->ShowEditorStrip(false);
    mnuFilePlaylist->menuAction()->setVisible(true);
    mnuFilE->menuAction()->setVisible(false);
    mnuEdit->menuAction()->setVisible(false);
}

void mdiMain::ShowHelpTopic(const QString& topic) {
    // The help window is made on first use without a parent, so it is a top-level window of its
    // own, and closeEvent closes it.
    if (!help_) help_ = std::make_unique<HelpWindow>();
    if (!help_->ShowTopic(topic)) prompts_.Message("The help topic " + topic.toStdString() + " is missing.",
                                                   Prompts::Icon::Exclamation);
}

void mdiMain::mnuViewSinger_Click() {
    // The singer's view is made once with this window as parent and then shown or closed by the
    // same command. It is reloaded whenever the sequencer lays the page out, and it takes its
    // resting bar from the sequencer's start box.
    if (singerView_ == nullptr) {
        singerView_ = new SingerView(song_, page_, player_, this);
        singerView_->startBar = [this] { return sequencer_->StartBar(); };
        connect(sequencer_, &frmSequencer::pageLaidOut, singerView_, &SingerView::Reload);
        // Space in the view plays and stops as it does in this window.
        connect(singerView_, &SingerView::playKeyPressed, this, [this] {
            // When no action named "keyPlay" can be found, Space in the view does nothing.
            if (auto* playKey = findChild<QAction*>("keyPlay")) playKey->trigger();
        });
    }
    if (singerView_->isVisible()) {
        singerView_->close();
    } else {
        singerView_->Open(this);
    }
}

void mdiMain::mnuHelpAbout_Click() {
    AboutBox box(this);
    box.exec();
}

void mdiMain::closeEvent(QCloseEvent* event) {
    // The window stays open when the user declines to save. Otherwise the other windows and the
    // MIDI output are closed, and the geometry is taken before SaveConfiguration so that it is
    // written with the settings.
    if (IsPlaying()) StopPlaying();
    if (!AskSaveWork()) {
        event->ignore();
        return;
    }
    app_.RemoveRecovery();
    if (help_) help_->close();
    if (singerView_ != nullptr) singerView_->close();
    mixerWindow_->close();
    if (pasteWindow_ != nullptr) pasteWindow_->close();
    midiOut_.MidiOut_Close();
    settings_.windowGeometry = saveGeometry().toStdString();
    // The old settings stay whole if they cannot be written.
    std::string error;
    // A failed save is only told to the user; the window still closes.
    if (!SaveConfiguration(app_, error)) prompts_.Message("The settings could not be saved. " + error, Prompts::Icon::Exclamation);
    event->accept();
}

int32_t mdiMain::ClickedEvent() const {
    // The event, not the label: the page may be laid out again while the menu is open.
    return EventInSong(song_, clickedEvent) ? clickedEvent : 0;
}

void mdiMain::lblWord_MouseDown(int32_t label, const QPoint& globalPosition) {
    clickedWord = label;
    // Only labels 1 to labelsUsed carry an event, in their tag; any other label gives 0 and no
    // menu.
    clickedEvent = label >= 1 && label <= page_.labelsUsed ? page_.lblWord[label].tag : 0;
    const int32_t event = ClickedEvent();
    if (event == 0) return;
    const bool chordLabel = IsChordEvent(song_[event]);
    // Newline and Attach chord are hidden in chords mode, and in chords-and-lyrics mode when the
    // clicked label is a chord; Delete and Edit always show.
    const bool lyricsOnly = page_.displayMode == kModeChords || (page_.displayMode == kModeChordsAndLyrics && chordLabel);
    mnuWordNewline->setVisible(!lyricsOnly);
    mnuWordAddChord->setVisible(!lyricsOnly);
    // Shown without waiting for it, so that a song playing goes on while the menu is open.
    mnuWordClick->popup(globalPosition);
}

void mdiMain::LayOutKeepingPlace() {
    // The page's top is kept across the layout and put back, and SyncPage then shows the page at
    // that place, so an edit does not scroll the view.
    const int32_t top = page_.top;
    sequencer_->LayoutLyricsPage();
    page_.top = top;
    sequencer_->SyncPage();
}

void mdiMain::mnuWordDelete_Click() {
    const int32_t event = ClickedEvent();
    if (event == 0) return;
    // The player is told about the event before it is deleted, while the event is still in the
    // song.
    player_.StepPastEvent(event);
    DeleteWordEvent(song_, event);
    clickedWord = 0;
    LayOutKeepingPlace();
}

void mdiMain::mnuWordNewline_Click() {
    const int32_t event = ClickedEvent();
    if (event == 0) return;
    InsertNewlineAfter(song_, event);
    LayOutKeepingPlace();
}

void mdiMain::mnuWordEdit_Click() {
    const int32_t event = ClickedEvent();
    if (event == 0) return;
    // A chord label is edited in the chord dialog, preselected with its chord.
    if (IsChordEvent(song_[event])) {
        ShowChordDialog(event, true);
        return;
    }
    // A dialog stops the song: it would otherwise hang on a held note until the dialog closes.
    if (IsPlaying()) StopPlaying();
    // The dialog's callback returns false, after telling the user, when the text holds a character
    // the song's text encoding cannot store; it returns true once the text is set.
    frmLyricEvent dialog(this, QString::fromStdU16String(DecodeSongText(song_[event].text, song_.textEncoding)), [this, event](const QString& text) {
        char32_t unencodable = 0;
        if (SetLyricText(song_, event, text.toStdU16String(), unencodable)) return true;
        prompts_.Message("The song's text cannot hold the character " + DescribeCharacter(unencodable) + ".",
                         Prompts::Icon::Exclamation);
        return false;
    });
    dialog.exec();
    LayOutKeepingPlace();
}

void mdiMain::mnuWordAddChord_Click() {
    const int32_t event = ClickedEvent();
    if (event == 0) return;
    ShowChordDialog(event, false);
}

void mdiMain::ShowChordDialog(int32_t event, bool chordLabel) {
    if (IsPlaying()) StopPlaying();
    // Editing a chord starts from its current symbol; attaching a new one starts from an empty
    // choice.
    const ChordChoice preselected =
        chordLabel ? ChordChoiceOfSymbol(ChordSymbol(song_[event].text)) : ChordChoice{};
    frmChordEvent dialog(this, preselected);
    if (dialog.exec() == QDialog::Accepted) ApplyChordChoice(song_, event, chordLabel, dialog.Choice());
    // The page is laid out again whether the dialog was accepted or cancelled.
    LayOutKeepingPlace();
}

void mdiMain::CopyOrCut(int32_t from, int32_t thru, bool cut) {
    CopyBars(song_, from, thru, cut);
    // Paste becomes available once bars have been copied or cut; the clearEditors hook disables it
    // again when the song is replaced.
    mnuEditPaste->setEnabled(true);
    ShowUndoEntry();
    LayOutKeepingPlace();
}

void mdiMain::mnuEditCopy_Click() {
    auto message = [this](const std::string& text) { prompts_.Message(text, Prompts::Icon::None); };
    frmCopy dialog(this, [this](int32_t from, int32_t thru) { CopyOrCut(from, thru, false); }, message);
    dialog.exec();
}

void mdiMain::mnuEditCut_Click() {
    auto message = [this](const std::string& text) { prompts_.Message(text, Prompts::Icon::None); };
    frmCut dialog(this, [this](int32_t from, int32_t thru) { CopyOrCut(from, thru, true); }, message);
    dialog.exec();
}

void mdiMain::mnuEditPaste_Click() {
    // Shown without waiting for it: the song stays at hand while the bar is chosen.
    if (pasteWindow_ == nullptr) {
        // The paste window is made once and kept. Its callback returns false, after showing the
        // error, when PasteBars fails; otherwise the undo entry and the page are updated.
        pasteWindow_ = new frmPaste(
            this,
            [this](int32_t bar) {
                std::string error;
                if (!PasteBars(song_, bar, error)) {
                    prompts_.Message(error, Prompts::Icon::Exclamation);
                    return false;
                }
                ShowUndoEntry();
                LayOutKeepingPlace();
                return true;
            },
            [this](const std::string& text) { prompts_.Message(text, Prompts::Icon::None); });
    }
    pasteWindow_->show();
    pasteWindow_->raise();
    pasteWindow_->activateWindow();
}

void mdiMain::StartUp(const std::vector<std::string>& told) {
    ShowTextSettings();
    // Pending events are handled so that the text settings show before the MIDI Out menu is built.
    QApplication::processEvents();
    BuildMidiOutMenu();
    // The song open last; one that has gone since leaves an empty song under its name.
    const std::string last = song_.MidiFile;
    // A song named on the command line takes its place (it is opened below).
    const bool named = !startSong.empty() && QFileInfo(QString::fromStdString(startSong)).isFile();
    // Three cases: with a song named on the command line or no last song, an empty song; with a
    // last song that is gone, an empty song under its name; else the last song is loaded.
    if (named || TrimSpaces(last).empty()) {
        song_.NewSong();
    } else if (FindFile(last).empty()) {
        song_.NewSong();
        song_.MidiFile = last;
        ShowCaption();
    } else {
        // The last path is split at its final slash: "songs/a.kar" gives folder "songs" and name
        // "a.kar"; a path with no slash gives folder "." and the whole path as its name.
        const size_t slash = last.rfind('/');
        const std::string midiDir = settings_.MidiDir;  // reloading is no choice of a folder
        LoadSong(QString::fromStdString(slash == std::string::npos ? "." : last.substr(0, slash)),
                 QString::fromStdString(slash == std::string::npos ? last : last.substr(slash + 1)));
        // LoadSong stores the folder it read from, so the saved MIDI folder is put back
        // afterwards.
        settings_.MidiDir = midiDir;
    }
    sequencer_->SelectDisplayMode(page_.displayMode);
    FillScreen();
    // The messages gathered while the configuration was read are shown only now, after the screen
    // is filled, followed by any offer of a recovery copy and then the song named on the command
    // line.
    for (const std::string& text : told) prompts_.Message(text, Prompts::Icon::Exclamation);
    OfferRecovery();
    // A named song that is not there is told, and the song open last stays.
    if (!startSong.empty()) OpenSongFile(startSong);
}

}  // namespace corvane
