#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>


namespace corvane {

class Clock;
class MidiOut;
class Player;
class Song;
struct MidiEvent;

// Hears what the player does. The player calls its listeners in the order they were added;
// every call may be left as it is.
class PlayerListener {
public:
    virtual ~PlayerListener() = default;
    // Playing begins: before anything is sent (`Starting`), and once the player stands at the
    // start bar, the start's channel volumes sent, about to wait for the first event (`Started`).
    virtual void Starting(const Player&) {}
    virtual void Started(const Player&) {}
    // While the player waits for the next event, after the windows handled their events: at
    // least every kIdleIntervalMs, and every kFollowIntervalMs while any listener answers true
    // (something on screen is moving). Only when the player steps each millisecond.
    virtual bool Waiting(const Player&) { return false; }
    // An event's time has come, before it is sent.
    virtual void EventDue(const Player&, int32_t) {}
    // The event has been handled (sent, or taken as a tempo change).
    virtual void EventSent(const Player&, int32_t) {}
    // Playing has ended; the notes are off.
    virtual void Stopped(const Player&) {}
};

// A listener made of functions, for windows and tests that only need a few of the calls.
struct PlayerCallbacks : PlayerListener {
    std::function<void(const Player&)> starting, started, stopped;
    std::function<bool(const Player&)> waiting;
    std::function<void(const Player&, int32_t)> eventDue, eventSent;

    void Starting(const Player& p) override {
        if (starting) starting(p);
    }
    void Started(const Player& p) override {
        if (started) started(p);
    }
    bool Waiting(const Player& p) override { return waiting ? waiting(p) : false; }
    void EventDue(const Player& p, int32_t event) override {
        if (eventDue) eventDue(p, event);
    }
    void EventSent(const Player& p, int32_t event) override {
        if (eventSent) eventSent(p, event);
    }
    void Stopped(const Player& p) override {
        if (stopped) stopped(p);
    }
};

// The real-time player: walks the song against the millisecond clock from the start bar to
// the end, sends its channel and system-exclusive events and follows tempo events, telling its
// listeners (the page, the mixer, the bar display, the singer's view) what happens. It runs on
// the window thread and yields to it between events, so Stop, scrolling, the mixer and half
// speed act while it plays.
class Player {
public:
    static constexpr int32_t kMaxLatenessMs = 3000;

    // The player only reads the song, so that playing inside an open undo step saves nothing.
    Player(const Song& song, MidiOut& out, Clock& clock) : song_(song), out_(out), clock_(clock) {}

    // Lets the window system handle its pending events; empty when there is none.
    std::function<void()> yield;
    void AddListener(PlayerListener& listener) { listeners_.push_back(&listener); }
    void RemoveListener(PlayerListener& listener);

    // Wake each few milliseconds while waiting, for the listeners; off when nobody is watching
    // (rendering to a file), and the player then sleeps straight to each event's time.
    bool stepEachMillisecond = true;
    // While something on screen moves the player wakes this often; otherwise at least this
    // often. A clock that handles window events while it sleeps wakes earlier for them.
    static constexpr uint32_t kFollowIntervalMs = 16;
    static constexpr uint32_t kIdleIntervalMs = 100;

    // The "start from" box: the bar playing starts at ("" or "1" for the beginning).
    void SetStartBar(std::string startBar) { startBar_ = std::move(startBar); }
    const std::string& StartBar() const { return startBar_; }

    // What the player is doing, for the listeners and windows to read.
    bool IsPlaying() const { return isPlaying_; }
    int32_t PlayCursor() const { return playCursor_; }  // the next event to play; 0 at the end
    int32_t BaseTick() const { return baseTick_; }
    uint32_t BaseTime() const { return baseTime_; }
    // The clock time at which the next event is due.
    uint32_t DueTime() const { return baseTime_ + static_cast<uint32_t>(dueOffset_); }
    int32_t CurrentTempo() const { return currentTempo_; }
    bool HalfSpeed() const { return halfSpeed_; }
    // Which playback this is: counts up each time playing starts, so that the lyrics tapped
    // during one playback make one undo step.
    int Take() const { return take_; }

