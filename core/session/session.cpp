#include "core/session/session.h"

#include <stdexcept>

#include "core/common/file_helpers.h"
#include "core/common/prompts.h"
#include "core/config/recent_files.h"
#include "core/playback/clock.h"
#include "core/songstore/midi_file_reader.h"
#include "core/songstore/midi_file_writer.h"

namespace corvane {

Session::Session(MidiDeviceLayer& devices, Prompts& shownPrompts, Clock& programClock)
    : prompts(shownPrompts), clock(programClock), midiOut(devices, shownPrompts), player(song, midiOut, programClock),
      pageFollower(song, page, programClock), mixerFollower(song, mixer, patchNames) {
    // At a stop the page is put back before the mixer shows the start bar again.
    player.AddListener(pageFollower);
    player.AddListener(mixerFollower);
}

bool Session::AskSaveWork() {
    // The lyrics first: a Discard of the song's changes is final, and nothing may be asked after it.
    if (!OfferToSaveEditorText()) return false;
    return !song.Changed() || AskSaveChanges();
}

bool Session::OfferToSaveEditorText() {
    if (!EditorTextNeedsSaving()) return true;
    switch (prompts.SaveDiscardCancel("The lyrics in the editor have been changed, save them?")) {
        // A text that could not be saved, or whose saving was called off, is not given up.
        case Prompts::SaveAnswer::Save: return view.saveEditorText && view.saveEditorText();
        case Prompts::SaveAnswer::Discard:
            // Nothing else unsaved is left in the recovery copy.
            if (!song.Changed()) RemoveRecovery();
            return true;
        case Prompts::SaveAnswer::Cancel: break;
    }
    return false;
}

bool Session::AskSaveChanges() {
    switch (prompts.SaveDiscardCancel("File has been changed, save it?")) {
        case Prompts::SaveAnswer::Save: return Save();
        case Prompts::SaveAnswer::Discard:
            RemoveRecovery();
            return true;
        case Prompts::SaveAnswer::Cancel: break;
    }
    return false;
}

bool Session::Save() {
    if (TrimSpaces(song.MidiFile).empty()) return SaveAs();
    song.MidiFile = WithExtension(song.MidiFile, ".kar");
    return WriteSong();
}

bool Session::SaveAs() {
    const std::string chosen = view.chooseSongToSave ? TrimSpaces(view.chooseSongToSave()) : std::string();
    // A folder without a file name in it is no name to save under: nothing is saved.
    if (chosen.empty() || chosen.back() == '/') return false;
    const std::string previous = song.MidiFile;
    song.MidiFile = WithExtension(chosen, ".kar");
    // A save that wrote nothing leaves the song under the name it had.
    if (WriteSong()) return true;
    song.MidiFile = previous;
    return false;
}

bool Session::WriteSong() {
    // The question comes before the work; the writer only says what went wrong, and it is shown
    // here. A save that wrote nothing (cancelled or failed) leaves the song marked as changed.
    if (!FindFile(song.MidiFile).empty() && !prompts.OkCancel("File " + song.MidiFile + " already exists, overwrite?")) {
        return false;
    }
    if (const SaveProblem problem = SaveSongFile(song)) {
        prompts.Message(problem.message, problem.critical ? Prompts::Icon::Critical : Prompts::Icon::Exclamation);
        return false;
    }
    RemoveRecovery();
    song.MarkSaved();
    AddRecentFile(settings.recentFiles, song.MidiFile);
    // The song is now the file just written, with nothing unsaved.
    Shown();
    return true;
}

bool Session::NewSong() {
    if (player.IsPlaying()) player.StopPlaying();
    if (!AskSaveWork()) return false;
    RemoveRecovery();
    song.NewSong();
    return true;
}

LoadOutcome Session::Load(const std::string& path, Prompts& readPrompts, const Progress& progress) {
    // The file is read beside the song, so that a cancelled load leaves the song as it was,
    // with the values of the song that reading goes by.
    Song incoming;
    incoming.lyricEventType = song.lyricEventType;
    incoming.runningStatus = song.runningStatus;
    incoming.chosenTextEncodings = song.chosenTextEncodings;
    incoming.chosenTextEncodings.erase("");
    incoming.MidiFile = path;
    bool cancelled = false;
    const Progress watched = [&progress, &cancelled](double share) {
        if (progress && !progress(share)) cancelled = true;
        return !cancelled;
    };
    // The reader says what went wrong; it is shown here, once the reading is over.
    std::vector<std::string> told;
    const bool read = ReadSongFile(incoming, path, told, watched);
    for (const std::string& text : told) readPrompts.Message(text, Prompts::Icon::Exclamation);
    if (cancelled) return LoadOutcome::Cancelled;
    song.NewSong();
    if (!read) return LoadOutcome::Failed;
    TakeReadSong(song, incoming);
    if (song.hooks.layoutPage) song.hooks.layoutPage();
    return LoadOutcome::Loaded;
}

bool Session::PlayNonstop() {
    if (nonstopPlaying_ || player.IsPlaying()) return false;
    // A changed song whose save was called off is not read over.
    if (!AskSaveWork()) return false;
    nonstopPlaying_ = true;
    auto call = [](const auto& f, auto... args) {
        if (f) f(args...);
    };
    int32_t entry = playlist.NextToPlay(playlist.FirstToPlay(), SongFileThere);
    while (entry >= 0 && nonstopPlaying_) {
        playlist.playing = entry;
        playlist.Select(entry);
        call(nonstopView.showList);
        if (entry > 0) PlayListSong(entry);
        // The window was closed while the song played.
        if (!nonstopPlaying_ || !NonstopWindowShown()) break;
        // The player gives every menu back when a song ends; these stay off until the list ends.
        call(nonstopView.setMenusEnabled, false);
        const int32_t next = playlist.NextToPlay(playlist.playing + 1, SongFileThere);
        if (next < 0) break;
        if (settings.stopBetweenSongs) {
            // The next song waits for "Play".
            playlist.Select(next);
            call(nonstopView.showList);
            break;
        }
        for (int32_t n = settings.songDelay; n > 0 && nonstopPlaying_ && NonstopWindowShown(); --n) {
            call(nonstopView.showCountdown, static_cast<int>(n));
            if (nonstopView.waitOneSecond) {
                nonstopView.waitOneSecond();
            } else {
                clock.SleepUntil(clock.Now() + 1000);
            }
        }
        call(nonstopView.showCountdown, 0);
        if (!nonstopPlaying_ || !NonstopWindowShown()) break;
        // Songs may have been added or removed during the countdown.
        entry = playlist.NextToPlay(playlist.playing + 1, SongFileThere);
        // The next song is read over this one: its changes go to the recovery folder first.
        if (entry >= 0) KeepRecoveryBeforeNextSong();
    }
    nonstopPlaying_ = false;
    playlist.playing = -1;
    call(nonstopView.setMenusEnabled, true);
    return true;
}

void Session::StopNonstop() {
    nonstopPlaying_ = false;
    if (player.IsPlaying()) player.StopPlaying();
}

void Session::PlayListSong(int32_t entry) {
    song.MidiFile = playlist.SongPath(entry);
    settings.MidiDir = playlist.FolderOf(entry);
    // The song is read over the one before without starting a new song; an undo snapshot of
    // the song before would otherwise be undone into this one, and its start bar kept.
    song.ClearUndoHistory();
    if (nonstopView.songLeaving) nonstopView.songLeaving();
    player.SetStartBar({});
    std::vector<std::string> told;
    const bool read = ReadSongFile(song, song.MidiFile, told);
    for (const std::string& text : told) prompts.Message(text, Prompts::Icon::Exclamation);
    // Nothing usable was read: an empty song without a name, so that no save writes over the file.
    if (!read) song.NewSong();
    if (nonstopView.songRead) nonstopView.songRead();
    if (read) player.PlaySong();
}

void Session::AutosaveTick() {
    if (!recoveryReady_ || recoveryFolder.empty()) return;
    if (!autosave_.Due(clock.Now(), song.Changed() || EditorTextNeedsSaving())) return;
    // Taps made while the song plays are kept too; only a big song, whose writing could hold up
    // a note, waits for the song to stop.
    if (player.IsPlaying() && song.HighestIndex() > recordsCopiedWhilePlaying) return;
    WriteRecovery();
}

bool Session::WriteRecovery() {
    autosave_.Written(clock.Now());
    const bool editorChanged = EditorTextNeedsSaving();
    if (!recoveryReady_ || recoveryFolder.empty() || !(song.Changed() || editorChanged)) return false;
    // The editor's unsaved lyrics are copied with the song they were typed for.
    const std::string editorText = editorChanged && view.editorText ? view.editorText() : std::string();
    std::string error;
    if (!WriteRecoveryCopy(recoveryLocks_, recoveryFolder, song, recoveryWritten_, error, editorText)) {
        if (!autosaveFailureShown_) {
            prompts.Message("The unsaved changes could not be copied for recovery. " + error, Prompts::Icon::Exclamation);
        }
        autosaveFailureShown_ = true;
        return false;
    }
    autosaveFailureShown_ = false;
    // A song that took another name leaves no copy under its old one.
    if (recoveryHeld_ && recoveryFor_ != song.MidiFile) RemoveRecoveryCopy(recoveryLocks_, recoveryFolder, recoveryFor_);
    recoveryHeld_ = true;
    recoveryFor_ = song.MidiFile;
    return true;
}

void Session::RemoveRecovery() {
    if (!recoveryReady_ || recoveryFolder.empty()) return;
    // Only the copy of changes being saved or given up: a copy that nonstop play left from an
    // earlier visit to this song stays for the next start.
    const bool editorChanged = view.editorTextChanged && view.editorTextChanged();
    if (song.Changed() || editorChanged) RemoveRecoveryCopy(recoveryLocks_, recoveryFolder, song.MidiFile);
    if (recoveryHeld_) RemoveRecoveryCopy(recoveryLocks_, recoveryFolder, recoveryFor_);
    recoveryHeld_ = false;
    recoveryWritten_ = 0;
    autosave_.Reset();
}

void Session::KeepRecoveryBeforeNextSong() {
    if (!song.Changed() && !EditorTextNeedsSaving()) return;
    WriteRecovery();
    // The copy now belongs to a song that is no longer open: nothing done to the next song
    // removes it, and it is offered at the next start.
    recoveryHeld_ = false;
    recoveryWritten_ = 0;
    autosave_.Reset();
}

bool Session::OfferRecovery() {
    std::string refused;
    if (!recoveryFolder.empty() && !RecoveryFolderIsOwn(recoveryFolder, refused)) {
        // Someone else's folder is neither read nor written: autosave is off, and the user told.
        prompts.Message(refused, Prompts::Icon::Exclamation);
        recoveryFolder.clear();
    }
    if (recoveryFolder.empty()) {
        recoveryReady_ = true;
        return false;
    }
    bool recovered = false;
    bool cancelled = false;
    for (const RecoveryEntry& entry : ScanRecoveryFolder(recoveryLocks_, recoveryFolder)) {
        std::string problem = entry.problem;
        if (!entry.damaged) {
            // One song is open at a time; the copies of other songs wait for the next start, as
            // does a copy older than its song's file until that song is next opened and left.
            if (recovered || cancelled || !RecoveryIsNewer(entry)) {
                recoveryLocks_.Release(entry.copyPath);
                continue;
            }
            if (!prompts.YesNo(RecoveryQuestion(entry))) {
                RemoveRecoveryEntry(recoveryLocks_, entry);
                continue;
            }
            // Only now is the copy read, with a progress bar: a big one takes a while.
            const LoadOutcome outcome = view.readRecoveryCopy ? view.readRecoveryCopy(entry, problem) : LoadOutcome::Failed;
            if (outcome == LoadOutcome::Cancelled) {
                // Not now: the copy stays for the next start, and so do the others.
                cancelled = true;
                recoveryLocks_.Release(entry.copyPath);
                continue;
            }
            if (outcome == LoadOutcome::Loaded) {
                // The copy is this session's own from now on: it keeps its lock and is written
                // over by the next autosave.
                recovered = true;
                recoveryHeld_ = true;
                recoveryFor_ = song.MidiFile;
                Shown();
                continue;
            }
        }
        // A copy that cannot be read is never thrown away: it is renamed, so that it is not
        // offered again, and the user is told where it is.
        std::string keptAs;
        std::string error;
        if (KeepRecoveryAside(entry, keptAs, error)) {
            recoveryLocks_.Release(entry.copyPath, true);
            prompts.Message("A recovery copy could not be read and is kept as " + keptAs + ". " + problem,
                            Prompts::Icon::Exclamation);
        } else {
            recoveryLocks_.Release(entry.copyPath);
            prompts.Message("A recovery copy could not be read. " + problem + " " + error, Prompts::Icon::Exclamation);
        }
    }
    // From here on copies are written and removed; not before, so that loading the song open
    // last could not remove the copy about to be offered.
    recoveryReady_ = true;
    return recovered;
}

void TakeReadSong(Song& song, Song& read) {
    for (int32_t r = kLastHead + 1; r <= read.HighestIndex(); ++r) {
        // A new song's pool hands out its records in order, so each lands on its own number.
        if (song.NewEvent(0, 0, 0, 0, {}, 0) != r) throw std::logic_error("a new song's records are not in order");
        song[r] = std::move(read[r]);
    }
    for (int32_t head = 1; head <= kLastHead; ++head) song[head] = read[head];
    song.header() = read.header();
    song.fileFormat = read.fileFormat;
    song.trackCount = read.trackCount;
    song.trackNames = std::move(read.trackNames);
    song.currentTrack = read.currentTrack;
    song.runningStatus = read.runningStatus;
    song.textEncoding = read.textEncoding;
    song.MidiFile = read.MidiFile;
    song.MarkSaved();
}

}  // namespace corvane
