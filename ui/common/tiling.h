#pragma once

#include <QPainter>
#include <QPixmap>
#include <QPoint>
#include <vector>

namespace corvane {

// Where the copies of a picture go to tile an area, in pixels: a row from the left edge, each
// copy beside the last while its left does not pass `widthLimit`, then the next row below while
// its top does not pass `heightLimit`. None for an empty picture.
inline std::vector<QPoint> TileOrigins(const QSize& picture, int widthLimit, int heightLimit) {
    std::vector<QPoint> origins;
    if (picture.width() <= 0 || picture.height() <= 0) return origins;
    for (int top = 0; top <= heightLimit; top += picture.height()) {
        for (int left = 0; left <= widthLimit; left += picture.width()) origins.emplace_back(left, top);
    }
    return origins;
}

// Paints the copies of a picture that TileOrigins places, each at the picture's own size.
inline void PaintTiles(QPainter& painter, const QPixmap& picture, int widthLimit, int heightLimit) {
    for (const QPoint& origin : TileOrigins(picture.size(), widthLimit, heightLimit)) painter.drawPixmap(origin, picture);
}

}  // namespace corvane
