#pragma once

#include <string>

namespace corvane {

// Program-wide values of the windows, kept between runs.
struct Settings {
    std::string MidiDir;        // folder of the song files used last, ending in "/"
    std::string programFolder;  // folder of the configuration and instrument files, ending in "/"
};

}  // namespace corvane
