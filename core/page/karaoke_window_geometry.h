#pragma once

#include <cstdint>

namespace corvane {

struct TwipsRect {
    int32_t left = 0;
    int32_t top = 0;
    int32_t width = 0;
    int32_t height = 0;
};

// Where the karaoke window's strips, editor and viewport stand, in twips.
struct KaraokeWindowGeometry {
    TwipsRect editorWindow{-50, -50, 11895, 1695};
    TwipsRect playlistWindow{-30, -30, 11775, 1695};
    TwipsRect picture1{-10, 1560, 11895, 3495};
    TwipsRect txtLyrics{5940, 120, 5760, 1440};
};

// Fits the window to the main window's outer width and height (twips); the caller then lays
// the page out again for the new viewport.
void ResizeKaraokeWindow(KaraokeWindowGeometry& g, int32_t outerWidth, int32_t outerHeight);

}  // namespace corvane
