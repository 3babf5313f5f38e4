#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace corvane {

// The first line of every playlist: it stands for no song and is never removed or played.
inline constexpr const char* kPlaylistMarker = "----------";

// One line of the playlist: a song's file name and the number of its folder in the folder list.
struct PlaylistEntry {
    std::string name;
    int32_t folder = -1;  // -1 for the marker
    bool operator==(const PlaylistEntry&) const = default;
};

// The playlist as the strip shows it (`File2`) with the hidden list of the songs' folders
// (`Dir2`), the selected line and the line nonstop play is at.
class Playlist {
public:
    Playlist() { Clear(); }

    // The marker alone, selected; no folders.
    void Clear();
    // Appends a song as it was read from a playlist file, without touching the selection.
    void Append(const std::string& name, const std::string& folder);

    const std::vector<PlaylistEntry>& File2() const { return entries_; }
    const std::vector<std::string>& Dir2() const { return folders_; }
    int32_t Count() const { return static_cast<int32_t>(entries_.size()); }
    // The song's folder followed by its name; empty for the marker or a line that is not there.
    std::string SongPath(int32_t entry) const;
    std::string FolderOf(int32_t entry) const;

    // The selected line; -1 when none is.
    int32_t Selected() const { return selected_; }
    void Select(int32_t entry) { selected_ = entry >= 0 && entry < Count() ? entry : -1; }

    // A song from the browser: inserted after the selected line (at the end when none is
    // selected) and selected; its folder, ending in "/", is appended to the folder list.
    void Add(const std::string& name, const std::string& folder);
    // Removes the selected song and selects the line now in its place, or the one before when
    // it was the last. False, changing nothing, when nothing or the marker is selected.
    bool RemoveSelected();

    // Nonstop play. `playing` is the line played last; insertions and removals above it move it
    // along, so that the song after it is still the next one. -1 when nonstop play is not running.
    int32_t playing = -1;
    // Where "Play" starts: the selected line, or the first song when nothing is selected.
    int32_t FirstToPlay() const { return selected_ >= 0 ? selected_ : 1; }
    // The first line at or after `from` that can be played: the marker, or a song whose file is
    // still there. -1 when there is none.
    int32_t NextToPlay(int32_t from, const std::function<bool(const std::string&)>& songExists) const;

private:
    std::vector<PlaylistEntry> entries_;
    std::vector<std::string> folders_;
    int32_t selected_ = 0;
};

// The delay typed into the song delay window: the number at the start of the text, rounded to
// whole seconds (0 when there is none), held within the setting's range.
int32_t SongDelayFromText(const std::string& text);

// Whether a song of a list is there to be played: a regular file at its path.
bool SongFileThere(const std::string& path);

}  // namespace corvane
