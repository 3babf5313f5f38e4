#include "core/config/recovery.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <stdexcept>

#include "core/common/collecting_prompts.h"
#include "core/common/file_helpers.h"
#include "core/common/file_reading.h"
#include "core/common/safe_file.h"
#include "core/playback/clock.h"
#include "core/songstore/midi_file_reader.h"
#include "core/songstore/midi_file_writer.h"
#include "core/songstore/song.h"

namespace corvane {

namespace {

namespace fs = std::filesystem;

constexpr const char* kCopySuffix = ".mid";
constexpr const char* kOriginSuffix = ".origin";
constexpr const char* kEditorSuffix = ".lyrics";
constexpr const char* kLockSuffix = ".lock";
// A song open in this many programs at once gets no further copy.
constexpr int kCopyNames = 16;
constexpr auto kPrivate = SafeFileWriter::Link::Replace;
// The first line of an origin file; the song's path follows it, byte for byte, to the end.
constexpr const char* kOriginHeader = "Corvane recovery copy of\n";
constexpr uint64_t kMaxOriginBytes = 64 * 1024;
// The first line of an editor text file, and the line after it: whether the song had changes of
// its own or only the editor's text had changed. The text follows, byte for byte, to the end.
constexpr const char* kEditorHeader = "Corvane lyrics editor text\n";
constexpr const char* kSongChangedLine = "song changed\n";
constexpr const char* kSongUnchangedLine = "song unchanged\n";
constexpr uint64_t kMaxEditorBytes = 64ull << 20;
// A song file larger than this is no song anybody edits; a copy that size is damaged.
constexpr uint64_t kMaxCopyBytes = 512ull << 20;
constexpr size_t kTitleChars = 40;

uint64_t Fnv1a(const void* data, size_t size, uint64_t hash = 14695981039346656037ull) {
    const auto* bytes = static_cast<const uint8_t*>(data);
    for (size_t i = 0; i < size; ++i) {
        hash ^= bytes[i];
        hash *= 1099511628211ull;
    }
    return hash;
}

std::string Joined(const std::string& folder, const std::string& name) {
    return folder.empty() || folder.back() == '/' ? folder + name : folder + "/" + name;
}

bool EndsWith(const std::string& s, const std::string& end) {
    return s.size() >= end.size() && s.compare(s.size() - end.size(), end.size(), end) == 0;
}

// The copy's name without ".mid", which the files beside it share.
std::string StemOf(const std::string& copyPath) {
    return EndsWith(copyPath, kCopySuffix) ? copyPath.substr(0, copyPath.size() - std::strlen(kCopySuffix)) : copyPath;
}

// The song's n-th copy name: KEY.mid, then KEY-2.mid, KEY-3.mid ...
std::string CopyName(const std::string& folder, const std::string& songPath, int n) {
    const std::string key = RecoveryKey(songPath);
    return Joined(folder, (n == 1 ? key : key + "-" + std::to_string(n)) + kCopySuffix);
}

bool Exists(const std::string& path) {
    struct stat st {};
    return ::lstat(path.c_str(), &st) == 0;
}

// Removes a copy with the files beside it; its lock file last, while it is still held.
void RemoveCopyFiles(RecoveryLocks& locks, const std::string& copyPath) {
    const std::string stem = StemOf(copyPath);
    ::unlink(copyPath.c_str());
    ::unlink((stem + kOriginSuffix).c_str());
    ::unlink((stem + kEditorSuffix).c_str());
    locks.Release(copyPath, true);
}

uint32_t BigEndian32(const unsigned char* p) {
    return (uint32_t{p[0]} << 24) | (uint32_t{p[1]} << 16) | (uint32_t{p[2]} << 8) | p[3];
}

// Whether the copy has the outline of a whole song file: its header, and as many track chunks
// as the header names, each within the file. Only the chunk headers are read, so a copy of any
// size is looked at in a moment; the rest is read when the user asks for it.
bool CopyOutlineIsWhole(const std::string& path, uint64_t& size, std::string& error) {
    const FileDescriptor file = OpenRegularFile(path, size, error);
    if (!file.IsOpen()) return false;
    if (size > kMaxCopyBytes) {
        error = path + " is too large to be a song.";
        return false;
    }
    unsigned char head[14] = {};
    const uint32_t headerLength = ::pread(file.Get(), head, sizeof head, 0) == static_cast<ssize_t>(sizeof head) ? BigEndian32(head + 4) : 0;
    if (std::memcmp(head, "MThd", 4) != 0 || headerLength < 6 || headerLength > size) {
        error = path + " is not a MIDI file.";
        return false;
    }
    const unsigned tracks = (unsigned{head[10]} << 8) | head[11];
    uint64_t offset = 8 + uint64_t{headerLength};
    for (unsigned found = 0; found < tracks;) {
        unsigned char chunk[8] = {};
        if (offset + 8 > size || ::pread(file.Get(), chunk, sizeof chunk, static_cast<off_t>(offset)) != static_cast<ssize_t>(sizeof chunk) ||
            offset + 8 + BigEndian32(chunk + 4) > size) {
            error = path + " ends before its data do.";
            return false;
        }
        if (std::memcmp(chunk, "MTrk", 4) == 0) ++found;
        offset += 8 + uint64_t{BigEndian32(chunk + 4)};
    }
    return true;
}

// The origin file's song path; false when the file is missing or not one of ours.
bool ReadOrigin(const std::string& path, std::string& songPath, std::string& error) {
    // A link planted in the folder is none of ours: nothing is read through it.
    struct stat st {};
    if (::lstat(path.c_str(), &st) == 0 && S_ISLNK(st.st_mode)) {
        error = path + " is a link, not a file of the recovery copy.";
        return false;
    }
    std::string data;
    if (!ReadRegularFile(path, kMaxOriginBytes, data, error)) return false;
    const std::string header = kOriginHeader;
    if (data.compare(0, header.size(), header) != 0 || data.find('\0') != std::string::npos) {
        error = path + " does not name the song the copy belongs to.";
        return false;
    }
    songPath = data.substr(header.size());
    return true;
}

// The editor text file's text and the song's changed mark; false when it is not one of ours.
bool ReadEditorFile(const std::string& path, std::string& text, bool& songChanged, std::string& error) {
    std::string data;
    if (!ReadRegularFile(path, kMaxEditorBytes, data, error)) return false;
    const std::string header = kEditorHeader;
    const std::string changed = header + kSongChangedLine;
    const std::string unchanged = header + kSongUnchangedLine;
    if (data.compare(0, changed.size(), changed) == 0) {
        songChanged = true;
        text = data.substr(changed.size());
    } else if (data.compare(0, unchanged.size(), unchanged) == 0) {
        songChanged = false;
        text = data.substr(unchanged.size());
    } else {
        error = path + " does not hold the lyrics editor's text.";
        return false;
    }
    return true;
}

// Whether the editor text file begins as ours does; only its first line and the next are read.
bool EditorFileLooksOurs(const std::string& path, std::string& error) {
    struct stat st {};
    if (::lstat(path.c_str(), &st) == 0 && S_ISLNK(st.st_mode)) {
        error = path + " is a link, not a file of the recovery copy.";
        return false;
    }
    uint64_t size = 0;
    const FileDescriptor file = OpenRegularFile(path, size, error);
    if (!file.IsOpen()) return false;
    const std::string header = kEditorHeader;
    std::string start(header.size() + std::strlen(kSongUnchangedLine), '\0');
    const ssize_t got = ::pread(file.Get(), start.data(), start.size(), 0);
    start.resize(got > 0 ? static_cast<size_t>(got) : 0);
    for (const char* line : {kSongChangedLine, kSongUnchangedLine}) {
        const std::string expected = header + line;
        if (start.compare(0, expected.size(), expected) == 0) return true;
    }
    error = path + " does not hold the lyrics editor's text.";
    return false;
}

}  // namespace

RecoveryLocks::~RecoveryLocks() {
    for (const auto& [copy, fd] : held_) ::close(fd);
}

bool RecoveryLocks::Take(const std::string& copyPath) {
    if (Holds(copyPath)) return true;
    const std::string lockPath = StemOf(copyPath) + kLockSuffix;
    for (int attempt = 0; attempt < 3; ++attempt) {
        // No link is followed: a lock file planted as a link counts as held by someone else.
        const int fd = ::open(lockPath.c_str(), O_RDWR | O_CREAT | O_NOFOLLOW | O_CLOEXEC, 0600);
        if (fd < 0) return false;
        if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
            ::close(fd);
            return false;
        }
        // The owner may have removed the lock file with its copy between our open and our lock:
        // a lock on that removed file guards nothing, so the file is opened afresh.
        struct stat locked {}, named {};
        if (::fstat(fd, &locked) == 0 && ::lstat(lockPath.c_str(), &named) == 0 && locked.st_dev == named.st_dev &&
            locked.st_ino == named.st_ino) {
            held_.emplace_back(copyPath, fd);
            return true;
        }
        ::close(fd);
    }
    return false;
}

