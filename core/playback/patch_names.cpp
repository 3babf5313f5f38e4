/*
 * Reads up to 128 instrument-name lines from a file or text, and takes a program's name from its
 * line.
 */
#include "core/playback/patch_names.h"

#include <cerrno>
#include <sys/stat.h>

#include "core/common/file_reading.h"

namespace corvane {

PatchNames LoadPatchNames(const std::string& path, std::string& error) {
    PatchNames names;
    error.clear();
    struct stat st {};
    // Only a missing file is silent. Any other stat failure goes on to ReadRegularFile, which sets
    // the error.
    if (::stat(path.c_str(), &st) != 0 && errno == ENOENT) return names;  // no file: no names, no message
    std::string data;
    if (!ReadRegularFile(path, kMaxPatchFileBytes, data, error)) return names;
    return PatchNamesFromText(data);
}

PatchNames PatchNamesFromText(std::string_view data) {
    PatchNames names;
    size_t start = 0;
    // Reading stops after 128 lines or at the end of the text. A final newline adds no empty line,
    // because start then reaches the size.
    for (size_t slot = 0; slot < names.size() && start < data.size(); ++slot) {
        size_t end = data.find('\n', start);
        if (end == std::string::npos) end = data.size();
        std::string line(data.substr(start, end - start));
        if (!line.empty() && line.back() == '\r') line.pop_back();
        if (line.size() > kMaxPatchLineBytes) line.resize(kMaxPatchLineBytes);
        names[slot] = std::move(line);
        start = end + 1;
    }
    return names;
}

std::string PatchName(const PatchNames& names, int program) {
    if (program < 0 || program >= static_cast<int>(names.size())) return {};
    const std::string& line = names[static_cast<size_t>(program)];
    const size_t equals = line.find('=');
    // For example, "0= Acoustic Grand Piano " gives "Acoustic Grand Piano", and a line of blanks
    // gives an empty name.
    const std::string name = equals == std::string::npos ? line : line.substr(equals + 1);
    const size_t first = name.find_first_not_of(" \t");
    if (first == std::string::npos) return {};
    return name.substr(first, name.find_last_not_of(" \t") - first + 1);
}

}  // namespace corvane
