/*
 * Draws the labels of the page model on one widget and maps mouse positions back to label numbers.
 * The model keeps places and sizes in twips; Px turns them into pixels at the logical DPI read in
 * the constructor and again on each SyncGeometry. Labels are numbered 1 to page_.labelsUsed, and
 * painting, tooltips and the right-click signal all find them through LabelRect and LabelAt, so
 * the three agree on where a label is. Fonts and the page colour are set from outside and take
 * effect at the next repaint.
 */
#include "ui/karaoke/lyrics_page_widget.h"

#include <QHelpEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QToolTip>

#include "core/common/text_encoding.h"
#include "ui/karaoke/qt_text_measure.h"

namespace corvane {

namespace {

// Colours in the model are packed with red in the low byte: 0x0000FF gives pure red, 0xFF0000 pure
// blue.
QColor ColourOf(uint32_t bgr) { return QColor(bgr & 0xFF, (bgr >> 8) & 0xFF, (bgr >> 16) & 0xFF); }

}  // namespace

LyricsPageWidget::LyricsPageWidget(const Song& song, Page& page, QWidget* parent)
    : QWidget(parent), song_(song), page_(page) {
    setObjectName("Lyrics");
    // Read before the first SyncGeometry so that Px never divides by a DPI of 0.
    dpi_ = logicalDpiX();
    setAttribute(Qt::WA_OpaquePaintEvent);
    setFocusPolicy(Qt::ClickFocus);
}

void LyricsPageWidget::SetFonts(const FontSetting& lyrics, const FontSetting& chords) {
    fonts_[0] = FontOf(lyrics);
    fonts_[1] = FontOf(chords);
    update();
}

void LyricsPageWidget::SetPageColour(const QColor& colour) {
    pageColour_ = colour;
    update();
}

void LyricsPageWidget::SyncGeometry(bool repaint) {
    dpi_ = logicalDpiX();
    // The page always stays at x 0; only its top, width and height follow the model, so 1440 twips
    // at 96 DPI become 96 pixels.
    const QRect place(0, Px(page_.top), Px(page_.width), Px(page_.height));
    // While the song plays the page creeps up a few twips at a time: only whole pixels move it.
    if (place != geometry()) setGeometry(place);
    if (isVisible() != page_.visible) setVisible(page_.visible);
    if (repaint) update();
}

void LyricsPageWidget::UpdateLabel(int32_t label) {
    // Label 0 and numbers past labelsUsed are ignored, so a stale label number repaints nothing.
    if (label >= 1 && label <= page_.labelsUsed) update(LabelRect(label));
}

QRect LyricsPageWidget::LabelRect(int32_t n) const {
    const PageLabel& l = page_.lblWord[n];
    return QRect(Px(l.left), Px(l.top), Px(l.width), Px(l.height));
}

int32_t LyricsPageWidget::LabelAt(const QPoint& point) const {
    // Later labels lie on top of earlier ones where they overlap.
    for (int32_t n = page_.labelsUsed; n >= 1; --n) {
        if (page_.lblWord[n].visible && LabelRect(n).contains(point)) return n;
    }
    return 0;
}

void LyricsPageWidget::paintEvent(QPaintEvent* event) {
    QPainter painter(this);
    const QRect exposed = event->rect();
    // The whole exposed area is filled first because the widget is opaque: nothing of the parent
    // shows through.
    painter.fillRect(exposed, pageColour_);
    for (int32_t n = 1; n <= page_.labelsUsed; ++n) {
        const PageLabel& l = page_.lblWord[n];
        if (!l.visible) continue;
        const QRect r = LabelRect(n);
        // Labels outside the exposed area are skipped, so redrawing one label after UpdateLabel
        // costs one drawText.
        if (!r.intersects(exposed)) continue;
        painter.setFont(fonts_[l.role == FontRole::Chords ? 1 : 0]);
        painter.setPen(ColourOf(l.colour));
        painter.drawText(r, Qt::AlignLeft | Qt::AlignTop | Qt::TextDontClip,
                         QString::fromStdString(DecodeToUtf8(l.caption, page_.textEncoding)));
    }
}

bool LyricsPageWidget::event(QEvent* event) {
    if (event->type() == QEvent::ToolTip) {
        auto* help = static_cast<QHelpEvent*>(event);
        const int32_t n = LabelAt(help->pos());
        // LabelAt gives 0 away from any label; the tooltip is then empty and any shown tip is
        // hidden.
        const std::string tooltip = LabelTooltip(song_, page_, n);
        if (!tooltip.empty()) {
            QToolTip::showText(help->globalPos(), QString::fromStdString(DecodeToUtf8(tooltip, page_.textEncoding)), this,
                               LabelRect(n));
        } else {
            QToolTip::hideText();
            event->ignore();
        }
        // The tooltip event is always handled here, so QWidget never shows its own tooltip over
        // the page.
        return true;
    }
    return QWidget::event(event);
}

void LyricsPageWidget::mousePressEvent(QMouseEvent* event) {
    if (event->button() == Qt::RightButton) {
        const int32_t n = LabelAt(event->position().toPoint());
        if (n != 0) emit labelRightClicked(n, event->globalPosition().toPoint());
    }
    // With any button the page takes the keyboard, so that the page keys scroll it.
    setFocus(Qt::MouseFocusReason);
    QWidget::mousePressEvent(event);
}

}  // namespace corvane
