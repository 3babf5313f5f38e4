#include "core/page/karaoke_window_geometry.h"

#include <gtest/gtest.h>

namespace corvane {
namespace {

TEST(KaraokeWindowGeometry, FollowsTheMainWindowsSize) {
    struct Case {
        int32_t width, height;
        int32_t editorWidth, lyricsWidth, viewportWidth, viewportHeight;
    } const cases[] = {
        {12000, 9000, 11900, 5905, 11855, 6750},
        {20000, 12000, 19900, 13905, 19855, 9750},
        {6000, 2300, 5900, 5760, 5855, 3495},  // too narrow for the editor, too low for the viewport
        {100, 100, 0, 5760, 11895, 3495},       // almost nothing: the viewport keeps its size
    };
    for (const Case& k : cases) {
        KaraokeWindowGeometry g;
        ResizeKaraokeWindow(g, k.width, k.height);
        EXPECT_EQ(g.editorWindow.width, k.editorWidth) << k.width;
        EXPECT_EQ(g.playlistWindow.width, k.editorWidth) << k.width;
        EXPECT_EQ(g.txtLyrics.width, k.lyricsWidth) << k.width;
        EXPECT_EQ(g.picture1.width, k.viewportWidth) << k.width;
        EXPECT_EQ(g.picture1.height, k.viewportHeight) << k.height;
    }
}

}  // namespace
}  // namespace corvane
