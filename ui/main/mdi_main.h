#pragma once

#include <QAction>
#include <QMainWindow>
#include <QMenu>
#include <QTimer>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "core/common/settings.h"
#include "core/config/recovery.h"
#include "core/page/page_layout.h"
#include "core/playback/player.h"
#include "core/session/session.h"
#include "ui/karaoke/frm_sequencer.h"

namespace corvane {

struct AppParts;
struct LrcTiming;
struct TapRun;
class Mixer;
class Prompts;
class frmLoad;
class frmMixer;
class frmPaste;
class HelpWindow;
class PlaylistStrip;
class SingerView;

// The main window: the menu bar, the karaoke window inside it, and the song-file commands.
class mdiMain : public QMainWindow {
    Q_OBJECT
public:
    // The smallest outer size, in twips: the editor strip's controls up to the lyrics editor,
    // the editor at least 2000 wide, and room for a few lines of the page.
    static constexpr int kMinimumWidth = 5940 + 2000 + 155;
    static constexpr int kMinimumHeight = 5400;

    explicit mdiMain(AppParts& app);
    ~mdiMain() override;

    frmSequencer* sequencer() const { return sequencer_; }
    frmLoad* loader() const { return loader_; }
    HelpWindow* help() const { return help_.get(); }
    frmMixer* mixerWindow() const { return mixerWindow_; }

    // The rest of the start once the window is shown: the output device, the song open last,
    // the display mode, the mixer; then what the user must be told (`told`).
    void StartUp(const std::vector<std::string>& told = {});
    // Lists the MIDI outputs in Settings > "MIDI Out" and opens the chosen one.
    void BuildMidiOutMenu();
    void mnuOut_Click(int index);
    // Settings > "MIDI Out"'s entries, one for each output, in the order of their numbers.
    const std::vector<QAction*>& OutEntries() const { return mnuOut; }
    void mnuMixer_Click();
    // Asks whether to save a changed song (Save, Discard or Cancel); false when the user called
    // off the action that asked: Cancel, or a Save that did not happen (a song without a name
    // whose Save As was cancelled, or a failed write).
    bool AskSaveChanges();
    // Before the song and the editor are left (New, Open, nonstop play, Exit): asks about the
    // editor's changed lyrics, then about the changed song; false when either was called off.
    bool AskSaveWork();
    // The caption: "Corvane - " and the song's file name (or "Corvane" for a song without one),
    // with the mark for unsaved changes.
    void ShowCaption();
    // Marks the caption while the song or the editor's lyrics have unsaved changes.
    void ShowChanged();
    // Loads a song from the File loader; false when the user called it off.
    bool LoadSong(const QString& folder, const QString& name);
    void ShowHelpTopic(const QString& topic);

    void mnuFilNew_Click();
    void mnuFilOpen_Click();
    bool mnuFilSave_Click();
    bool mnuFilSaveAs_Click();
    // Save As's file chooser in the song folder: the path chosen, or "" when called off.
    std::string ChooseSongToSave();
    void mnuWindowEditor_Click();
    void mnuWindowPLaylist_Click();
    void mnuHelpAbout_Click();
    // Whole-song edits of the Edit menu.
    void mnuEditTranspose_Click();
    void mnuEditGM_Click();
    void mnuEditType0_Click();
    // The page's popup menu for a label (right button), and its entries.
    void lblWord_MouseDown(int32_t label, const QPoint& globalPosition);
    void mnuWordDelete_Click();
    void mnuWordEdit_Click();
    void mnuWordNewline_Click();
    void mnuWordAddChord_Click();

    int32_t clickedWord = 0;  // the page label last right-clicked
    int32_t clickedEvent = 0;  // and its event, which the popup's entries act on

    // Closes the main window and opens it again (after a change of the wallpaper), without
    // ending the program; set by the program's start.
    std::function<void()> restartProgram;

    // Keys and the save question.
    // The key shortcuts of the menu entries, the menus' mnemonics and Space for Play/Stop;
    // set up once, when the menus are built.
    void SetUpShortcuts();

