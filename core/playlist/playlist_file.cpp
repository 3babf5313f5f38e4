/*
 * Turns a playlist into .plm bytes and back, and opens and saves such files on disk. PlaylistBytes
 * writes through PutInt16 and PutText. ReadPlaylistBytes walks the bytes with a PlaylistReader,
 * whose position never passes the end, and builds a separate Playlist that replaces the caller's
 * only once the whole list has been read. PlaylistOpen tells a missing file apart from one that
 * cannot be read or parsed, and PlaylistSave hands the bytes to ReplaceFileContents.
 */
#include "core/playlist/playlist_file.h"

#include <sys/stat.h>

#include <algorithm>
#include <cerrno>

#include "core/common/file_helpers.h"
#include "core/common/file_reading.h"
#include "core/common/safe_file.h"

namespace corvane {

namespace {

// Two's complement, low byte first: 300 (0x012C) gives 2C 01, and -1 gives FF FF.
void PutInt16(std::string& out, int32_t value) {
    const auto v = static_cast<uint16_t>(static_cast<int16_t>(value));
    out.push_back(static_cast<char>(v & 0xFF));
    out.push_back(static_cast<char>(v >> 8));
}

// A text as the file holds it: its length (cut at what an int16 can count) and its bytes.
void PutText(std::string& out, const std::string& text) {
    // A longer text is cut to its first 32767 bytes, so the length written always matches the
    // bytes appended.
    const size_t size = std::min<size_t>(text.size(), 32767);
    PutInt16(out, static_cast<int32_t>(size));
    out.append(text, 0, size);
}

// Reads the file's numbers and texts, never past its end.
class PlaylistReader {
public:
    explicit PlaylistReader(const std::string& bytes) : bytes_(bytes) {}

    bool Int16(int16_t& value) {
        // pos_ never passes the end, since Skip clamps and every read checks first, so this
        // subtraction cannot wrap.
        if (bytes_.size() - pos_ < 2) return false;
        const auto low = static_cast<uint8_t>(bytes_[pos_]);
        const auto high = static_cast<uint8_t>(bytes_[pos_ + 1]);
        // Bytes 2C 01 read as 300, and FF FF as -1.
        value = static_cast<int16_t>(static_cast<uint16_t>(low | (high << 8)));
        pos_ += 2;
        return true;
    }
    // Ended means the length itself is cut off; Impossible means the length is negative or more
    // than the bytes left.
    enum class TextResult { Ok, Ended, Impossible };
    TextResult Text(std::string& text) {
        int16_t length = 0;
        if (!Int16(length)) return TextResult::Ended;
        if (length < 0 || static_cast<size_t>(length) > bytes_.size() - pos_) return TextResult::Impossible;
        text.assign(bytes_, pos_, static_cast<size_t>(length));
        pos_ += static_cast<size_t>(length);
        return TextResult::Ok;
    }
    void Skip(size_t count) { pos_ = std::min(bytes_.size(), pos_ + count); }

private:
    const std::string& bytes_;
    size_t pos_ = 0;
};

// A folder written on Windows ("C:\Music\") read with this system's separator.
std::string PlatformFolder(std::string folder) {
    // Backslashes become slashes only when the folder has no slash already: "C:\Music\" gives
    // "C:/Music/", while "a/b\c" stays as it is.
    if (folder.find('/') == std::string::npos) std::replace(folder.begin(), folder.end(), '\\', '/');
    return folder;
}

}  // namespace

std::string PlaylistBytes(const Playlist& list) {
    std::string out(kPlaylistMagic, kPlaylistMagicSize);
    PutInt16(out, 1);
    // The loop starts at entry 1, as the reader does when it selects entry 1 as the first song.
    for (int32_t entry = 1; entry < list.Count(); ++entry) {
        PutInt16(out, 1);
        PutText(out, list.File2()[static_cast<size_t>(entry)].name);
        PutText(out, list.FolderOf(entry));
    }
    // The end mark; without it the reader runs out of bytes and refuses the file as cut short.
    PutInt16(out, 0);
    return out;
}

bool ReadPlaylistBytes(const std::string& bytes, const std::string& name, Playlist& list, std::string& error) {
    if (bytes.size() < kPlaylistMagicSize || bytes.compare(0, kPlaylistMagicSize, kPlaylistMagic) != 0) {
        error = kNotAPlaylistMessage;
        return false;
    }
    PlaylistReader in(bytes);
    in.Skip(kPlaylistMagicSize);
    int16_t version = 0;
    // Songs go into a separate list, so every refusal below returns before the caller's list is
    // touched.
    Playlist read;
    read.Select(-1);
    const std::string cutShort = name + " is damaged: it ends before its list does. The playlist was not loaded.";
    if (!in.Int16(version)) {
        error = cutShort;
        return false;
    }
    for (;;) {
        int16_t mark = 0;
        if (!in.Int16(mark)) {
            error = cutShort;
            return false;
        }
        // A negative mark ends the list just as 0 does.
        if (mark <= 0) break;
        std::string file;
        std::string folder;
        PlaylistReader::TextResult result = in.Text(file);
        // The folder is read only when the file name was; its result then decides, so either text
        // failing refuses the file.
        if (result == PlaylistReader::TextResult::Ok) result = in.Text(folder);
        if (result == PlaylistReader::TextResult::Ended) {
            error = cutShort;
            return false;
        }
        if (result == PlaylistReader::TextResult::Impossible) {
            error = name + " is damaged: a name in it has an impossible length. The playlist was not loaded.";
            return false;
        }
        read.Append(file, PlatformFolder(folder));
    }
    // With at least one song, entry 1 is selected; otherwise the Select(-1) above stays.
    if (read.Count() > 1) read.Select(1);
    list = std::move(read);
    return true;
}

PlaylistOpenResult PlaylistOpen(const std::string& path, Playlist& list, std::string& error) {
    struct stat st {};
    // Only a failed stat saying the path, or a folder on it, does not exist counts as Missing; any
    // other stat failure goes on to ReadRegularFile, which reports it as Refused.
    if (path.empty() || (::stat(path.c_str(), &st) != 0 && (errno == ENOENT || errno == ENOTDIR))) {
        return PlaylistOpenResult::Missing;
    }
    std::string bytes;
    if (!ReadRegularFile(path, kMaxPlaylistFileBytes, bytes, error)) return PlaylistOpenResult::Refused;
    if (!ReadPlaylistBytes(bytes, path, list, error)) return PlaylistOpenResult::Refused;
    return PlaylistOpenResult::Loaded;
}

bool PlaylistSave(const std::string& path, const Playlist& list, std::string& error) {
    const std::string bytes = PlaylistBytes(list);
    return ReplaceFileContents(path, bytes.data(), bytes.size(), error);
}

// The prefix that remains when FileTitle's length is taken off the end of the path.
std::string FolderOfPath(const std::string& path) { return path.substr(0, path.size() - FileTitle(path).size()); }

std::string PlaylistSaveName(const std::string& chosen) {
    return WithExtension(chosen, ".plm");
}

}  // namespace corvane
