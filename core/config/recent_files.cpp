#include "core/config/recent_files.h"

#include <algorithm>

namespace corvane {

namespace {

bool FitsOnALine(const std::string& path) { return !path.empty() && path.find_first_of("\r\n") == std::string::npos; }

}  // namespace

void AddRecentFile(std::vector<std::string>& list, const std::string& path) {
    if (!FitsOnALine(path)) return;
    RemoveRecentFile(list, path);
    list.insert(list.begin(), path);
    if (list.size() > kRecentFilesKept) list.resize(kRecentFilesKept);
}

void RemoveRecentFile(std::vector<std::string>& list, const std::string& path) {
    list.erase(std::remove(list.begin(), list.end(), path), list.end());
}

std::vector<std::string> MergeRecentFiles(const std::vector<std::string>& ours, const std::vector<std::string>& read,
                                          const std::vector<std::string>& onDisk) {
    auto has = [](const std::vector<std::string>& list, const std::string& path) {
        return std::find(list.begin(), list.end(), path) != list.end();
    };
    // Every path opened or saved goes to the front, so this program's own use is the front of its
    // list; the rest is what it read, in the order it was read. Walking from the back, the paths
    // that keep that order are the ones it merely kept.
    size_t used = ours.size();
    size_t inRead = read.size();
    while (used > 0) {
        size_t at = inRead;
        while (at > 0 && read[at - 1] != ours[used - 1]) --at;
        if (at == 0) break;
        inRead = at - 1;
        --used;
    }
    std::vector<std::string> merged(ours.begin(), ours.begin() + static_cast<std::ptrdiff_t>(used));
    for (const std::string& path : onDisk) {
        const bool takenOff = has(read, path) && !has(ours, path);
        if (!takenOff && !has(merged, path)) merged.push_back(path);
    }
    if (merged.size() > kRecentFilesKept) merged.resize(kRecentFilesKept);
    return merged;
}

std::string RecentFilesText(const std::vector<std::string>& list) {
    std::string text;
    for (const std::string& path : list) {
        if (FitsOnALine(path)) text += path + "\n";
    }
    return text;
}

std::vector<std::string> ParseRecentFiles(std::string_view text) {
    std::vector<std::string> list;
    size_t start = 0;
    while (start < text.size() && list.size() < kRecentFilesKept) {
        size_t end = text.find('\n', start);
        if (end == std::string_view::npos) end = text.size();
        std::string path(text.substr(start, end - start));
        if (!path.empty() && path.back() == '\r') path.pop_back();
        if (FitsOnALine(path) && std::find(list.begin(), list.end(), path) == list.end()) list.push_back(std::move(path));
        start = end + 1;
    }
    return list;
}

}  // namespace corvane
