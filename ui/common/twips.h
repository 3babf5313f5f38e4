#pragma once

#include <QWidget>

namespace corvane {

// Geometry is kept in twips (1440 per inch) and shown in pixels at the widget's logical DPI.
inline int TwipsPerInch() { return 1440; }
inline int ToPixels(const QWidget* w, int twips) {
    return static_cast<int>(static_cast<long long>(twips) * w->logicalDpiX() / TwipsPerInch());
}
inline int ToTwips(const QWidget* w, int pixels) {
    return static_cast<int>(static_cast<long long>(pixels) * TwipsPerInch() / w->logicalDpiX());
}

// Places a control by its left, top, width and height in twips inside its parent.
inline void PlaceTwips(QWidget* w, int left, int top, int width, int height) {
    w->setGeometry(ToPixels(w, left), ToPixels(w, top), ToPixels(w, width), ToPixels(w, height));
}

}  // namespace corvane
