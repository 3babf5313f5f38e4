#include "core/playback/clock.h"

#include <sys/prctl.h>
#include <time.h>

#include <cerrno>

namespace corvane {

namespace {

int64_t MonotonicNs() {
    timespec t{};
    clock_gettime(CLOCK_MONOTONIC, &t);
    return int64_t{t.tv_sec} * 1000000000 + t.tv_nsec;
}

}  // namespace

SteadyClock::SteadyClock() : startNs_(MonotonicNs()) {
    // Wake-ups need to be punctual to the tenth of a millisecond, not merely within the
    // default 50 microseconds of timer slack plus scheduling delays.
    prctl(PR_SET_TIMERSLACK, 1UL, 0, 0, 0);
}

uint32_t SteadyClock::Now() { return static_cast<uint32_t>((MonotonicNs() - startNs_) / 1000000); }

int64_t SteadyClock::NowMicroseconds() const { return (MonotonicNs() - startNs_) / 1000; }

void SteadyClock::SleepUntil(uint32_t ms) {
    const uint32_t now = Now();
    if (!Before(now, ms)) return;
    // The absolute wake-up time of that millisecond boundary, from the current clock value.
    const int64_t nowNs = MonotonicNs();
    const int64_t elapsedMs = (nowNs - startNs_) / 1000000;
    const int64_t targetNs = startNs_ + (elapsedMs + static_cast<int32_t>(ms - now)) * 1000000;
    timespec t{};
    t.tv_sec = static_cast<time_t>(targetNs / 1000000000);
    t.tv_nsec = static_cast<long>(targetNs % 1000000000);
    while (clock_nanosleep(CLOCK_MONOTONIC, TIMER_ABSTIME, &t, nullptr) == EINTR) {
    }
}

}  // namespace corvane
