/*
 * Turns ticks into milliseconds under a tempo that changes in steps. At measures from the (tick,
 * ms) base of the last accepted change, and Tempo fixes its tick's time at the old tempo before
 * moving the base there.
 */
#include "core/playback/song_clock.h"

#include <cmath>

#include "core/songstore/song.h"

namespace corvane {

SongClock::SongClock(const Song& song) : division_(song.header().division), tempo_(song.header().tempoBpm) {}

int64_t SongClock::At(int32_t tick) const {
    const double perMinute = static_cast<double>(tempo_) * division_;
    if (perMinute <= 0) return baseMs_;
    return baseMs_ + std::llround(static_cast<double>(int64_t{tick} - baseTick_) / perMinute * 60000.0);
}

void SongClock::Tempo(int32_t tick, int tempo) {
    if (tempo < 10 || tempo > 250) return;
    baseMs_ = At(tick);
    baseTick_ = tick;
    tempo_ = tempo;
}

}  // namespace corvane
