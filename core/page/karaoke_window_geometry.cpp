#include "core/page/karaoke_window_geometry.h"

namespace corvane {

// Fits the lyric box, picture and both windows to a new outer size. The lyric box and picture stop
// 155 twips short of the right edge, and each guard skips a part when the size is too small.
void ResizeKaraokeWindow(KaraokeWindowGeometry& g, int32_t w, int32_t h) {
    if (w > g.txtLyrics.left + 155) g.txtLyrics.width = w - g.txtLyrics.left - 155;
    if (w > 115) g.picture1.width = w - g.picture1.left - 155;
    if (h > g.picture1.top + 800) g.picture1.height = h - g.picture1.top - 690;
    g.editorWindow.width = w - 100;
    g.playlistWindow.width = w - 100;
}

}  // namespace corvane
