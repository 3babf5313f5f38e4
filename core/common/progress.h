#pragma once

#include <functional>

namespace corvane {

// Told how far a long piece of work has got, from 0 to 1; returning false calls the work off.
using Progress = std::function<bool(double fraction)>;

}  // namespace corvane
