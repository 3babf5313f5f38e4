/*
 * Turns song ticks into playing milliseconds and back, following the song's tempo changes, half
 * speed and a tempo percentage. The constructor gathers the tempo events once, and Build turns
 * them into steps: a tick, its millisecond offset and the tempo that holds from there. The steps
 * begin at the options' start tick, with whatever tempo is in force there. Lookups binary-search
 * for the step at or before a tick or time, then convert the remainder at that step's tempo, and
 * PlayedAs rebuilds for other options without the song.
 */
#include "core/songstore/tempo_map.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "core/songstore/song.h"

namespace corvane {

namespace {

// Halves to even, as the player's clock arithmetic has always rounded.
int64_t RoundToInt64(double value) {
    // NaN is the only value unequal to itself; 9.2e18 lies just below the int64 limit, so anything
    // larger saturates instead of overflowing the cast.
    if (!(value == value)) return 0;  // not a number
    const double rounded = std::nearbyint(value);
    if (rounded >= 9.2e18) return std::numeric_limits<int64_t>::max();
    if (rounded <= -9.2e18) return std::numeric_limits<int64_t>::min();
    return static_cast<int64_t>(rounded);
}

int32_t ToInt32(int64_t value) {
    return static_cast<int32_t>(
        std::clamp<int64_t>(value, std::numeric_limits<int32_t>::min(), std::numeric_limits<int32_t>::max()));
}

}  // namespace

double TempoMap::PlayingTempo(int32_t bpm, bool halfSpeed, int tempoPercent) {
    // Half speed rounds to a whole tempo, halves to even: 125 gives 62.5 and then 62; at 90 %, 120
    // plays at 108.
    const double effective = halfSpeed ? std::nearbyint(bpm / 2.0) : bpm;
    // At 100 % exactly the song's (or half speed's) whole number of beats per minute.
    if (tempoPercent == 100) return effective;
    return effective * tempoPercent / 100.0;
}

int32_t TempoMap::MsForTicks(int64_t ticks, double playingTempo, int32_t division) {
    const double perMinute = playingTempo * division;
    // For example, 480 ticks at 120 with division 480 give 480 / 57600 * 60000 = 500 ms; a zero or
    // negative tempo or division gives 0.
    if (perMinute <= 0) return 0;
    return ToInt32(RoundToInt64(static_cast<double>(ticks) / perMinute * 60000.0));
}

int32_t TempoMap::TicksForMs(int64_t ms, double playingTempo, int32_t division) {
    // The inverse of MsForTicks: 500 ms at 120 with division 480 give 480 ticks.
    return ToInt32(RoundToInt64(static_cast<double>(ms) * division / 60000.0 * playingTempo));
}

TempoMap::TempoMap(const Song& song, PlayingOptions options)
    : division_(song.header().division), headerBpm_(song.header().tempoBpm), options_(options) {
    for (int32_t i = song[SONG_LIST].next; i != 0; i = song[i].next) {
        const MidiEvent& e = song[i];
        // data1 holds the tempo in beats per minute; changes keep the song list's order.
        if (e.status == kTempoEvent) changes_.push_back({e.time, e.data1});
    }
    Build();
}

TempoMap TempoMap::PlayedAs(PlayingOptions options) const {
    TempoMap map = *this;
    map.options_ = options;
    map.Build();
    return map;
}

void TempoMap::Build() {
    steps_.clear();
    Step start;
    start.tick = options_.startTick;
    start.bpm = headerBpm_;
    auto change = changes_.begin();
    // Changes before the start tick only set the tempo the start plays at, and they get no step.
    for (; change != changes_.end() && change->tick < options_.startTick; ++change) start.bpm = change->bpm;
    start.playing = PlayingTempo(start.bpm, options_.halfSpeed, options_.tempoPercent);
    steps_.push_back(start);
    for (; change != changes_.end(); ++change) {
        // A change that Accepted rejects gets no step, so its tempo never plays.
        if (!Accepted(change->bpm)) continue;
        const Step& last = steps_.back();
        Step next;
        next.tick = change->tick;
        // Each step's time is the previous step's plus the ticks between them, played at the
        // previous step's tempo.
        next.ms = last.ms + MsForTicks(int64_t{change->tick} - last.tick, last.playing, division_);
        next.bpm = change->bpm;
        next.playing = PlayingTempo(next.bpm, options_.halfSpeed, options_.tempoPercent);
        // Changes at one tick: the last one holds from there.
        if (next.tick == last.tick && steps_.size() > 1) {
            steps_.back() = next;
        } else {
            steps_.push_back(next);
        }
    }
}

const TempoMap::Step& TempoMap::StepAtTick(int32_t tick) const {
    // The last step at or before the tick; before the start, the start's.
    const auto after = std::upper_bound(steps_.begin() + 1, steps_.end(), tick,
                                        [](int32_t t, const Step& s) { return t < s.tick; });
    return *(after - 1);
}

int32_t TempoMap::TempoAt(int32_t tick) const { return StepAtTick(tick).bpm; }

int64_t TempoMap::MsAt(int32_t tick) const {
    const Step& step = StepAtTick(tick);
    // A tick before the start gives a negative tick count and so a time before the start's.
    return step.ms + MsForTicks(int64_t{tick} - step.tick, step.playing, division_);
}

int32_t TempoMap::TickAt(int64_t ms) const {
    // The same search by milliseconds; a time before the start falls back to the start step.
    const auto after = std::upper_bound(steps_.begin() + 1, steps_.end(), ms,
                                        [](int64_t t, const Step& s) { return t < s.ms; });
    const Step& step = *(after - 1);
    return ToInt32(int64_t{step.tick} + TicksForMs(ms - step.ms, step.playing, division_));
}

}  // namespace corvane
