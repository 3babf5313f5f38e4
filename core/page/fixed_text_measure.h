#pragma once

#include <algorithm>

#include "core/page/page_layout.h"

namespace corvane {

// Every byte of a caption is the same width and every line the same height, in both fonts:
// for checking the layout rules exactly, without a font system.
class FixedTextMeasure : public TextMeasure {
public:
    FixedTextMeasure(int32_t charWidth, int32_t lineHeight) : charWidth_(charWidth), lineHeight_(lineHeight) {}
    TwipsSize Measure(std::string_view caption, FontRole) override {
        const long long width = static_cast<long long>(caption.size()) * charWidth_;
        return {static_cast<int32_t>(std::min<long long>(width, kMaxCaptionTwips)),
                std::min(lineHeight_, kMaxCaptionTwips)};
    }

private:
    int32_t charWidth_;
    int32_t lineHeight_;
};

}  // namespace corvane
