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
