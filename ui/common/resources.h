#pragma once

namespace corvane {

// Makes the help pages, the icon and the instrument names built into the program readable
// under ":/". Safe to call from every window that needs them; the work is done once.
void InitResources();

}  // namespace corvane