bool RecoveryLocks::Holds(const std::string& copyPath) const {
    return std::any_of(held_.begin(), held_.end(), [&copyPath](const auto& h) { return h.first == copyPath; });
}

void RecoveryLocks::Release(const std::string& copyPath, bool removeLockFile) {
    const auto it = std::find_if(held_.begin(), held_.end(), [&copyPath](const auto& h) { return h.first == copyPath; });
    if (it == held_.end()) return;
    if (removeLockFile) ::unlink((StemOf(copyPath) + kLockSuffix).c_str());
    ::close(it->second);
    held_.erase(it);
}

std::string DefaultRecoveryFolder() {
    const char* state = std::getenv("XDG_STATE_HOME");
    if (state != nullptr && state[0] == '/') return Joined(state, "corvane/recovery");
    const char* home = std::getenv("HOME");
    if (home != nullptr && home[0] != '\0') return Joined(home, ".local/state/corvane/recovery");
    return {};
}

bool RecoveryFolderIsOwn(const std::string& folder, std::string& error) {
    struct stat st {};
    if (::stat(folder.c_str(), &st) != 0) return true;  // made when the first copy is written
    if (!S_ISDIR(st.st_mode)) {
        error = folder + " is not a folder; unsaved changes are not copied for recovery.";
        return false;
    }
    if (st.st_uid != ::geteuid()) {
        error = "The folder " + folder + " belongs to another user; unsaved changes are not copied for recovery.";
        return false;
    }
    return true;
}

