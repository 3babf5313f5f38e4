#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "core/common/font_setting.h"

namespace corvane {

// Program-wide values of the windows, kept between runs in the configuration file.
struct Settings {
    std::string MidiDir;        // folder of the song files used last, ending in "/"
    std::string programFolder;  // folder of the configuration and instrument files, ending in "/"
    std::string WavDir;         // only kept

    // The toolbox wallpaper picture (negative: none) and the karaoke page's colour.
    int32_t wallpaperIndex = -1;
    int backgroundRed = 255;
    int backgroundGreen = 255;
    int backgroundBlue = 224;

    // How line breaks are shown in lyric text: 1 carriage return, 2 slash.
    int16_t linefeedType = 1;

    // The lyrics editor's font; the page's two fonts are the page's own.
    FontSetting editorFont{"Courier", 10, false, false, false, false, 0};

    // The playlist: its file, the seconds between songs, and whether to stop after each.
    std::string ListName;
    int32_t songDelay = 0;
    bool stopBetweenSongs = false;

    // Files of their own beside the configuration file: File > "Recent files" (newest first)
    // and the main window's size and place as the window system saved them.
    std::vector<std::string> recentFiles;
    std::vector<std::string> recentFilesRead;  // the list as read at the start, to merge with at the exit
    std::string windowGeometry;

    // Fields of the configuration file that are kept as they were read.
    int16_t configReserved1 = 0;
    std::array<uint8_t, 2> configReserved2{};
};

}  // namespace corvane
