/*
 * Scrolls the page by changing page.top, which goes negative as the page moves up.
 */
#include "core/page/page_scroll.h"

#include "core/page/page_layout.h"

namespace corvane {

namespace {

int32_t LineHeight(const Page& page) { return page.lblWord[0].height; }

void KeepEndInView(Page& page) {
    // A page shorter than its viewport is bottom-aligned: with a viewport of 3495 and a height of
    // 3000, top becomes 495. In ClampPage this runs after the top is capped at 0, so it decides.
    if (page.viewportHeight > page.top + page.height) page.top = page.viewportHeight - page.height;
}

}  // namespace

void ScrollPageUp(Page& page) {
    page.top += page.viewportHeight - LineHeight(page);
    if (page.top > 0) page.top = 0;
}

void ScrollPageDown(Page& page) {
    page.top -= page.viewportHeight - LineHeight(page);
    KeepEndInView(page);
}

void ScrollLineUp(Page& page) {
    page.top += LineHeight(page);
    ClampPage(page);
}

void ScrollLineDown(Page& page) {
    page.top -= LineHeight(page);
    ClampPage(page);
}

void ClampPage(Page& page) {
    if (page.top > 0) page.top = 0;
    KeepEndInView(page);
}

}  // namespace corvane
