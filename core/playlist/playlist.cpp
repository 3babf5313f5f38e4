/*
 * Keeps the playlist's lines and a parallel folder list, each line naming its folder by index. Add
 * and RemoveSelected keep the selection and `playing` pointing at the same songs, NextToPlay scans
 * forward with a caller-given existence test, and two helpers read delay text and check files.
 */
#include "core/playlist/playlist.h"

#include <cmath>
#include <filesystem>
#include <limits>

#include "core/playback/player.h"

namespace corvane {

void Playlist::Clear() {
    entries_.assign(1, PlaylistEntry{kPlaylistMarker, -1});
    folders_.clear();
    selected_ = 0;
    playing = -1;
}

void Playlist::Append(const std::string& name, const std::string& folder) {
    folders_.push_back(folder);
    // Each song gets its own folder entry, even for a folder already listed. Removing a line
    // leaves its folder entry in place.
    entries_.push_back({name, static_cast<int32_t>(folders_.size()) - 1});
}

std::string Playlist::FolderOf(int32_t entry) const {
    if (entry < 1 || entry >= Count()) return {};
    const int32_t folder = entries_[static_cast<size_t>(entry)].folder;
    return folder >= 0 && folder < static_cast<int32_t>(folders_.size()) ? folders_[static_cast<size_t>(folder)]
                                                                         : std::string();
}

std::string Playlist::SongPath(int32_t entry) const {
    if (entry < 1 || entry >= Count()) return {};
    return FolderOf(entry) + entries_[static_cast<size_t>(entry)].name;
}

void Playlist::Add(const std::string& name, const std::string& folder) {
    const size_t first = folder.find_first_not_of(' ');
    // Trims spaces at both ends; an empty or all-space folder becomes "/".
    std::string trimmed = first == std::string::npos ? std::string() : folder.substr(first, folder.find_last_not_of(' ') - first + 1);
    if (trimmed.empty() || trimmed.back() != '/') trimmed += '/';
    folders_.push_back(trimmed);
    const int32_t at = selected_ >= 0 ? selected_ + 1 : Count();
    entries_.insert(entries_.begin() + at, PlaylistEntry{name, static_cast<int32_t>(folders_.size()) - 1});
    if (playing >= at) ++playing;
    selected_ = at;
}

bool Playlist::RemoveSelected() {
    if (selected_ < 1 || selected_ >= Count()) return false;
    const int32_t at = selected_;
    entries_.erase(entries_.begin() + at);
    // The song after the removed one comes next, as it would have.
    if (playing >= at) --playing;
    selected_ = at < Count() ? at : at - 1;
    return true;
}

int32_t Playlist::NextToPlay(int32_t from, const std::function<bool(const std::string&)>& songExists) const {
    // A negative `from` starts at the marker, which always counts as playable.
    for (int32_t entry = from < 0 ? 0 : from; entry < Count(); ++entry) {
        if (entry == 0 || songExists(SongPath(entry))) return entry;
    }
    return -1;
}

int32_t SongDelayFromText(const std::string& text) {
    const double seconds = std::round(LeadingNumber(text));
    // NaN is the only value unequal to itself, and it gives 0.
    if (!(seconds == seconds)) return 0;
    if (seconds >= static_cast<double>(std::numeric_limits<int32_t>::max())) return std::numeric_limits<int32_t>::max();
    if (seconds <= static_cast<double>(std::numeric_limits<int32_t>::min())) return std::numeric_limits<int32_t>::min();
    return static_cast<int32_t>(seconds);
}

bool SongFileThere(const std::string& path) {
    std::error_code error;
    // The error_code overload reports a failure as false instead of throwing.
    return !path.empty() && std::filesystem::is_regular_file(path, error);
}

}  // namespace corvane