    // Fonts, wallpaper and page colour.
    void mnuSetMainFont_Click();
    void mnuSetChordsFont_Click();
    void mnuSetEditorFontFixed_Click();
    void mnuSetEditorFontAll_Click();
    void mnuSetWallpaper_Click();
    // The font dialog for one font set, preset with it; on OK the set takes the chosen font
    // (its size in whole points) and true is returned; Cancel leaves the set as it was.
    bool ChooseFontSetting(FontSetting& font, bool fixedPitchOnly);
    // The page laid out again with the lyrics (chords) font.
    void ApplyLyricsFont();
    void ApplyChordsFont();
    // The saved editor font, toolbox wallpaper and page colour, applied to the karaoke window.
    void ApplySavedLook();

    // The playlist and nonstop play.
    void BuildPlaylistStrip();
    void mnuFilePlaylistNew_Click();
    void mnuFilePlaylistLoad_Click();
    void mnuFilePlaylistSave_Click();
    void mnuSetSongDelay_Click();
    // "Play" starts nonstop play at the selected line (the first song when none is), "Stop" ends it.
    void btnPlayList_Click();
    void File2_DblClick(int32_t entry);
    PlaylistStrip* playlistStrip() const { return playlistStrip_; }
    // Chooses a playlist file to save (or load) from a start folder and name; empty when
    // cancelled. The system's file dialog unless set (tests answer it from a script).
    std::function<QString(bool save, const QString& folder, const QString& name)> choosePlaylistFile;

private:
    // Loads `settings_.ListName` into the strip, telling what went wrong; true when loaded.
    bool LoadPlaylistFile();
    // The system's file dialog for a playlist; empty when cancelled.
    QString ChoosePlaylistFile(bool save);
    void SetPlaylistMenusEnabled(bool enabled);
    PlaylistStrip* playlistStrip_ = nullptr;

public:
    // Autosave and recovery of unsaved changes (the session keeps the copies; the window's timer
    // looks every second).
    void AutosaveTick();
    // At start: offers each recovery copy newer than its song, and keeps damaged ones aside.
    void OfferRecovery();
    QTimer* autosaveTimer = nullptr;

private:
    void SetUpAutosave();

public:
    // The text encoding of the song's lyrics.
    void BuildTextEncodingMenu(QMenu* menu);
    void ShowTextEncoding();
    // `name` an encoding, or "" for Auto: the page shows the song's text in it at once.
    void mnuTextEncoding_Click(const std::string& name);

    // Undo, redo and the bar clipboard.
    void mnuEditUndo_Click();
    void mnuEditRedo_Click();
    void mnuEditCopy_Click();
    void mnuEditCut_Click();
    void mnuEditPaste_Click();
    // The undo and redo entries' captions ("Undo tap", "Redo paste"), and whether there is
    // anything to undo or redo.
    void ShowUndoEntry();
    // The windows after an undo or a redo: the song counts as changed, the mixer and page follow.
    void ShowUndoneSong();
    frmPaste* pasteWindow() const { return pasteWindow_; }

    // Lyrics between the song, the editor and text files.
    void mnuEdit_Click();
    void mnuEditExtract_Click();
    void mnuEditRemove_Click();
    void mnuFilOpenText_Click();
    bool mnuFilSaveText_Click();
    // File > "Export LRC...": the lyrics with their times, for other players.
    void mnuFilExportLrc_Click();
    // File > "Import LRC timing...": the LRC's text goes into the editor and is tapped onto the
    // song at its times (lines in Lines mode, syllables otherwise).
    void mnuFilImportLrc_Click();
    // Asks whether to save the editor's changed lyrics (Save, Discard or Cancel) before they are
    // replaced or left; false when the user called the action off or the text was not saved.
    bool OfferToSaveEditorText();
    // Whether the editor holds lyrics changed since they were last opened, saved, extracted or
    // imported; an empty editor holds nothing to save.
    bool EditorTextNeedsSaving() const;
    // The program's file chooser in the song folder, for a file such as "LRC files (*.lrc)": the
    // path chosen, with `extension` added to a name saved without one; empty when called off.
    // Saving asks before it replaces a file.
    std::string ChooseSongFolderFile(bool save, const char* filter, const char* extension);
    // Long work with a progress bar and Cancel. File > "Export audio (WAV)...": the song as it
    // is heard (key, tempo, half speed) through the built-in synthesizer into a WAV file.
    void mnuFilExportAudio_Click();
    // How long loading or rendering runs before its progress dialog shows, in milliseconds.
    int progressDelayMs = 500;
    // Reads the song file at `path` in place of the song; a cancelled load keeps the song.
    LoadOutcome ReadSongShowingProgress(const std::string& path);
    // Taps an LRC file's lyrics onto the song at its times with a progress bar and Cancel;
    // false when cancelled (the caller takes back what was put in).
    bool ImportLrcShowingProgress(const LrcTiming& timing, bool words, TapRun& run);
    // Reads a recovery copy the user asked for in place of the song, with its editor text into
    // the editor; a failure says why in `problem`, and a failed or cancelled read keeps the song.
    LoadOutcome ReadRecoveryShowingProgress(const RecoveryEntry& entry, std::string& problem);
    void mnuTextType5_Click();
    void mnuTexttype1_Click();
    void mnuLinefeed13_Click();
    void mnuLinefeedSlash_Click();
    // Replaces the editor text with the file at textFilePath; false when it could not be read.
    bool ReadTextFile();
    // Writes the editor text to textFilePath, asking before it replaces a file; false when
    // nothing was written.
    bool SaveEditorText();
    // The check marks of the MIDI text type and the linefeed type, as the values are.
    void ShowTextSettings();
    // Runs mnuEdit_Click as the Edit menu opens, notes every change of the editor text and
    // shows the text settings.
    void SetUpLyricText();
    std::string textFilePath;        // the lyric text file last opened or saved
    // The editor text changed since it was last opened, saved, extracted or imported.
    bool editorTextChanged = false;


