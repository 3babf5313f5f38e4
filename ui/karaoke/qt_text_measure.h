#pragma once

#include <QFont>
#include <string>
#include <unordered_map>

#include "core/page/page_layout.h"

namespace corvane {

QFont FontOf(const FontSetting& setting);

// Measures captions with the real page fonts, in twips at the given logical DPI. Sizes are
// remembered per caption, since songs repeat their syllables.
class QtTextMeasure : public TextMeasure {
public:
    explicit QtTextMeasure(int dpi = 96) : dpi_(dpi) {}
    void SetFonts(const FontSetting& lyrics, const FontSetting& chords);
    void SetDpi(int dpi);
    // The encoding captions are decoded in; a change forgets the remembered sizes.
    void SetTextEncoding(const std::string& encoding);
    TwipsSize Measure(std::string_view caption, FontRole role) override;

private:
    int dpi_;
    std::string encoding_ = "Windows-1252";
    FontSetting settings_[2];
    QFont fonts_[2];
    std::unordered_map<std::string, TwipsSize> cache_[2];
};

}  // namespace corvane
