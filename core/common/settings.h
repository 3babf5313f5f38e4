#pragma once

#include <cstdint>
#include <string>

namespace corvane {

// Program-wide values of the windows, kept between runs.
struct Settings {
    std::string MidiDir;        // folder of the song files used last, ending in "/"
    std::string programFolder;  // folder of the configuration and instrument files, ending in "/"
    int16_t linefeedType = 1;   // the linefeed type chosen: 1 carriage return, 2 slash (kept and shown only)
};

}  // namespace corvane