    // Desktop habits: File > "Recent files", songs dropped on the window or named at the start.
    void BuildRecentFilesMenu(QMenu* menu);
    // Lists the recent files in the menu, newest first.
    void ShowRecentFiles();
    void mnuFilRecent_Click(const std::string& path);
    // Opens a song file by its path as the File loader would (asking to save a changed song
    // first); a file that is not there is named in a message. False when nothing was loaded.
    bool OpenSongFile(const std::string& path);
    std::string startSong;  // the song named on the command line, opened by StartUp
    // The singer's view: View > "Singer's view" (F11) opens it full screen, and closes it.
    void mnuViewSinger_Click();
    SingerView* singerView() const { return singerView_; }

protected:
    void closeEvent(QCloseEvent* event) override;
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dropEvent(QDropEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void BuildMenus();
    bool IsPlaying() const;
    void StopPlaying();
    void SetMenusEnabled(bool enabled);
    // The mixer shows the state at the "start from" bar.
    void FillScreen();
    // The event of the label last right-clicked; 0 when it stands for none.
    int32_t ClickedEvent() const;
    // Lays the page out again after a correction, keeping its place in the viewport.
    void LayOutKeepingPlace();
    void ShowChordDialog(int32_t event, bool chordLabel);
    void CopyOrCut(int32_t from, int32_t thru, bool cut);

    AppParts& app_;
    Song& song_;
    Page& page_;
    Settings& settings_;
    Prompts& prompts_;
    MidiOut& midiOut_;
    Mixer& mixer_;
    Player& player_;
    frmSequencer* sequencer_;
    frmMixer* mixerWindow_;
    frmLoad* loader_ = nullptr;
    frmPaste* pasteWindow_ = nullptr;
    std::unique_ptr<HelpWindow> help_;
    // The menus and their entries; tests and other windows find them by their object names.
    QMenu* mnuTextEncoding = nullptr;
    QAction* mnuEditUndo;
    QAction* mnuEditRedo;
    QAction* mnuEditPaste;
    QAction* mnuFilOpenText;
    QAction* mnuFilSaveText;
    QAction* mnuTextType5;
    QAction* mnuTexttype1;
    QAction* mnuLinefeed13;
    QAction* mnuLinefeedSlash;
    QAction* mnuEditRemove;
    QAction* mnuEditExtract;
    QMenu* mnuFilE;
    QMenu* mnuFilePlaylist;
    QMenu* mnuWindow;
    QMenu* mnuSettings;
    QMenu* mnuEdit;
    QAction* mnuMixer;
    QMenu* mnuHelp;
    QMenu* mnuWordClick;
    QAction* mnuWordDelete;
    QAction* mnuWordEdit;
    QAction* mnuWordNewline;
    QAction* mnuWordAddChord;
    QMenu* mnuSetMidiOut;
    std::vector<QAction*> mnuOut;
    QMenu* mnuFilRecent = nullptr;
    QMenu* mnuView = nullptr;
    SingerView* singerView_ = nullptr;
    PlayerCallbacks playing_;  // what the window shows while a song plays
};

}  // namespace corvane
