#pragma once

#include <cstdint>
#include <ctime>
#include <string>
#include <string_view>
#include <vector>

namespace corvane {

class Song;

// Autosave and recovery: while a song has unsaved changes, a copy of it is kept in the per-user
// recovery folder, so that a crash or a power cut loses at most a minute of work. Each song has
// two files there, named from its path by RecoveryKey: KEY.mid, the song as a save would write
// it, and KEY.origin, which names the song's own file (empty for an unnamed song); a third,
// KEY.lyrics, holds the lyrics editor's unsaved text when there is one.

// The folder of the recovery copies: $XDG_STATE_HOME/corvane/recovery, or
// $HOME/.local/state/corvane/recovery when that is not set (or not an absolute path); empty when
// neither is known.
std::string DefaultRecoveryFolder();

// The file name stem of a song's copies: the song's file title with every character but
// letters, digits, '.', '_' and '-' replaced, shortened, and the hash of the whole path, so any
// path gives a plain name inside the folder ("untitled-..." for an unnamed song).
std::string RecoveryKey(const std::string& songPath);

// The paths of a song's two files in `folder`.
std::string RecoveryCopyPath(const std::string& folder, const std::string& songPath);
std::string RecoveryOriginPath(const std::string& folder, const std::string& songPath);
std::string RecoveryEditorPath(const std::string& folder, const std::string& songPath);

// Writes the song's copy (the origin file first, then the editor's text, then the song) through
// the safe file replacement, making the folder when needed (readable by the user only). The
// song's own file and its changed mark are left alone; `editorText` (UTF-8, empty for none) is
// the lyrics editor's unsaved text. `lastWritten` holds a fingerprint of the copy last written
// (0 for none): the same song and text under the same name are not written again. False with
// `error` set when it could not be written.
bool WriteRecoveryCopy(const std::string& folder, Song& song, uint64_t& lastWritten, std::string& error,
                       std::string_view editorText = {});

// Removes a song's copy, its origin file and its editor text; nothing happens when there are none.
void RemoveRecoveryCopy(const std::string& folder, const std::string& songPath);

// One copy found in the recovery folder.
struct RecoveryEntry {
    std::string copyPath;    // KEY.mid
    std::string originPath;  // KEY.origin
    std::string editorPath;  // KEY.lyrics, when the editor's text was copied too
    std::string songPath;    // the song's own file, as the origin file names it; empty: unnamed
    int64_t savedAt = 0;     // when the copy was written, nanoseconds since 1970
    bool damaged = false;    // the copy or its origin file cannot be read
    std::string problem;     // why, for the user
};

// Every copy in the folder, newest first; each copy is read in full to see it is sound. An origin
// file without its copy (left by a crash between the two writes) holds no work and is removed.
std::vector<RecoveryEntry> ScanRecoveryFolder(const std::string& folder);

// Whether the copy holds work the song's own file lacks: the song is unnamed, its file is gone,
// or the copy was written after the file was last saved.
bool RecoveryIsNewer(const RecoveryEntry& entry);

// Keeps a damaged copy aside under a new name (KEY.mid.damaged, or .damaged-2, -3 ...) with its
// origin file beside it, so that it is never lost and never offered again; `keptAs` names it.
bool KeepRecoveryAside(const RecoveryEntry& entry, std::string& keptAs, std::string& error);

// Removes a copy the user declined.
void RemoveRecoveryEntry(const RecoveryEntry& entry);

// Reads a copy into the song under its own name, as a changed song unless only the editor's text
// had changed, and the editor's text (UTF-8) into `editorText` when given (empty when the copy
// has none, as copies made before the text was kept have not); false with `error` set when the
// copy cannot be read (the song is then empty).
bool ReadRecoveryCopy(Song& song, const RecoveryEntry& entry, std::string& error, std::string* editorText = nullptr);

// The moment a copy was written, in local time: "2026-12-13 06:40".
std::string RecoveryTimeText(int64_t savedAtNs);

// The question offering a copy: "Recover the unsaved changes to NAME from TIME?".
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
