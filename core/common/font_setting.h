#pragma once

#include <cstdint>
#include <string>

namespace corvane {

// The largest point size the font dialogs offer; larger sizes are not applied.
constexpr int kLargestFontSize = 1638;

// A font as the settings keep it: name, whole points, the four attributes and a colour
// (red in the low byte, then green, then blue).
struct FontSetting {
    std::string name;
    int size = 28;
    bool bold = false;
    bool italic = false;
    bool underline = false;
    bool strikethrough = false;
    uint32_t colour = 0;
    bool operator==(const FontSetting&) const = default;
};

}  // namespace corvane