    // Plays from the start bar until the song ends or playback is stopped.
    void PlaySong();
    void StopPlaying();
    void ApplyTempo(int tempo);
    int32_t EffectiveTempo() const;  // the song's tempo, halved at half speed
    double PlayingTempo() const;     // the same with the tempo percentage applied
    int32_t MsToTicks(int64_t ms) const;
    int32_t TicksToMs(int64_t ticks) const;
    // The tick at which playing starts for a "start from" text.
    int32_t StartTick(const std::string& startBar) const;
    // How long playing from the start bar to the last event takes, at the current speed.
    double PlayingSeconds(const std::string& startBar) const;
    // The song's position now, in the song's own ticks (whatever the playing speed), and the
    // bar it lies in (counting from 1).
    int32_t SongPosition() const;
    int32_t PositionBar() const;
    // The "Half speed" box: during playback the song goes on from its current position at the
    // new speed.
    void SetHalfSpeed(bool half);

    // Live key and tempo: what is heard changes, the song does not. The key moves every note
    // but the drums' (channel 10) by semitones from the next event on; a note pushed out of
    // 0 .. 127 is not sent, and a note-off always ends the note its note-on sounded. The tempo
    // percentage scales the playing time (with half speed on top) from where the song is.
    static constexpr int kMinKeyShift = -6, kMaxKeyShift = 6;
    static constexpr int kMinTempoPercent = 50, kMaxTempoPercent = 150;
    void SetKeyShift(int semitones);
    void SetTempoPercent(int percent);
    int KeyShift() const { return keyShift_; }
    int TempoPercent() const { return tempoPercent_; }

    // An event is about to leave the song: when it is the one the player handles next, the
    // player moves on to the following one first, so that it never walks a freed record.
    void StepPastEvent(int32_t event);

private:
    void Advance(int32_t from);
    void Handle(int32_t event);
    // Sends a channel message with the key applied to its note.
    void SendShifted(const MidiEvent& e);
    // Sends the volume (controller 7) each channel has at the start bar.
    void SendStartVolumes();
    // Moves the time base to where the song is now, for a change of speed during playback.
    void Rebase();
    template <typename Call>
    void Tell(Call call) {
        // A listener may add or remove listeners while it is told: the list is read afresh.
        for (size_t n = 0; n < listeners_.size(); ++n) call(*listeners_[n]);
    }

    const Song& song_;
    MidiOut& out_;
    Clock& clock_;
    std::vector<PlayerListener*> listeners_;
    std::string startBar_;
    bool isPlaying_ = false;
    int take_ = 0;
    int32_t playCursor_ = 0;
    int32_t baseTick_ = 0;
    uint32_t baseTime_ = 0;
    int32_t dueOffset_ = 0;
    int32_t currentTempo_ = 120;
    bool halfSpeed_ = false;
    int keyShift_ = 0;
    int tempoPercent_ = 100;
    // What each sounding note of the song was sent as, by channel and the song's note: 0 not
    // sounding, kDroppedNote not sent (out of range), otherwise the note sent plus one.
    static constexpr uint8_t kDroppedNote = 255;
    std::array<std::array<uint8_t, 128>, 16> sounding_{};
};

// Each event from the song's start up to the start of bar `startBar` (rounded; the end of bar 1
// when playing from the beginning): what the mixer shows before playing looks at.
void ForEachEventToStartBar(const Song& song, const std::string& startBar, const std::function<void(int32_t)>& each);
// The first volume event (controller 7) of each channel among those events, 0 for none:
// what the mixer shows before playing and what playing from a bar sends first.
std::array<int32_t, 16> StartVolumeEvents(const Song& song, const std::string& startBar);

// The number at the start of a text, as a person typed it ("12", " 3.5 bars"); 0 for none.
double LeadingNumber(const std::string& text);
// A number written plainly: "12", "3.5".
std::string PlainNumber(double value);

}  // namespace corvane
