#pragma once

#include <cstdint>
#include <functional>

#include "core/playback/clock.h"

namespace corvane::test {

// A clock that only moves when told to, or when somebody sleeps on it: then it jumps to the
// wake-up time at once, so a song plays in simulated time, exactly and fast.
class FakeClock : public Clock {
public:
    uint32_t now = 0;
    // Called after each sleep with the new time, to act at a chosen moment of playback.
    std::function<void(uint32_t)> onSleep;
    // Added to every reading, to stand for time spent outside the player (a stalled window).
    uint32_t extraOnRead = 0;

    uint32_t Now() override {
        now += extraOnRead;
        return now;
    }
    void SleepUntil(uint32_t ms) override {
        if (Before(now, ms)) now = ms;
        if (onSleep) onSleep(now);
    }
};

}  // namespace corvane::test
