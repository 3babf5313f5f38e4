#pragma once

#include "core/session/session.h"

namespace corvane {

// Everything the program works on, made once and handed to the windows: the session with the
// song, its page, the settings, the output, the player and what follows it.
struct AppParts : Session {
    using Session::Session;
};

}  // namespace corvane
