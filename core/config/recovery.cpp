#include "core/config/recovery.h"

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
constexpr const char* kAsideSuffix = ".damaged";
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

// The origin file's song path; false when the file is missing or not one of ours.
bool ReadOrigin(const std::string& path, std::string& songPath, std::string& error) {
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

// The first name `path` + ".damaged" (then "-2", "-3" ...) that no file has.
std::string AsideName(const std::string& path) {
    std::string name = path + kAsideSuffix;
    for (int n = 2; n < 1000; ++n) {
        struct stat st {};
        if (::lstat(name.c_str(), &st) != 0 && ::lstat((name + "-origin").c_str(), &st) != 0 &&
            ::lstat((name + "-lyrics").c_str(), &st) != 0) {
            return name;
        }
        name = path + kAsideSuffix + "-" + std::to_string(n);
    }
    return {};
}

}  // namespace

std::string DefaultRecoveryFolder() {
    const char* state = std::getenv("XDG_STATE_HOME");
    if (state != nullptr && state[0] == '/') return Joined(state, "corvane/recovery");
    const char* home = std::getenv("HOME");
    if (home != nullptr && home[0] != '\0') return Joined(home, ".local/state/corvane/recovery");
    return {};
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

bool WriteRecoveryCopy(const std::string& folder, Song& song, uint64_t& lastWritten, std::string& error,
                       std::string_view editorText) {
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
    const std::string origin = kOriginHeader + song.MidiFile;
    const std::string copyPath = RecoveryCopyPath(folder, song.MidiFile);
    const std::string editor = editorText.empty() ? std::string()
                                                  : kEditorHeader + std::string(song.songChanged ? kSongChangedLine : kSongUnchangedLine) +
                                                        std::string(editorText);
    uint64_t fingerprint = Fnv1a(data.data(), data.size(), Fnv1a(origin.data(), origin.size()));
    fingerprint = Fnv1a(editor.data(), editor.size(), fingerprint);
    if (fingerprint == 0) fingerprint = 1;
    struct stat st {};
    if (fingerprint == lastWritten && ::stat(copyPath.c_str(), &st) == 0) return true;

    std::error_code ec;
    if (!fs::is_directory(folder, ec)) {
        fs::create_directories(folder, ec);
        if (ec) {
            error = "Could not make the folder " + folder + ": " + ec.message();
            return false;
        }
        // Songs may be private: only their owner reads the copies.
        fs::permissions(folder, fs::perms::owner_all, fs::perm_options::replace, ec);
    }
    if (!ReplaceFileContents(RecoveryOriginPath(folder, song.MidiFile), origin.data(), origin.size(), error)) return false;
    const std::string editorPath = RecoveryEditorPath(folder, song.MidiFile);
    if (editor.empty()) {
        ::unlink(editorPath.c_str());
    } else if (!ReplaceFileContents(editorPath, editor.data(), editor.size(), error)) {
        return false;
    }
    if (!ReplaceFileContents(copyPath, data.data(), data.size(), error)) return false;
    lastWritten = fingerprint;
    return true;
}

void RemoveRecoveryCopy(const std::string& folder, const std::string& songPath) {
    if (folder.empty()) return;
    ::unlink(RecoveryCopyPath(folder, songPath).c_str());
    ::unlink(RecoveryOriginPath(folder, songPath).c_str());
    ::unlink(RecoveryEditorPath(folder, songPath).c_str());
}

bool ReadRecoveryCopy(Song& song, const RecoveryEntry& entry, std::string& error, std::string* editorText) {
    std::string data;
    if (!ReadRegularFile(entry.copyPath, kMaxCopyBytes, data, error)) return false;
    // A copy without the editor's text (also one made before the text was kept) is a changed song.
    std::string text;
    bool songChanged = true;
    if (!entry.editorPath.empty() && !ReadEditorFile(entry.editorPath, text, songChanged, error)) return false;
    song.NewSong();
    // Read under the song's own name, so that it takes the text encoding chosen for that file.
    song.MidiFile = entry.songPath;
    CollectingPrompts told;  // what the reader would have shown tells the copy's damage
    const bool read = ReadSongBytes(song, entry.copyPath, reinterpret_cast<const uint8_t*>(data.data()), data.size(), told);
    // A copy the reader had to cut short is damaged as well: offering part of the work as all of it
    // would lose the rest at the next save.
    if (!read || !told.said.empty()) {
        error = told.said.empty() ? entry.copyPath + " could not be read." : told.said;
        song.NewSong();
        return false;
    }
    song.MidiFile = entry.songPath;
    song.songChanged = songChanged;
    if (editorText != nullptr) *editorText = std::move(text);
    return true;
}

std::vector<RecoveryEntry> ScanRecoveryFolder(const std::string& folder) {
    std::vector<RecoveryEntry> entries;
    std::error_code ec;
    if (folder.empty() || !fs::is_directory(folder, ec)) return entries;
    std::vector<std::string> copies;
    std::vector<std::string> origins;  // and editor texts: files that belong to a copy
    for (fs::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec)) {
        const std::string name = it->path().filename().string();
        // Hidden names are the safe replacement's unfinished files.
        if (name.empty() || name[0] == '.' || !it->is_regular_file(ec)) continue;
        if (EndsWith(name, kCopySuffix)) copies.push_back(it->path().string());
        if (EndsWith(name, kOriginSuffix) || EndsWith(name, kEditorSuffix)) origins.push_back(it->path().string());
    }
    for (const std::string& origin : origins) {
        const size_t suffix = std::strlen(EndsWith(origin, kOriginSuffix) ? kOriginSuffix : kEditorSuffix);
        const std::string copy = origin.substr(0, origin.size() - suffix) + kCopySuffix;
        if (std::find(copies.begin(), copies.end(), copy) == copies.end()) ::unlink(origin.c_str());
    }
    for (const std::string& copy : copies) {
        RecoveryEntry entry;
        entry.copyPath = copy;
        entry.originPath = copy.substr(0, copy.size() - std::strlen(kCopySuffix)) + kOriginSuffix;
        const std::string editorPath = copy.substr(0, copy.size() - std::strlen(kCopySuffix)) + kEditorSuffix;
        struct stat editorSt {};
        if (::lstat(editorPath.c_str(), &editorSt) == 0) entry.editorPath = editorPath;
        struct stat st {};
        if (::stat(copy.c_str(), &st) == 0) {
            entry.savedAt = static_cast<int64_t>(st.st_mtim.tv_sec) * 1000000000 + st.st_mtim.tv_nsec;
        }
        std::string error;
        if (!ReadOrigin(entry.originPath, entry.songPath, error)) {
            entry.damaged = true;
            entry.problem = error;
        } else {
            Song scratch;
            if (!ReadRecoveryCopy(scratch, entry, error)) {
                entry.damaged = true;
                entry.problem = error;
            }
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
    keptAs = AsideName(entry.copyPath);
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

void RemoveRecoveryEntry(const RecoveryEntry& entry) {
    ::unlink(entry.copyPath.c_str());
    ::unlink(entry.originPath.c_str());
    if (!entry.editorPath.empty()) ::unlink(entry.editorPath.c_str());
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

std::string RecoveryQuestion(const RecoveryEntry& entry) {
    const std::string name = entry.songPath.empty() ? "an unnamed song" : entry.songPath;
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
