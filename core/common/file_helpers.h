#pragma once

#include <string>

namespace corvane {

// The name of the first file a directory search for `path` finds (wildcards * and ? allowed in
// the last part; a folder path ending in a separator finds a file inside it); empty when the path
// is blank, nothing is found, or the search fails. Folders themselves are not found.
std::string FindFile(const std::string& path);

// The part of a path after its last folder separator; the whole path when it has none.
std::string FileTitle(const std::string& path);

// `path` with `extension` (".kar") added when its file name has no "." of its own; a dot in a
// folder's name ("/home/j.smith/songs") does not count.
std::string WithExtension(const std::string& path, const std::string& extension);

// A name as typed in a file box: the spaces around it do not count.
std::string TrimSpaces(const std::string& name);

}  // namespace corvane
