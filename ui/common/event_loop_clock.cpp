#include "ui/common/event_loop_clock.h"

#include <QCoreApplication>

namespace corvane {

namespace {

constexpr int32_t kPreciseMs = 2;

}  // namespace

EventLoopClock::EventLoopClock() {
    timer_.setSingleShot(true);
    timer_.setTimerType(Qt::PreciseTimer);
}

void EventLoopClock::SleepUntil(uint32_t ms) {
    const uint32_t now = Now();
    if (!Before(now, ms)) return;
    const int32_t remaining = static_cast<int32_t>(ms - now);
    if (remaining > kPreciseMs && QCoreApplication::instance() != nullptr) {
        // Returns after the first window event or the timer, whichever comes first; the
        // player then looks at its state again and sleeps on.
        timer_.start(remaining - kPreciseMs);
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
        timer_.stop();
        return;
    }
    SteadyClock::SleepUntil(ms);
}

}  // namespace corvane
