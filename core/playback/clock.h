#pragma once

#include <cstdint>

namespace corvane {

// The player's millisecond clock. Its value wraps after about 49.7 days, so callers compare
// times by their difference.
class Clock {
public:
    virtual ~Clock() = default;
    virtual uint32_t Now() = 0;
    // Returns once Now() has reached `ms` (or at once when it has already).
    virtual void SleepUntil(uint32_t ms) = 0;
};

// Whether clock value `a` lies before `b`, across a wrap of the clock.
inline bool Before(uint32_t a, uint32_t b) { return static_cast<int32_t>(a - b) < 0; }

// The system's monotonic clock in milliseconds since the program started. Sleeps wake at the
// exact millisecond boundary asked for, so waiting errors do not add up.
class SteadyClock : public Clock {
public:
    SteadyClock();
    uint32_t Now() override;
    void SleepUntil(uint32_t ms) override;
    // Microseconds since the clock's start, for measuring how late a wake-up was.
    int64_t NowMicroseconds() const;

private:
    int64_t startNs_;
};

}  // namespace corvane