std::string RecoveryKey(const std::string& songPath) {
    std::string title = songPath.empty() ? "untitled" : FileTitle(songPath).substr(0, kTitleChars);
    for (char& c : title) {
        const bool plain = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '.' ||
                           c == '_' || c == '-';
        if (!plain) c = '_';
    }
    // No hidden file and no name of a folder ("." or "..").
    if (title.empty() || title[0] == '.') title.insert(0, "_");
    static constexpr char kHex[] = "0123456789abcdef";
    const uint64_t hash = Fnv1a(songPath.data(), songPath.size());
    std::string key = title + "-";
    for (int shift = 60; shift >= 0; shift -= 4) key += kHex[(hash >> shift) & 0xF];
    return key;
}

std::string RecoveryCopyPath(const std::string& folder, const std::string& songPath) {
    return Joined(folder, RecoveryKey(songPath) + kCopySuffix);
}

std::string RecoveryOriginPath(const std::string& folder, const std::string& songPath) {
    return Joined(folder, RecoveryKey(songPath) + kOriginSuffix);
}

std::string RecoveryEditorPath(const std::string& folder, const std::string& songPath) {
    return Joined(folder, RecoveryKey(songPath) + kEditorSuffix);
}

bool WriteRecoveryCopy(RecoveryLocks& locks, const std::string& folder, Song& song, uint64_t& lastWritten,
                       std::string& error, std::string_view editorText) {
    if (folder.empty()) {
        error = "There is no folder for recovery copies.";
        return false;
    }
    std::vector<uint8_t> data;
    try {
        data = BuildSongFile(song);
    } catch (const std::exception& e) {
        error = e.what();
        return false;
    }
    std::error_code ec;
    if (!fs::is_directory(folder, ec)) {
        const fs::path parent = fs::path(folder).parent_path();
        if (!parent.empty()) fs::create_directories(parent, ec);
        // Songs may be private: only their owner reads the copies, from the folder's first moment.
        if (ec || (::mkdir(folder.c_str(), 0700) != 0 && errno != EEXIST)) {
            if (!ec) ec = std::error_code(errno, std::generic_category());
            error = "Could not make the folder " + folder + ": " + ec.message();
            return false;
        }
    }
    if (!RecoveryFolderIsOwn(folder, error)) return false;
    // The copy this program already keeps for the song, else the first name free of other programs.
    std::string copyPath;
    for (int n = 1; n <= kCopyNames && copyPath.empty(); ++n) {
        if (locks.Holds(CopyName(folder, song.MidiFile, n))) copyPath = CopyName(folder, song.MidiFile, n);
    }
    for (int n = 1; n <= kCopyNames && copyPath.empty(); ++n) {
        if (locks.Take(CopyName(folder, song.MidiFile, n))) copyPath = CopyName(folder, song.MidiFile, n);
    }
    if (copyPath.empty()) {
        error = "Other programs hold every recovery copy of the song in " + folder + ".";
        return false;
    }
    const std::string stem = StemOf(copyPath);
    const std::string origin = kOriginHeader + song.MidiFile;
    const std::string editor = editorText.empty() ? std::string()
                                                  : kEditorHeader + std::string(song.Changed() ? kSongChangedLine : kSongUnchangedLine) +
                                                        std::string(editorText);
    uint64_t fingerprint = Fnv1a(data.data(), data.size(), Fnv1a(origin.data(), origin.size()));
    fingerprint = Fnv1a(editor.data(), editor.size(), fingerprint);
    fingerprint = Fnv1a(copyPath.data(), copyPath.size(), fingerprint);
    if (fingerprint == 0) fingerprint = 1;
    struct stat st {};
    if (fingerprint == lastWritten && ::lstat(copyPath.c_str(), &st) == 0 && S_ISREG(st.st_mode)) return true;

    if (!ReplaceFileContents(stem + kOriginSuffix, origin.data(), origin.size(), error, kPrivate)) return false;
    const std::string editorPath = stem + kEditorSuffix;
    if (editor.empty()) {
        ::unlink(editorPath.c_str());
    } else if (!ReplaceFileContents(editorPath, editor.data(), editor.size(), error, kPrivate)) {
        return false;
    }
    if (!ReplaceFileContents(copyPath, data.data(), data.size(), error, kPrivate)) return false;
    lastWritten = fingerprint;
    return true;
}

