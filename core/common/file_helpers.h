#pragma once

#include <string>
#include <vector>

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

// The name a damaged file is kept aside under: `path` + ".damaged", then ".damaged-2", "-3" ...,
// the first that no file has, nor any file of that name followed by one of `companions` (files
// kept aside with it); empty when even the thousandth is taken.
std::string DamagedName(const std::string& path, const std::vector<std::string>& companions = {});

// A name as typed in a file box: the spaces around it do not count.
std::string TrimSpaces(const std::string& name);

}  // namespace corvane
