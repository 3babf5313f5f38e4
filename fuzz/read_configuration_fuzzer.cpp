// Feeds arbitrary bytes to the settings file reader, writes what it read and reads that back:
// nothing may crash or read outside the data, and a file the program wrote must read back
// undamaged with the same bytes.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "core/config/configuration.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    bool damaged = false;
    const corvane::Configuration read =
        corvane::ReadConfiguration(std::string_view(reinterpret_cast<const char*>(data), size), damaged);
    const std::string written = corvane::WriteConfiguration(read);
    bool again = true;
    const corvane::Configuration reread = corvane::ReadConfiguration(written, again);
    if (again || corvane::WriteConfiguration(reread) != written) std::abort();
    return 0;
}
