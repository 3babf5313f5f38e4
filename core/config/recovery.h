#pragma once

#include <cstdint>
#include <ctime>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "core/common/progress.h"

namespace corvane {

class Song;

// Autosave and recovery: while a song has unsaved changes, a copy of it is kept in the per-user
// recovery folder, so that a crash or a power cut loses at most a minute of work. Each song has
// two files there, named from its path by RecoveryKey: KEY.mid, the song as a save would write
// it, and KEY.origin, which names the song's own file (empty for an unnamed song); a third,
// KEY.lyrics, holds the lyrics editor's unsaved text when there is one. KEY.lock, never
// replaced, is held locked by the program whose copy it is for as long as that program runs, so
// that a second program on the same folder neither offers, removes nor writes over it; a song
// whose copy another program holds is copied under KEY-2, KEY-3 ... instead.
// The program's files there are written in place of any link planted at their names.

// The locks this program holds on copies in the recovery folder. Another RecoveryLocks, also in
// the same process, is another program: its locks and these exclude each other.
class RecoveryLocks {
public:
    RecoveryLocks() = default;
    RecoveryLocks(const RecoveryLocks&) = delete;
    RecoveryLocks& operator=(const RecoveryLocks&) = delete;
    ~RecoveryLocks();  // lets go of every lock; the copies stay for the next start

    // Takes the lock of the copy at `copyPath` (KEY.mid) unless another program holds it; true
    // when this program holds it now.
    bool Take(const std::string& copyPath);
    bool Holds(const std::string& copyPath) const;
    // Lets go of a copy's lock; `removeLockFile` when the copy itself has gone.
    void Release(const std::string& copyPath, bool removeLockFile = false);

private:
    std::vector<std::pair<std::string, int>> held_;  // copy path, locked descriptor
};

// The folder of the recovery copies: $XDG_STATE_HOME/corvane/recovery, or
// $HOME/.local/state/corvane/recovery when that is not set (or not an absolute path); empty when
// neither is known.
std::string DefaultRecoveryFolder();

// False, with `error` for the user, when the folder exists but is not a folder of this user's:
// copies there could be read, planted or removed by someone else.
bool RecoveryFolderIsOwn(const std::string& folder, std::string& error);

// The file name stem of a song's copies: the song's file title with every character but
// letters, digits, '.', '_' and '-' replaced, shortened, and the hash of the whole path, so any
// path gives a plain name inside the folder ("untitled-..." for an unnamed song).
std::string RecoveryKey(const std::string& songPath);

// The paths of a song's first copy and the files beside it in `folder`.
std::string RecoveryCopyPath(const std::string& folder, const std::string& songPath);
std::string RecoveryOriginPath(const std::string& folder, const std::string& songPath);
std::string RecoveryEditorPath(const std::string& folder, const std::string& songPath);

// Writes the song's copy (the origin file first, then the editor's text, then the song) through
// the safe file replacement, making the folder when needed (readable by the user only), under
// the first of the song's copy names that this program holds or can lock. The song's own file
// and its changed mark are left alone; `editorText` (UTF-8, empty for none) is the lyrics
// editor's unsaved text. `lastWritten` holds a fingerprint of the copy last written (0 for
// none): the same song and text under the same name are not written again. False with `error`
// set when it could not be written.
bool WriteRecoveryCopy(RecoveryLocks& locks, const std::string& folder, Song& song, uint64_t& lastWritten,
                       std::string& error, std::string_view editorText = {});

// Removes the song's copies this program holds, and a first copy no running program holds (one
// left by an earlier run), each with its origin file and editor text.
void RemoveRecoveryCopy(RecoveryLocks& locks, const std::string& folder, const std::string& songPath);

// One copy found in the recovery folder.
struct RecoveryEntry {
    std::string copyPath;    // KEY.mid
    std::string originPath;  // KEY.origin
    std::string editorPath;  // KEY.lyrics, when the editor's text was copied too
    std::string songPath;    // the song's own file, as the origin file names it; empty: unnamed
    int64_t savedAt = 0;     // when the copy was written, nanoseconds since 1970
    uint64_t size = 0;       // of the copy, in bytes
    bool damaged = false;    // the copy or its origin file cannot be read
    std::string problem;     // why, for the user
};

// Every copy in the folder that no other running program holds, newest first; `locks` takes
// each one's lock (let go of those that are not offered). Only the origin file and the outline
// of the copy are read, so that a big copy is offered at once. An origin file without its copy
// (left by a crash between the two writes) holds no work and is removed.
std::vector<RecoveryEntry> ScanRecoveryFolder(RecoveryLocks& locks, const std::string& folder);

// Whether the copy holds work the song's own file lacks: the song is unnamed, its file is gone,
// or the copy was written after the file was last saved.
bool RecoveryIsNewer(const RecoveryEntry& entry);

// Keeps a damaged copy aside under a new name (KEY.mid.damaged, or .damaged-2, -3 ...) with its
// origin file beside it, so that it is never lost and never offered again; `keptAs` names it.
bool KeepRecoveryAside(const RecoveryEntry& entry, std::string& keptAs, std::string& error);

// Removes a copy the user declined, with its lock.
void RemoveRecoveryEntry(RecoveryLocks& locks, const RecoveryEntry& entry);

// Reads a copy into the song under its own name, as a changed song unless only the editor's text
// had changed, and the editor's text (UTF-8) into `editorText` when given (empty when the copy
// has none, as copies made before the text was kept have not); false with `error` set when the
// copy cannot be read (the song is then empty). `progress` hears how far the reading is; when it
// answers false the reading stops and returns false with `error` empty.
bool ReadRecoveryCopy(Song& song, const RecoveryEntry& entry, std::string& error, std::string* editorText = nullptr,
                      const Progress& progress = {});

// The moment a copy was written, in local time: "2026-12-13 06:40".
std::string RecoveryTimeText(int64_t savedAtNs);

// The question offering a copy: "Recover the unsaved changes to NAME from TIME?", with the
// control characters of the name shown as escapes, so that no line break hides part of it.
std::string RecoveryQuestion(const RecoveryEntry& entry);

// When the next copy is due, from the program's millisecond clock: a song that stays changed is
// copied one interval after its change was first seen, and then every interval.
class AutosaveSchedule {
public:
    static constexpr uint32_t kIntervalMs = 60000;

    // Whether a copy is due at `now`; a song without changes starts the count afresh.
    bool Due(uint32_t now, bool songChanged);
    // A copy was written (or tried) at `now`: the next one is an interval later.
    void Written(uint32_t now);
    void Reset() { counting_ = false; }

private:
    bool counting_ = false;
    uint32_t since_ = 0;
};

}  // namespace corvane