void RemoveRecoveryCopy(RecoveryLocks& locks, const std::string& folder, const std::string& songPath) {
    if (folder.empty()) return;
    for (int n = 1; n <= kCopyNames; ++n) {
        const std::string copy = CopyName(folder, songPath, n);
        const bool there = Exists(copy) || Exists(StemOf(copy) + kOriginSuffix);
        if (locks.Holds(copy) || (n == 1 && there && locks.Take(copy))) RemoveCopyFiles(locks, copy);
    }
}

bool ReadRecoveryCopy(Song& song, const RecoveryEntry& entry, std::string& error, std::string* editorText,
                      const Progress& progress) {
    // A copy without the editor's text (also one made before the text was kept) is a changed song.
    std::string text;
    bool songChanged = true;
    if (!entry.editorPath.empty() && !ReadEditorFile(entry.editorPath, text, songChanged, error)) return false;
    struct stat st {};
    if (::lstat(entry.copyPath.c_str(), &st) != 0 || !S_ISREG(st.st_mode) || static_cast<uint64_t>(st.st_size) > kMaxCopyBytes) {
        error = entry.copyPath + " is not a recovery copy of a song.";
        return false;
    }
    song.NewSong();
    // Read under the song's own name, so that it takes the text encoding chosen for that file.
    song.MidiFile = entry.songPath;
    bool cancelled = false;
    const Progress watched = [&progress, &cancelled](double fraction) {
        cancelled = progress && !progress(fraction);
        return !cancelled;
    };
    CollectingPrompts told;  // what the reader would have shown tells the copy's damage
    const bool read = ReadSongFile(song, entry.copyPath, told, watched);
    // A copy the reader had to cut short is damaged as well: offering part of the work as all of it
    // would lose the rest at the next save.
    if (!read || !told.said.empty()) {
        error = cancelled ? std::string() : told.said.empty() ? entry.copyPath + " could not be read." : told.said;
        song.NewSong();
        return false;
    }
    song.MidiFile = entry.songPath;
    // Read in, the copy is as saved; its unsaved changes are changes still, with nothing to undo.
    if (songChanged) song.MarkUnsaved();
    if (editorText != nullptr) *editorText = std::move(text);
    return true;
}

