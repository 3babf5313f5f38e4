#pragma once

#include <QTimer>

#include "core/playback/clock.h"

namespace corvane {

// The player's clock in the desktop program. While it sleeps it handles window events as
// they arrive (Stop, scrolling, the mixer), so the player need not poll the windows; the last
// two milliseconds before a wake-up are slept precisely instead, so events leave on time.
class EventLoopClock : public SteadyClock {
public:
    EventLoopClock();
    void SleepUntil(uint32_t ms) override;

private:
    QTimer timer_;
};

}  // namespace corvane
