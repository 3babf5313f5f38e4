#pragma once

#include <string>
#include <vector>

namespace corvane {

struct AppParts;

// The files of the program folder: corvane.cfg (the settings) and patches.ini (the instrument
// names).
constexpr const char* kConfigurationFile = "corvane.cfg";
constexpr const char* kPatchesFile = "patches.ini";
// Beside them: the recent files list and the main window's size and place.
constexpr const char* kRecentFilesFile = "recent-files";
constexpr const char* kWindowGeometryFile = "window-geometry";

// First start: puts the instrument names and a sample song into the program folder.
void InstallProgramFiles(const std::string& programFolder);
// Reads patches.ini (the names built into the program when it cannot be read) and corvane.cfg
// (with the recent files and the window's place beside it) into the parts; without corvane.cfg the defaults hold, with `firstMidiDir` as the song folder.
// Returns what the user should be told once the window is up: which file was damaged.
std::vector<std::string> LoadConfiguration(AppParts& app, const std::string& firstMidiDir);
// Writes corvane.cfg, the recent files and the window's place into the program folder the safe
// way; false, with the reason, when one could not be written. Without a program folder nothing
// is written.
bool SaveConfiguration(const AppParts& app, std::string& error);

}  // namespace corvane