std::vector<RecoveryEntry> ScanRecoveryFolder(RecoveryLocks& locks, const std::string& folder) {
    std::vector<RecoveryEntry> entries;
    std::error_code ec;
    std::string error;
    if (folder.empty() || !fs::is_directory(folder, ec) || !RecoveryFolderIsOwn(folder, error)) return entries;
    std::vector<std::string> copies;
    std::vector<std::string> besides;  // origin files, editor texts and locks: files that belong to a copy
    for (fs::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec)) {
        const std::string name = it->path().filename().string();
        // Hidden names are the safe replacement's unfinished files; a link is none of ours.
        if (name.empty() || name[0] == '.' || !fs::is_regular_file(it->symlink_status(ec))) continue;
        if (EndsWith(name, kCopySuffix)) copies.push_back(it->path().string());
        if (EndsWith(name, kOriginSuffix) || EndsWith(name, kEditorSuffix) || EndsWith(name, kLockSuffix)) {
            besides.push_back(it->path().string());
        }
    }
    for (const std::string& file : besides) {
        const std::string copy = file.substr(0, file.rfind('.')) + kCopySuffix;
        if (std::find(copies.begin(), copies.end(), copy) != copies.end() || locks.Holds(copy)) continue;
        // A program that is writing this copy holds its lock; otherwise nothing will come of it.
        if (!locks.Take(copy)) continue;
        if (!EndsWith(file, kLockSuffix)) ::unlink(file.c_str());
        if (!Exists(StemOf(copy) + kOriginSuffix) && !Exists(StemOf(copy) + kEditorSuffix)) {
            locks.Release(copy, true);
        } else {
            locks.Release(copy);
        }
    }
    for (const std::string& copy : copies) {
        // Another running program's copy is its own work, still going on.
        if (!locks.Take(copy)) continue;
        RecoveryEntry entry;
        entry.copyPath = copy;
        entry.originPath = StemOf(copy) + kOriginSuffix;
        const std::string editorPath = StemOf(copy) + kEditorSuffix;
        if (Exists(editorPath)) entry.editorPath = editorPath;
        struct stat st {};
        if (::stat(copy.c_str(), &st) == 0) {
            entry.savedAt = static_cast<int64_t>(st.st_mtim.tv_sec) * 1000000000 + st.st_mtim.tv_nsec;
        }
        if (!ReadOrigin(entry.originPath, entry.songPath, error) || !CopyOutlineIsWhole(copy, entry.size, error) ||
            (!entry.editorPath.empty() && !EditorFileLooksOurs(entry.editorPath, error))) {
            entry.damaged = true;
            entry.problem = error;
        }
        entries.push_back(std::move(entry));
    }
    std::sort(entries.begin(), entries.end(),
              [](const RecoveryEntry& a, const RecoveryEntry& b) { return a.savedAt > b.savedAt; });
    return entries;
}

bool RecoveryIsNewer(const RecoveryEntry& entry) {
    if (entry.songPath.empty()) return true;
    struct stat st {};
    if (::stat(entry.songPath.c_str(), &st) != 0) return true;
    const int64_t songSaved = static_cast<int64_t>(st.st_mtim.tv_sec) * 1000000000 + st.st_mtim.tv_nsec;
    return entry.savedAt > songSaved;
}

