#pragma once

#include <QPixmap>

namespace corvane {

// The wallpaper pictures built into the program, numbered 0 to 12.
constexpr int kWallpaperCount = 13;

// Wallpaper picture `index`; a null picture for a number outside 0..12 (no wallpaper).
QPixmap WallpaperPicture(int index);

}  // namespace corvane
