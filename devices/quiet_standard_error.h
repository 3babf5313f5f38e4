#pragma once

#include <fcntl.h>
#include <unistd.h>

#include <cstdio>

namespace corvane {

// RtMidi and the ALSA library print their complaints to standard error, which the program
// reports itself; this keeps the terminal quiet while a device is being opened.
class QuietStandardError {
public:
    QuietStandardError() {
        std::fflush(stderr);
        saved_ = ::dup(2);
        const int null = ::open("/dev/null", O_WRONLY);
        if (null >= 0) {
            ::dup2(null, 2);
            ::close(null);
        }
    }
    ~QuietStandardError() {
        std::fflush(stderr);
        if (saved_ >= 0) {
            ::dup2(saved_, 2);
            ::close(saved_);
        }
    }

private:
    int saved_ = -1;
};

}  // namespace corvane
