#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <string>

#include "core/playback/patch_names.h"

namespace corvane {

class Clock;
class MidiOut;
class Mixer;
class Page;
class Song;
struct MidiEvent;

// What the player asks of the windows while it plays. Every call may be left empty.
struct PlayerHooks {
    std::function<void()> yield;                    // let the window system handle pending events
    std::function<void(const std::string&)> showBar;  // the current bar, or "" at a stop
    std::function<void(bool)> setMenusEnabled;      // File, Window, Edit, Settings and Help
    std::function<void()> focusEditor;              // the lyrics editor takes the keyboard
    std::function<void()> setInitialSkipLine;       // lyric entry counters from the editor's caret
    std::function<std::string()> startBar;          // the "start from" box
    std::function<void()> pageChanged;              // the page's top and many label colours changed
    std::function<void()> pageMoved;                // the page's top changed
    std::function<void(int32_t)> labelChanged;      // one label's colour changed
    std::function<void(int)> showChannelVolume;     // the mixer places a channel's knob
    std::function<void(int, const std::string&)> setVoiceName;  // the mixer's instrument name
    std::function<bool()> lyricsInserted;           // lyrics were tapped in during playback
    std::function<void()> layoutPage;               // lay the page out again
};

// The real-time player: walks the song against the millisecond clock from the start bar to
// the end, sends its channel and system-exclusive events, follows tempo events, colours the
// sung syllables and keeps the page in view. It runs on the window thread and yields to it
// between events, so Stop, scrolling, the mixer and half speed act while it plays.
class Player {
public:
    static constexpr uint32_t kSungColour = 238;  // red
    static constexpr int32_t kMaxLatenessMs = 3000;

    // The player only reads the song, so that playing inside an open undo step saves nothing.
    Player(const Song& song, Page& page, MidiOut& out, Mixer& mixer, Clock& clock, const PatchNames& patchNames)
        : song_(song), page_(page), out_(out), mixer_(mixer), clock_(clock), patchNames_(patchNames) {}

    PlayerHooks hooks;

    // Follow the page and show the bar while waiting for events; off when nobody is watching
    // (rendering to a file), and the player then sleeps straight to each event's time.
    bool stepEachMillisecond = true;
    // While the page creeps the player wakes this often to move it; otherwise at least this
    // often to show the bar. A clock that handles window events while it sleeps wakes earlier
    // for them.
    static constexpr uint32_t kFollowIntervalMs = 16;
    static constexpr uint32_t kIdleIntervalMs = 100;

    // What the player is doing, for the windows to read.
    bool IsPlaying() const { return isPlaying_; }
    int32_t PlayCursor() const { return playCursor_; }  // the next event to play; 0 at the end
    int32_t BaseTick() const { return baseTick_; }
    uint32_t BaseTime() const { return baseTime_; }
    // The clock time at which the next event is due.
    uint32_t DueTime() const { return baseTime_ + static_cast<uint32_t>(dueOffset_); }
    int32_t CurrentTempo() const { return currentTempo_; }
    bool HalfSpeed() const { return halfSpeed_; }
    int32_t FollowLabel() const { return followLabel_; }  // the page label the page follows
    int32_t FollowTime() const { return followTime_; }
    // Which playback this is: counts up each time playing starts, so that the lyrics tapped
    // during one playback make one undo step.
    int Take() const { return take_; }

    // Plays from the start bar until the song ends or playback is stopped.
    void PlaySong();
    void StopPlaying();
    // Stops at the user's request and scrolls the page back to where the song was.
    void StopAndShowPosition();
    void ApplyTempo(int tempo);
    int32_t EffectiveTempo() const;  // the song's tempo, halved at half speed
    double PlayingTempo() const;     // the same with the tempo percentage applied
    int32_t MsToTicks(int64_t ms) const;
    int32_t TicksToMs(int64_t ticks) const;
    // The tick at which playing starts for a "start from" text.
    int32_t StartTick(const std::string& startBar) const;
    // How long playing from the start bar to the last event takes, at the current speed.
    double PlayingSeconds(const std::string& startBar) const;
    // The song's position now, in the song's own ticks (whatever the playing speed).
    int32_t SongPosition() const;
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

    // The page and the mixer during playback. FollowPage lets the windows handle their events
    // (unless told not to), moves the page one step for every millisecond of the clock since
    // its last step and tells whether it still has to move.
    bool FollowPage(bool letWindowsRun = true);
    void MarkSung(int32_t event);
    void PlayingCtrlsUpdate(int32_t event);
    void FillScreen();

private:
    friend struct PlayerTestAccess;  // tests place the page follower directly
    void Advance(int32_t from);
    void Handle(int32_t event);
    // Sends a channel message with the key applied to its note.
    void SendShifted(const MidiEvent& e);
    // Moves the time base to where the song is now, for a change of speed during playback.
    void Rebase();
    void Call(const std::function<void()>& f) {
        if (f) f();
    }

    const Song& song_;
    Page& page_;
    MidiOut& out_;
    Mixer& mixer_;
    Clock& clock_;
    const PatchNames& patchNames_;
    bool isPlaying_ = false;
    int take_ = 0;
    int32_t playCursor_ = 0;
    int32_t baseTick_ = 0;
    uint32_t baseTime_ = 0;
    int32_t dueOffset_ = 0;
    int32_t currentTempo_ = 120;
    bool halfSpeed_ = false;
    int32_t followLabel_ = 0;
    int32_t followTime_ = 0;
    uint32_t lastFollowTick_ = 0;
    int32_t shownBar_ = -1;
    bool following_ = false;  // the last FollowPage got past its guards
    int keyShift_ = 0;
    int tempoPercent_ = 100;
    // What each sounding note of the song was sent as, by channel and the song's note: 0 not
    // sounding, kDroppedNote not sent (out of range), otherwise the note sent plus one.
    static constexpr uint8_t kDroppedNote = 255;
    std::array<std::array<uint8_t, 128>, 16> sounding_{};
};

// The number at the start of a text, as a person typed it ("12", " 3.5 bars"); 0 for none.
double LeadingNumber(const std::string& text);
// A number written plainly: "12", "3.5".
std::string PlainNumber(double value);

}  // namespace corvane
