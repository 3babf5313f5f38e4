#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace corvane {

// The 128 General MIDI instrument names, one line of patches.ini each.
using PatchNames = std::array<std::string, 128>;

// A patches.ini file is small: a larger one is refused, and longer lines are cut.
constexpr uint64_t kMaxPatchFileBytes = 256 * 1024;
constexpr size_t kMaxPatchLineBytes = 256;

// Reads the lines of a patches.ini file into slots 0, 1, 2 ...; missing lines stay empty. A file
// that is not there gives no names and no error; one that is no regular file, is too large or
// cannot be read gives no names and says why in `error`.
PatchNames LoadPatchNames(const std::string& path, std::string& error);
// The same for the text of such a file: its first 128 lines, each cut to the line limit.
PatchNames PatchNamesFromText(std::string_view text);
// The name of a program: its line's text after the first "=", trimmed (the whole line without "=").
std::string PatchName(const PatchNames& names, int program);

}  // namespace corvane
