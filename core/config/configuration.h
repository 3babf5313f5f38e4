#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

#include "core/common/font_setting.h"

namespace corvane {

class MidiOut;
class Page;
class Song;
struct Settings;

// The values of the configuration file corvane.cfg, in its field order. The file is written in
// version 3; versions 1 and 2 are read too.
struct Configuration {
    int16_t configVersion = 3;
    int16_t reserved1 = 0;
    int16_t nPortout = 1;
    std::array<uint8_t, 2> reserved2{};
    int32_t wallpaperIndex = -1;
    int16_t backgroundRed = 255, backgroundGreen = 255, backgroundBlue = 224;
    std::string MidiDir, WavDir;
    FontSetting lyricsFont{"Comic Sans MS", 28, false, false, false, false, 0x000000};
    FontSetting chordsFont{"Abadi MT Condensed", 28, true, false, false, false, 0xFF0000};
    FontSetting editorFont{"Courier", 10, false, false, false, false, 0x000000};
    int16_t lyricEventType = 5;
    int16_t linefeedType = 1;
    int32_t displayMode = 0;
    std::string ListName, MidiFile;
    int32_t songDelay = 0;
    bool stopBetweenSongs = false;
};

// A configuration file larger than this is no configuration.
constexpr uint64_t kMaxConfigurationBytes = 1 << 20;

// Reads a configuration file's bytes. Fields the file does not have, or has damaged (cut short,
// a string of impossible length, a value out of range), keep the defaults; `damaged` then says
// so. A version-1 file has no font fields and keeps the default fonts.
Configuration ReadConfiguration(std::string_view bytes, bool& damaged);
// The bytes of a version-3 file.
std::string WriteConfiguration(const Configuration& config);

// Between the file's values and the program's: the settings, the page's fonts and mode, the
// song's lyric code and last file, and the chosen output.
void ApplyConfiguration(const Configuration& config, Settings& settings, Page& page, Song& song, MidiOut& out);
Configuration CurrentConfiguration(const Settings& settings, const Page& page, const Song& song, const MidiOut& out);

}  // namespace corvane
