/*
 * Checks the page scroll functions, which move Page::top (0 at the head of the page, negative
 * further down) by one view less one line or by one line, and keep it between 0 and the viewport
 * height minus the page height.
 */
#include "core/page/page_scroll.h"

#include <gtest/gtest.h>

#include "core/page/page_layout.h"

namespace corvane {
namespace {

// A page of 5000 twips in a viewport of 1500, with lines of 450.
Page TallPage(int32_t top) {
    Page page;
    page.lblWord[0].height = 450;
    page.viewportHeight = 1500;
    page.height = 5000;
    page.top = top;
    return page;
}

// With a height of 5000 and a viewport of 1500 the lowest top is -3500. A view step is 1500 - 450
// = 1050, so from -3000 a step down would reach -4050 and is held at -3500. From -500 a step up
// would reach 550 and is held at 0.
TEST(PageScroll, ButtonsAndKeysStayWithinThePage) {
    struct Case {
        const char* name;
        void (*scroll)(Page&);
        int32_t from, to;
    } const cases[] = {
        {"view down", ScrollPageDown, 0, -1050},
        {"view down at the end", ScrollPageDown, -3500, -3500},
        {"view down near the end", ScrollPageDown, -3000, -3500},
        {"view up", ScrollPageUp, -2000, -950},
        {"view up at the top", ScrollPageUp, 0, 0},
        {"view up near the top", ScrollPageUp, -500, 0},
        {"line down", ScrollLineDown, 0, -450},
        {"line down at the end", ScrollLineDown, -3500, -3500},
        {"line up at the top", ScrollLineUp, 0, 0},
        {"line up", ScrollLineUp, -900, -450},
        {"clamp above the top", ClampPage, 300, 0},
        {"clamp past the end", ClampPage, -4000, -3500},
    };
    // Each case starts from a fresh page, so one case's scroll never carries into the next.
    for (const Case& k : cases) {
        Page page = TallPage(k.from);
        k.scroll(page);
        EXPECT_EQ(page.top, k.to) << k.name;
    }
}

// With the page exactly as tall as the viewport the lowest top is 0 itself, so no step in either
// size can move it.
TEST(PageScroll, APageNoTallerThanTheViewportStaysPut) {
    Page page = TallPage(0);
    page.height = 1500;
    ScrollPageDown(page);
    EXPECT_EQ(page.top, 0);
    ScrollLineDown(page);
    EXPECT_EQ(page.top, 0);
}

}  // namespace
}  // namespace corvane
