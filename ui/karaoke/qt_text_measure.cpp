/*
 * Measures the page's captions in twips with Qt font metrics, for the page layout. Captions are
 * decoded from the song's encoding, measured in pixels with the lyrics or chords font and turned
 * into twips at the current DPI. Results are remembered per caption and role; changing the fonts,
 * the DPI or the encoding empties both caches, since each changes every size.
 */
#include "ui/karaoke/qt_text_measure.h"

#include <QFontMetrics>
#include <QString>
#include <algorithm>

#include "core/common/text_encoding.h"

namespace corvane {

QFont FontOf(const FontSetting& s) {
    QFont font;
    // Each property on its own: a family the system lacks falls back, the rest still applies.
    if (!s.name.empty()) font.setFamily(QString::fromStdString(s.name));
    if (s.size > 0) font.setPointSize(s.size);
    font.setBold(s.bold);
    font.setItalic(s.italic);
    font.setUnderline(s.underline);
    font.setStrikeOut(s.strikethrough);
    return font;
}

void QtTextMeasure::SetFonts(const FontSetting& lyrics, const FontSetting& chords) {
    // Skipped only when the lyrics font already has a family and both settings match, so repeated
    // calls with the same settings keep the remembered sizes.
    if (!fonts_[0].family().isEmpty() && settings_[0] == lyrics && settings_[1] == chords) return;
    settings_[0] = lyrics;
    settings_[1] = chords;
    fonts_[0] = FontOf(lyrics);
    fonts_[1] = FontOf(chords);
    cache_[0].clear();
    cache_[1].clear();
}

void QtTextMeasure::SetDpi(int dpi) {
    if (dpi == dpi_) return;
    dpi_ = dpi;
    cache_[0].clear();
    cache_[1].clear();
}

void QtTextMeasure::SetTextEncoding(const std::string& encoding) {
    if (encoding == encoding_) return;
    encoding_ = encoding;
    cache_[0].clear();
    cache_[1].clear();
}

TwipsSize QtTextMeasure::Measure(std::string_view caption, FontRole role) {
    const int r = role == FontRole::Chords ? 1 : 0;
    auto& cache = cache_[r];
    // The key is the caption's raw bytes before decoding, which is why a change of encoding has to
    // clear the cache.
    const auto found = cache.find(std::string(caption));
    if (found != cache.end()) return found->second;
    const QFontMetrics metrics(fonts_[r]);
    const QString text = QString::fromStdString(DecodeToUtf8(caption, encoding_));
    auto twips = [this](int pixels) {
        // Pixels become twips at 1440 per inch: 120 pixels at 96 DPI give 1800 twips; very wide
        // captions are capped at kMaxCaptionTwips.
        const long long value = static_cast<long long>(pixels) * 1440 / dpi_;
        return static_cast<int32_t>(std::min<long long>(value, kMaxCaptionTwips));
    };
    const TwipsSize size{twips(metrics.horizontalAdvance(text)), twips(metrics.height())};
    cache.emplace(std::string(caption), size);
    return size;
}

}  // namespace corvane
