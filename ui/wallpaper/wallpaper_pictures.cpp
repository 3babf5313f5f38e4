/*
 * Loads a numbered wallpaper picture from the program's Qt resources, or returns a null pixmap.
 */
#include "ui/wallpaper/wallpaper_pictures.h"

#include <QString>

#include "ui/common/resources.h"

namespace corvane {

QPixmap WallpaperPicture(int index) {
    if (index < 0 || index >= kWallpaperCount) return {};
    InitResources();
    // Example: index 4 loads ":/wallpaper/bg4.png".
    return QPixmap(QString(":/wallpaper/bg%1.png").arg(index));
}

}  // namespace corvane