bool KeepRecoveryAside(const RecoveryEntry& entry, std::string& keptAs, std::string& error) {
    keptAs = DamagedName(entry.copyPath, {"-origin", "-lyrics"});
    if (keptAs.empty() || ::rename(entry.copyPath.c_str(), keptAs.c_str()) != 0) {
        error = "Could not rename " + entry.copyPath + (keptAs.empty() ? "." : std::string(": ") + std::strerror(errno));
        keptAs.clear();
        return false;
    }
    // The origin file and the editor's text go with it, so that nothing is offered or cleared
    // away for the copy.
    ::rename(entry.originPath.c_str(), (keptAs + "-origin").c_str());
    if (!entry.editorPath.empty()) ::rename(entry.editorPath.c_str(), (keptAs + "-lyrics").c_str());
    return true;
}

void RemoveRecoveryEntry(RecoveryLocks& locks, const RecoveryEntry& entry) {
    ::unlink(entry.copyPath.c_str());
    ::unlink(entry.originPath.c_str());
    if (!entry.editorPath.empty()) ::unlink(entry.editorPath.c_str());
    if (locks.Holds(entry.copyPath)) locks.Release(entry.copyPath, true);
}

std::string RecoveryTimeText(int64_t savedAtNs) {
    const time_t seconds = static_cast<time_t>(savedAtNs / 1000000000);
    struct tm local {};
    char text[32] = {};
    if (localtime_r(&seconds, &local) == nullptr || std::strftime(text, sizeof text, "%Y-%m-%d %H:%M", &local) == 0) {
        return "an unknown time";
    }
    return text;
}

namespace {

// The path as one visible line: control characters (also those of Unicode that break a line or
// turn the text's direction round) become escapes, so that none can hide part of the path.
std::string Visible(const std::string& path) {
    static constexpr char kHex[] = "0123456789ABCDEF";
    std::string shown;
    for (size_t i = 0; i < path.size(); ++i) {
        const auto c = static_cast<unsigned char>(path[i]);
        const auto next = i + 1 < path.size() ? static_cast<unsigned char>(path[i + 1]) : 0;
        const auto third = i + 2 < path.size() ? static_cast<unsigned char>(path[i + 2]) : 0;
        if (c == '\n') {
            shown += "\\n";
        } else if (c == '\r') {
            shown += "\\r";
        } else if (c == '\t') {
            shown += "\\t";
        } else if (c < 0x20 || c == 0x7F) {
            shown += std::string("\\x") + kHex[c >> 4] + kHex[c & 0xF];
        } else if (c == 0xC2 && next >= 0x80 && next <= 0x9F) {  // U+0080 .. U+009F
            shown += std::string("\\u00") + kHex[next >> 4] + kHex[next & 0xF];
            i += 1;
        } else if (c == 0xE2 && ((next == 0x80 && ((third >= 0x8E && third <= 0x8F) || (third >= 0xA8 && third <= 0xAE))) ||
                                 (next == 0x81 && third >= 0xA6 && third <= 0xA9))) {
            // U+200E, U+200F, U+2028 .. U+202E, U+2066 .. U+2069
            const unsigned code = ((c & 0x0Fu) << 12) | ((next & 0x3Fu) << 6) | (third & 0x3Fu);
            shown += std::string("\\u") + kHex[(code >> 12) & 0xF] + kHex[(code >> 8) & 0xF] + kHex[(code >> 4) & 0xF] +
                     kHex[code & 0xF];
            i += 2;
        } else {
            shown += static_cast<char>(c);
        }
    }
    return shown;
}

}  // namespace

std::string RecoveryQuestion(const RecoveryEntry& entry) {
    const std::string name = entry.songPath.empty() ? "an unnamed song" : Visible(entry.songPath);
    return "Recover the unsaved changes to " + name + " from " + RecoveryTimeText(entry.savedAt) + "?";
}

bool AutosaveSchedule::Due(uint32_t now, bool songChanged) {
    if (!songChanged) {
        counting_ = false;
        return false;
    }
    if (!counting_) {
        counting_ = true;
        since_ = now;
        return false;
    }
    return !Before(now, since_ + kIntervalMs);
}

void AutosaveSchedule::Written(uint32_t now) {
    counting_ = true;
    since_ = now;
}

}  // namespace corvane
