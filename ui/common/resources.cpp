#include "ui/common/resources.h"

#include <QtGlobal>
#include <mutex>

// The resource macro names a function of the global namespace, so it is called from here.
static void LoadResources() { Q_INIT_RESOURCE(resources); }

namespace corvane {

void InitResources() {
    static std::once_flag once;
    std::call_once(once, LoadResources);
}

QIcon ProgramIcon() {
    InitResources();
    QIcon icon;
    for (const int size : {16, 22, 24, 32, 48, 64, 128, 256}) icon.addFile(QString(":/icons/corvane-%1.png").arg(size), QSize(size, size));
    return icon;
}

}  // namespace corvane
