#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace corvane {

// File > "Recent files": the songs opened or saved last, newest first.
constexpr size_t kRecentFilesKept = 8;

// Puts `path` first, once, keeping at most kRecentFilesKept. A path that a line of the list
// file cannot hold (empty, or with a line break in it) is left out.
void AddRecentFile(std::vector<std::string>& list, const std::string& path);
void RemoveRecentFile(std::vector<std::string>& list, const std::string& path);

// The list to write at the exit when another program may have written the file since this one
// read it: the file's list as it is now (`onDisk`), without the paths this program took off its
// list, and with the paths it opened or saved in front, newest first. `ours` is this program's
// list and `read` the list it read at the start.
std::vector<std::string> MergeRecentFiles(const std::vector<std::string>& ours, const std::vector<std::string>& read,
                                          const std::vector<std::string>& onDisk);

// The list file: one path a line. Reading keeps the first kRecentFilesKept paths, once each.
std::string RecentFilesText(const std::vector<std::string>& list);
std::vector<std::string> ParseRecentFiles(std::string_view text);

}  // namespace corvane
