#pragma once

#include <QColor>
#include <QPalette>
#include <QWidget>

namespace corvane {

// Gives a widget a plain background of its own colour.
inline void SetBackground(QWidget* w, const QColor& colour) {
    QPalette p = w->palette();
    p.setColor(QPalette::Window, colour);
    w->setPalette(p);
    w->setAutoFillBackground(true);
}

}  // namespace corvane
