// Feeds arbitrary bytes to the playlist reader: it must refuse or load, never read past the data.
#include <cstddef>
#include <cstdint>
#include <string>

#include "core/playlist/playlist_file.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    corvane::Playlist list;
    list.Add("kept.kar", "/k/");
    const corvane::Playlist before = list;
    std::string error;
    const std::string bytes(reinterpret_cast<const char*>(data), size);
    if (corvane::ReadPlaylistBytes(bytes, "fuzz.plm", list, error)) {
        // What was read, written and read again is the same list, in no more bytes.
        const std::string again = corvane::PlaylistBytes(list);
        corvane::Playlist back;
        if (again.size() > bytes.size() || !corvane::ReadPlaylistBytes(again, "again.plm", back, error)) __builtin_trap();
        if (back.Count() != list.Count()) __builtin_trap();
        for (int32_t entry = 1; entry < list.Count(); ++entry) {
            if (back.SongPath(entry) != list.SongPath(entry)) __builtin_trap();
        }
    } else if (error.empty() || list.File2() != before.File2() || list.Dir2() != before.Dir2()) {
        __builtin_trap();
    }
    return 0;
}
