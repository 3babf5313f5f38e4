#pragma once

namespace corvane {

class Page;

// Manual scrolling of the karaoke page inside its viewport. A view step is the viewport's
// height less one line, so one line stays in view; a line step is one line.
void ScrollPageUp(Page& page);
void ScrollPageDown(Page& page);
void ScrollLineUp(Page& page);
void ScrollLineDown(Page& page);
// Keeps the page between its top at the viewport's top and its end at the viewport's bottom.
void ClampPage(Page& page);

}  // namespace corvane
