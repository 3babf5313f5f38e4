#pragma once

#include <cstdint>
#include <vector>

namespace corvane {

class Song;

// How a song is played: from which tick, at half speed or not, at what share of its tempo.
struct PlayingOptions {
    int32_t startTick = 0;
    bool halfSpeed = false;
    int tempoPercent = 100;
};

// The song's time as it is heard. The tempo changes before the start tick all count, whatever
// their value (the last one is the tempo playing starts at); from the start tick on only tempos
// in the accepted range change the speed. Each accepted change starts its time at a whole
// millisecond, as the player's clock does, and times in between are rounded from there.
class TempoMap {
public:
    static constexpr int kMinTempo = 10;
    static constexpr int kMaxTempo = 250;
    static bool Accepted(int bpm) { return bpm >= kMinTempo && bpm <= kMaxTempo; }
    // The beats per minute a song tempo is played at: halved (to a whole number) at half speed,
    // then scaled by the tempo percentage.
    static double PlayingTempo(int32_t bpm, bool halfSpeed, int tempoPercent);
    // Milliseconds for a number of ticks at a playing tempo, and back; a song without a usable
    // tempo or division has every event at once.
    static int32_t MsForTicks(int64_t ticks, double playingTempo, int32_t division);
    static int32_t TicksForMs(int64_t ms, double playingTempo, int32_t division);

    TempoMap() = default;
    // Reads the song's tempo changes once; the map holds only them, not the song.
    TempoMap(const Song& song, PlayingOptions options);
    explicit TempoMap(const Song& song) : TempoMap(song, PlayingOptions{}) {}
    // The same tempo changes played another way, without reading the song again.
    TempoMap PlayedAs(PlayingOptions options) const;

    const PlayingOptions& Options() const { return options_; }
    // The song's tempo when playing starts, and in force at a tick from the start on.
    int32_t StartTempo() const { return steps_.front().bpm; }
    int32_t TempoAt(int32_t tick) const;
    // Milliseconds from the start tick to `tick` (negative before it), and the tick heard at a
    // time; both O(log n) in the tempo changes.
    int64_t MsAt(int32_t tick) const;
    int32_t TickAt(int64_t ms) const;

private:
    struct Change {
        int32_t tick = 0;
        int32_t bpm = 0;
    };
    // From the start tick on: where each accepted tempo starts, in ticks and milliseconds.
    struct Step {
        int32_t tick = 0;
        int64_t ms = 0;
        int32_t bpm = 0;
        double playing = 0;
    };
    void Build();
    const Step& StepAtTick(int32_t tick) const;

    int32_t division_ = 0;
    int32_t headerBpm_ = 120;
    PlayingOptions options_;
    std::vector<Change> changes_;  // every tempo event of the song, in song order
    std::vector<Step> steps_ = {Step{}};
};

}  // namespace corvane
