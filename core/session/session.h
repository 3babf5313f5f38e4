#pragma once

#include <cstdint>
#include <functional>
#include <string>

#include "core/common/progress.h"
#include "core/common/settings.h"
#include "core/config/recovery.h"
#include "core/page/page_layout.h"
#include "core/playback/midi_out.h"
#include "core/playback/mixer.h"
#include "core/playback/mixer_follower.h"
#include "core/playback/page_follower.h"
#include "core/playback/patch_names.h"
#include "core/playback/player.h"
#include "core/playlist/playlist.h"
#include "core/songstore/song.h"

namespace corvane {

class Clock;
class MidiDeviceLayer;
class Prompts;

// How reading a song in place of the open one ended.
enum class LoadOutcome { Loaded, Failed, Cancelled };

// What the session needs from the windows: the file chooser and the lyrics editor, which live
// there. Every call may be left empty (no editor, no chooser).
struct SessionView {
    // Save As's file chooser: the path chosen, or "" when the user called it off.
    std::function<std::string()> chooseSongToSave;
    // Whether the editor's text changed since it was last opened, saved or taken from the song;
    // whether that leaves typed lyrics to save (an empty editor holds none); and saving them
    // (Save textfile...): false when that was called off or failed.
    std::function<bool()> editorTextChanged;
    std::function<bool()> editorTextNeedsSaving;
    std::function<bool()> saveEditorText;
    // The editor's text, for the recovery copy of unsaved work.
    std::function<std::string()> editorText;
    // Reads a recovery copy in place of the song with its progress shown; the editor's text
    // that came with it goes back into the editor.
    std::function<LoadOutcome(const RecoveryEntry&, std::string& problem)> readRecoveryCopy;
    // The song was saved under a name, or another song took its place: the caption shows it.
    std::function<void()> songShown;
};

// What nonstop play shows while it runs; every call may be left empty (a window that has gone
// leaves them all empty, and nonstop play then ends).
struct NonstopView {
    // The playlist with its selected line.
    std::function<void()> showList;
    // The menus nonstop play keeps off until the list ends (the player gives them back at each stop).
    std::function<void(bool)> setMenusEnabled;
    // A song of the list is about to be read over the open one (its undo entry and start bar go),
    // and has been read (the caption and the mixer show it).
    std::function<void()> songLeaving;
    std::function<void()> songRead;
    // The seconds left before the next song; 0 clears them.
    std::function<void(int)> showCountdown;
    // Waits a second with the windows running; false when the wait was cut short. Without it
    // the session sleeps on its clock.
    std::function<bool()> waitOneSecond;
    // Whether the window is still there and shown: nonstop play ends when it is closed.
    std::function<bool()> windowShown;
};

// The open song and everything that belongs to it, and the work behind the File menu: the
// save questions, Save, Save As, New, and the copies of unsaved work for recovery. The windows
// call it and redraw; its questions go through Prompts and its time through Clock.
class Session {
public:
    Session(MidiDeviceLayer& devices, Prompts& shownPrompts, Clock& programClock);
    Session(const Session&) = delete;
    Session& operator=(const Session&) = delete;

    Prompts& prompts;
    Clock& clock;  // the player's clock, which also times the autosave
    Song song;
    Page page;
    Settings settings;
    PatchNames patchNames;
    MidiOut midiOut;
    Mixer mixer;
    Player player;
    PageFollower pageFollower;
    MixerFollower mixerFollower;
    SessionView view;
    Playlist playlist;
    NonstopView nonstopView;

    // Before the song and the editor are left (New, Open, nonstop play, Exit): asks about the
    // editor's changed lyrics, then about the changed song; false when either was called off.
    bool AskSaveWork();
    // Asks whether to save a changed song (Save, Discard or Cancel); false when the user called
    // off the action that asked: Cancel, or a Save that did not happen.
    bool AskSaveChanges();
    // "Save": under the song's name (as .kar), or as Save As for a song without one. False when
    // nothing was written.
    bool Save();
    // "Save As": under the name the chooser gives; a save that wrote nothing keeps the old name.
    bool SaveAs();
    // "New": an empty song, once the save questions allow it. False when called off.
    bool NewSong();
    // Reads the song file at `path` in place of the song; a cancelled read keeps the song, a
    // failed one leaves an empty song without a name (so that Save never writes over the file).
    LoadOutcome Load(const std::string& path, Prompts& readPrompts, const Progress& progress);

    // Nonstop play: the songs of the playlist from its selected line (the first when none is),
    // each read over the one before and played to its end, with the song delay's countdown or a
    // stop between songs as the settings say. Asks the save questions first; false when they
    // were called off. Returns when the list has ended or nonstop play was stopped.
    bool PlayNonstop();
    // "Stop" while nonstop play runs: the song playing stops, and so does the countdown.
    void StopNonstop();
    bool NonstopPlaying() const { return nonstopPlaying_; }

    // Autosave and recovery of unsaved changes.
    // The folder of the recovery copies; empty turns autosave and recovery off.
    std::string recoveryFolder;
    // While a song plays, a copy is written only for a song of at most this many records (a few
    // milliseconds of writing between two notes); a bigger one waits until the song stops.
    int32_t recordsCopiedWhilePlaying = 100000;
    // Called every second or so: a copy is written once the song has been changed for a minute
    // of the program's clock, and every minute after.
    void AutosaveTick();
    // Writes the changed song's copy at once; true when one was written.
    bool WriteRecovery();
    // Removes the copy of the current song: it was saved, or its changes were given up.
    void RemoveRecovery();
    // Leaves the copy just written for the next start: nonstop play reads the next song over it.
    void KeepRecoveryBeforeNextSong();
    // At start: offers each recovery copy newer than its song, and keeps damaged ones aside.
    // True when a copy was read in place of the song.
    bool OfferRecovery();

    // Asks whether to save the editor's changed lyrics (Save, Discard or Cancel) before they are
    // replaced or left; false when the user called the action off or the text was not saved.
    bool OfferToSaveEditorText();

private:
    bool EditorTextNeedsSaving() const { return view.editorTextNeedsSaving && view.editorTextNeedsSaving(); }
    bool WriteSong();
    // Reads one song of the list over the open one and plays it to its end or a stop.
    void PlayListSong(int32_t entry);
    bool NonstopWindowShown() const { return nonstopView.windowShown && nonstopView.windowShown(); }
    void Shown() {
        if (view.songShown) view.songShown();
    }

    bool nonstopPlaying_ = false;
    AutosaveSchedule autosave_;
    bool recoveryReady_ = false;         // the start's offer is over: copies may be written and removed
    bool recoveryHeld_ = false;          // a copy was written for `recoveryFor_`
    std::string recoveryFor_;            // the song name that copy was written under
    uint64_t recoveryWritten_ = 0;       // the fingerprint of that copy
    bool autosaveFailureShown_ = false;  // a failed copy is told once until one succeeds
    RecoveryLocks recoveryLocks_;        // the copies this session keeps, locked while it runs
};

// Puts the song read into `read` in place of `song`, which has just started a new song: the
// records keep their numbers, and the song keeps what a new song keeps (the windows' hooks).
void TakeReadSong(Song& song, Song& read);

}  // namespace corvane
