#pragma once

#include <array>
#include <string>

namespace corvane {

// The 128 General MIDI instrument names, one line of patches.ini each.
using PatchNames = std::array<std::string, 128>;

// Reads the lines of a patches.ini file into slots 0, 1, 2 ...; missing lines stay empty.
PatchNames LoadPatchNames(const std::string& path);
// The name of a program: its line's text after the first "=", trimmed (the whole line without "=").
std::string PatchName(const PatchNames& names, int program);

}  // namespace corvane
