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

}  // namespace corvane
