#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "core/common/font_setting.h"
#include "core/lyrics/display_mode.h"

namespace corvane {

class Song;

// Which of the two page fonts a label is drawn in.
enum class FontRole { Lyrics, Chords };

// A font choice of the user: name, whole points, the four attributes and the text colour
// (red in the low byte, then green, then blue).
FontSetting DefaultLyricsFont();
FontSetting DefaultChordsFont();

struct TwipsSize {
    int32_t width = 0;
    int32_t height = 0;
};

// The largest size a caption is measured at, so that page positions stay far from overflowing.
constexpr int32_t kMaxCaptionTwips = 1 << 24;

// Measures a caption (raw lyric bytes) in one of the page fonts, in twips: the width follows
// the text, spaces included; the height is one line of the font.
class TextMeasure {
public:
    virtual ~TextMeasure() = default;
    virtual TwipsSize Measure(std::string_view caption, FontRole role) = 0;
};

// One placed text on the karaoke page: a syllable or line break, or a chord above a syllable.
// Its tooltip is made from its event when it is shown (see LabelTooltip), so that a song of
// millions of syllables holds no second text for each.
struct PageLabel {
    std::string caption;
    int32_t tag = 0;  // index of the event it shows
    bool tooltip = false;  // whether it shows a tooltip: not while a song plays
    FontRole role = FontRole::Lyrics;
    uint32_t colour = 0;
    int32_t left = 0;
    int32_t top = 0;
    int32_t width = 0;
    int32_t height = 0;
    bool visible = false;
};

// The karaoke page as a model: the label array (label 0 is the template, which is never shown:
// its left is the line margin, its top the first line and its height one line), the page's
// place in its viewport and its size, all in twips.
class Page {
public:
    Page();

    std::vector<PageLabel> lblWord;
    int32_t labelsUsed = 0;
    int32_t labelsLoaded = 0;

    int displayMode = kModeWords;
    FontSetting lyricsFont = DefaultLyricsFont();
    FontSetting chordsFont = DefaultChordsFont();

    int32_t top = 0;  // the page's top inside the viewport; scrolling moves it
    int32_t width = 0;
    int32_t height = 0;
    bool visible = true;
    int32_t viewportWidth = 11895;
    int32_t viewportHeight = 3495;
    // The song's text encoding at the last layout, for showing the captions' bytes.
    std::string textEncoding = "Windows-1252";
};

// Rebuilds the page from the song list under the page's display mode, fonts and viewport width.
// Links each shown event to its label through wordIndex. While the song plays, tooltips stay
// and the labels of the events already sung keep their colour.
void LayoutLyricsPage(Song& song, Page& page, TextMeasure& measure, bool isPlaying);

// The tooltip of label `n`: the bar of its event, a full stop and what it shows (the syllable's
// text, "<newline>" for a line break, the chord's name in Chords mode); empty for none.
std::string LabelTooltip(const Song& song, const Page& page, int32_t n);

// Attaches each chord event to the nearer of the syllables around it (partner) and marks
// syllables that continue into the next one (data1 = 1).
void AttachChords(Song& song);

}  // namespace corvane
