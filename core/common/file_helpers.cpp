/*
 * Finds files on disk by a typed path that may hold wildcards, and derives names from paths: the
 * part after the last separator, a name with an extension added, a name without surrounding
 * spaces, and a free name for keeping a damaged file aside. FindFile trims the path and hands it
 * to Search, which lists only the one folder named by the path and matches the last part with
 * fnmatch; when that finds nothing and the path holds backslashes, the search is repeated with
 * them turned into slashes.
 */
#include "core/common/file_helpers.h"

#include <fnmatch.h>
#include <sys/stat.h>

#include <algorithm>
#include <filesystem>
#include <system_error>

namespace corvane {

namespace {

bool IsBlank(const std::string& s) {
    return std::all_of(s.begin(), s.end(), [](unsigned char c) { return c == ' ' || c == '\t'; });
}

std::string Trim(const std::string& s) {
    const size_t first = s.find_first_not_of(" \t");
    const size_t last = s.find_last_not_of(" \t");
    // Only called on a string that is not blank, so both finds hit a character and the length is
    // at least 1.
    return s.substr(first, last - first + 1);
}

bool IsRegularFile(const std::filesystem::path& p) {
    std::error_code ec;
    return std::filesystem::is_regular_file(p, ec);
}

std::string Search(const std::string& path) {
    namespace fs = std::filesystem;
    const size_t slash = path.rfind('/');
    // The folder keeps its trailing slash ("songs/a?.kar" gives "songs/"), and a bare name is
    // looked for in the current folder.
    const std::string folder = slash == std::string::npos ? "." : path.substr(0, slash + 1);
    std::string pattern = slash == std::string::npos ? path : path.substr(slash + 1);
    // A path ending in a slash, such as "songs/", becomes the pattern "*" and so finds the first
    // regular file in that folder.
    if (pattern.empty()) pattern.push_back('*');

    if (pattern.find_first_of("*?") == std::string::npos) {
        // Without wildcards no listing is needed; the name itself is returned when it is a regular
        // file, following links.
        return IsRegularFile(fs::path(folder) / pattern) ? pattern : std::string();
    }

    // Of several matches the first in name order, so that the answer does not depend on
    // the order the file system lists a folder in.
    std::string best;
    std::error_code ec;
    fs::directory_iterator it(folder, ec);
    if (ec) return {};
    for (const fs::directory_iterator end; it != end; it.increment(ec)) {
        if (ec) return {};
        const std::string name = it->path().filename().string();
        // With flags 0, a leading dot is matched by * and ? like any other character.
        if (fnmatch(pattern.c_str(), name.c_str(), 0) != 0) continue;
        if (!IsRegularFile(it->path())) continue;
        if (best.empty() || name < best) best = name;
    }
    // Only the file name is returned, never the folder part of the path.
    return best;
}

}  // namespace

std::string FindFile(const std::string& path) {
    if (IsBlank(path)) return {};
    try {
        const std::string trimmed = Trim(path);
        std::string found = Search(trimmed);
        // Names written on Windows use backslashes between folders.
        if (found.empty() && trimmed.find('\\') != std::string::npos) {
            std::string converted = trimmed;
            std::replace(converted.begin(), converted.end(), '\\', '/');
            found = Search(converted);
        }
        return found;
    } catch (...) {
        return {};
    }
}

std::string FileTitle(const std::string& path) {
    const size_t cut = path.find_last_of("/\\");
    return cut == std::string::npos ? path : path.substr(cut + 1);
}

std::string WithExtension(const std::string& path, const std::string& extension) {
    // "song" becomes "song.kar", while "song.mid" is returned unchanged.
    return FileTitle(path).find('.') == std::string::npos ? path + extension : path;
}

std::string TrimSpaces(const std::string& name) {
    const size_t first = name.find_first_not_of(' ');
    if (first == std::string::npos) return {};
    return name.substr(first, name.find_last_not_of(' ') - first + 1);
}

std::string DamagedName(const std::string& path, const std::vector<std::string>& companions) {
    auto taken = [](const std::string& name) {
        struct stat st {};
        // lstat, so a link to nothing still makes a name taken.
        return ::lstat(name.c_str(), &st) == 0;
    };
    std::string name = path + ".damaged";
    // Each pass tests the name built by the pass before; the first pass tests plain ".damaged".
    for (int n = 2; n <= 1000; ++n) {
        const bool free = !taken(name) && std::none_of(companions.begin(), companions.end(),
                                                       [&](const std::string& c) { return taken(name + c); });
        if (free) return name;
        name = path + ".damaged-" + std::to_string(n);
    }
    return {};
}

}  // namespace corvane
