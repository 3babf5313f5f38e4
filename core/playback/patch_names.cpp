#include "core/playback/patch_names.h"

#include <fstream>

namespace corvane {

PatchNames LoadPatchNames(const std::string& path) {
    PatchNames names;
    std::ifstream in(path);
    std::string line;
    for (size_t slot = 0; slot < names.size() && std::getline(in, line); ++slot) {
        if (!line.empty() && line.back() == '\r') line.pop_back();
        names[slot] = line;
    }
    return names;
}

std::string PatchName(const PatchNames& names, int program) {
    if (program < 0 || program >= static_cast<int>(names.size())) return {};
    const std::string& line = names[static_cast<size_t>(program)];
    const size_t equals = line.find('=');
    const std::string name = equals == std::string::npos ? line : line.substr(equals + 1);
    const size_t first = name.find_first_not_of(" \t");
    if (first == std::string::npos) return {};
    return name.substr(first, name.find_last_not_of(" \t") - first + 1);
}

}  // namespace corvane
