#pragma once

#include <cstdint>

namespace corvane {

class Song;

// When each event is due while the song plays from its start at its own speed: the tempo
// changes the player accepts (10 to 250) move the time base to their own tick.
class SongClock {
public:
    explicit SongClock(const Song& song);

    // The time in milliseconds of an event at `tick`, the events being met in song order
    // (a tick at or after the last tempo change given).
    int64_t At(int32_t tick) const;
    // A tempo event at `tick`; one outside the player's range is passed over.
    void Tempo(int32_t tick, int tempo);
    int CurrentTempo() const { return tempo_; }

private:
    int32_t division_;
    int tempo_;
    int32_t baseTick_ = 0;
    int64_t baseMs_ = 0;
};

}  // namespace corvane
