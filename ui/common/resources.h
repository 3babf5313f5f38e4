#pragma once

#include <QIcon>

namespace corvane {

// Makes the help pages, the icon and the instrument names built into the program readable
// under ":/". Safe to call from every window that needs them; the work is done once.
void InitResources();

// The program's icon in every size it is drawn in, sharp at any scale.
QIcon ProgramIcon();

}  // namespace corvane
