#pragma once

#include <QColor>
#include <QFont>
#include <QWidget>

#include "core/page/page_layout.h"

namespace corvane {

// The page `Lyrics`: paints the labels of the page model and finds the label under the
// mouse, for tooltips and the right-click menu. One widget for the whole page.
class LyricsPageWidget : public QWidget {
    Q_OBJECT
public:
    LyricsPageWidget(const Song& song, Page& page, QWidget* parent);

    void SetFonts(const FontSetting& lyrics, const FontSetting& chords);
    void SetPageColour(const QColor& colour);
    // Follows the model's size and place after a layout or a scroll; `repaint` draws every
    // label again (after a layout or a change of many colours).
    void SyncGeometry(bool repaint = true);
    // Draws one label again, after its colour changed.
    void UpdateLabel(int32_t label);
    // Number of the visible label under a point of this widget; 0 for none.
    int32_t LabelAt(const QPoint& point) const;
    QRect LabelRect(int32_t label) const;

signals:
    void labelRightClicked(int32_t label, const QPoint& globalPosition);

protected:
    void paintEvent(QPaintEvent* event) override;
    bool event(QEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;

private:
    int Px(int twips) const { return static_cast<int>(static_cast<long long>(twips) * dpi_ / 1440); }

    const Song& song_;
    Page& page_;
    int dpi_ = 96;
    QFont fonts_[2];
    QColor pageColour_{255, 255, 255};
};

}  // namespace corvane
