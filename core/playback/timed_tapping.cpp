#include "core/playback/timed_tapping.h"

#include <algorithm>
#include <limits>
#include <memory>

#include "core/common/collecting_prompts.h"
#include "core/lyrics/display_mode.h"
#include "core/lyrics/lyric_entry.h"
#include "core/playback/clock.h"
#include "core/playback/midi_out.h"
#include "core/playback/player.h"
#include "core/songstore/song.h"

namespace corvane {

namespace {

// No device at all: the song is played for its timing only.
class NoDevices : public MidiDeviceLayer {
public:
    int NumDevs() override { return 0; }
    int GetDevCaps(int, std::string& name) override {
        name.clear();
        return kMidiOk;
    }
    int Open(int, std::unique_ptr<MidiOutDevice>&, std::string&) override { return kMidiNotEnabled; }
};

// Time that passes at once; a press whose time comes while the player waits happens then.
class PressingClock : public Clock {
public:
    PressingClock(const std::vector<uint32_t>& presses, std::function<void()> press)
        : presses_(presses), press_(std::move(press)) {}
    uint32_t Now() override { return now_; }
    void SleepUntil(uint32_t ms) override {
        while (next_ < presses_.size() && !Before(ms, presses_[next_])) {
            if (Before(now_, presses_[next_])) now_ = presses_[next_];
            ++next_;
            press_();
        }
        if (Before(now_, ms)) now_ = ms;
    }
    bool Done() const { return next_ >= presses_.size(); }

private:
    const std::vector<uint32_t>& presses_;
    std::function<void()> press_;
    uint32_t now_ = 0;
    size_t next_ = 0;
};

}  // namespace

TapRun TapAtTimes(Song& song, const std::u16string& editorText, int32_t caret, int displayMode,
                                   const std::vector<uint32_t>& pressesMs, const Progress& progress) {
    NoDevices devices;
    CollectingPrompts prompts(true);
    MidiOut out(devices, prompts);
    out.nPortout = 0;
    TapEditor editor{editorText, caret, 0};
    LyricEntryCounters counters;
    // Only the presses the clock can reach: a later one would wrap round to the start.
    const auto unreachable = std::find_if(pressesMs.begin(), pressesMs.end(),
                                          [](uint32_t ms) { return ms > std::numeric_limits<int32_t>::max(); });
    const std::vector<uint32_t> reachable(pressesMs.begin(), unreachable);
    TapRun run;
    Player* playing = nullptr;
    bool calledOff = false;
    // Told every so many presses: often enough for a progress bar, rarely enough to cost nothing.
    const size_t reportEvery = std::max<size_t>(1, reachable.size() / 200);
    PressingClock clock(reachable, [&] {
        if (calledOff || !playing->IsPlaying() || playing->PlayCursor() <= 0) return;
        TapOutcome outcome =
            Tap(song, editor, counters, displayMode, playing->PlayCursor(), playing->SongPosition(), playing->Take());
        ++run.pressed;
        if (outcome.inserted) ++run.inserted;
        if (!outcome.refused.empty()) run.refused.push_back(std::move(outcome));
        if (progress && run.pressed % reportEvery == 0 &&
            !progress(static_cast<double>(run.pressed) / static_cast<double>(reachable.size()))) {
            calledOff = true;
        }
    });
    Player player(song, out, clock);
    playing = &player;
    player.stepEachMillisecond = false;
    PlayerCallbacks entry;
    entry.starting = [&](const Player&) {
        counters = SetInitialSkipLine(editor.text, caret, displayMode == kModeChordsAndLyrics);
    };
    player.AddListener(entry);
    // Stops once the last press is made; the player sees it when it next wakes.
    player.yield = [&] {
        if (clock.Done() || calledOff) player.StopPlaying();
    };
    // The whole playback is one undo step, as a take tapped by hand is.
    EditStep step(song, "recording");
    player.PlaySong();
    return run;
}

}  // namespace corvane
