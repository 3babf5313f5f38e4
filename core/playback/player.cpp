/*
 * Plays the song's linked event list against a clock. Each due event goes to the MIDI output, and
 * the listeners are told before and after. Timing rests on an anchor, baseTick_ at clock time
 * baseTime_. Advance stores in dueOffset_ the next event's distance from that anchor in
 * milliseconds at the current speed. Speed changes and tempo events move the anchor, so the song
 * goes on from where it is. Key shift is applied to notes, and the sounded note is remembered so
 * its note-off matches.
 */
#include "core/playback/player.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdlib>
#include <limits>

#include "core/playback/clock.h"
#include "core/playback/midi_out.h"
#include "core/songstore/song.h"
#include "core/songstore/tempo_map.h"

namespace corvane {

namespace {

int32_t RoundToInt32(double value) {
    // Only NaN compares unequal to itself.
    if (!(value == value)) return 0;  // not a number
    const double rounded = std::nearbyint(value);  // halves to even
    // Values beyond the int32 range are clamped to its ends.
    if (rounded >= std::numeric_limits<int32_t>::max()) return std::numeric_limits<int32_t>::max();
    if (rounded <= std::numeric_limits<int32_t>::min()) return std::numeric_limits<int32_t>::min();
    return static_cast<int32_t>(rounded);
}

std::string Trim(const std::string& s) {
    const size_t first = s.find_first_not_of(" \t");
    if (first == std::string::npos) return {};
    return s.substr(first, s.find_last_not_of(" \t") - first + 1);
}

}  // namespace

double LeadingNumber(const std::string& text) {
    const char* begin = text.c_str();
    while (*begin == ' ' || *begin == '\t') ++begin;
    char* end = nullptr;
    const double value = std::strtod(begin, &end);
    if (end == begin || !std::isfinite(value)) return 0;
    return value;
}

std::string PlainNumber(double value) {
    char buffer[64];
    // to_chars writes the shortest text that reads back as the same double, for example 2.5 as
    // "2.5".
    const auto result = std::to_chars(buffer, buffer + sizeof buffer, value);
    return std::string(buffer, result.ptr);
}

int32_t Player::EffectiveTempo() const {
    return static_cast<int32_t>(TempoMap::PlayingTempo(currentTempo_, halfSpeed_, 100));
}

double Player::PlayingTempo() const { return TempoMap::PlayingTempo(currentTempo_, halfSpeed_, tempoPercent_); }

int32_t Player::MsToTicks(int64_t ms) const { return TempoMap::TicksForMs(ms, PlayingTempo(), song_.header().division); }

int32_t Player::TicksToMs(int64_t ticks) const {
    return TempoMap::MsForTicks(ticks, PlayingTempo(), song_.header().division);
}

int32_t Player::StartTick(const std::string& startBar) const {
    const std::string bar = Trim(startBar);
    if (bar.empty()) return 0;
    const SongHeader& h = song_.header();
    // Bar 3 with 4 beats per bar and 480 ticks per beat gives (3 - 1) * 4 * 480 = 3840. A blank
    // bar gives 0.
    return RoundToInt32((LeadingNumber(bar) - 1) * h.beatsPerBar * song_.TicksPerBeat());
}

double Player::PlayingSeconds(const std::string& startBar) const {
    const int32_t startTick = StartTick(startBar);
    int32_t last = std::numeric_limits<int32_t>::min();
    // Walks to the last event's time. An empty list leaves the minimum, which gives 0 seconds.
    for (int32_t i = song_[SONG_LIST].next; i != 0; i = song_[i].next) last = song_[i].time;
    if (last < startTick) return 0;
    return static_cast<double>(TempoMap(song_, {startTick, halfSpeed_, tempoPercent_}).MsAt(last)) / 1000.0;
}

int32_t Player::SongPosition() const {
    // The unsigned clock difference stays correct across a wrap of the clock. The position is
    // clamped to 0 or more.
    const int64_t position = int64_t{baseTick_} + MsToTicks(static_cast<int32_t>(clock_.Now() - baseTime_));
    return static_cast<int32_t>(std::clamp<int64_t>(position, 0, std::numeric_limits<int32_t>::max()));
}

int32_t Player::PositionBar() const {
    const int32_t ticksPerBar = song_.TicksPerBeat() * song_.header().beatsPerBar;
    // Bars count from 1. A song without ticks per bar stays at bar 1.
    return ticksPerBar > 0 ? SongPosition() / ticksPerBar + 1 : 1;
}

void Player::SetHalfSpeed(bool half) {
    if (half == halfSpeed_) return;
    // The anchor must move before the speed changes, since SongPosition measures the elapsed time
    // at the old speed. The pending event's offset is then recomputed at the new speed.
    Rebase();
    halfSpeed_ = half;
    if (isPlaying_ && playCursor_ > 0) dueOffset_ = TicksToMs(int64_t{song_[playCursor_].time} - baseTick_);
}

void Player::SetTempoPercent(int percent) {
    percent = std::clamp(percent, kMinTempoPercent, kMaxTempoPercent);
    if (percent == tempoPercent_) return;
    Rebase();
    tempoPercent_ = percent;
    if (isPlaying_ && playCursor_ > 0) dueOffset_ = TicksToMs(int64_t{song_[playCursor_].time} - baseTick_);
}

void Player::Rebase() {
    // The song goes on from where it is now at the new speed: the time base moves here.
    if (!isPlaying_ || playCursor_ <= 0) return;
    baseTick_ = SongPosition();
    baseTime_ = clock_.Now();
}

void Player::SetKeyShift(int semitones) { keyShift_ = std::clamp(semitones, kMinKeyShift, kMaxKeyShift); }

void Player::StepPastEvent(int32_t event) {
    // Only the event that is due next can be stepped past.
    if (isPlaying_ && event > 0 && event == playCursor_) Advance(event);
}

void Player::Advance(int32_t from) {
    playCursor_ = song_[from].next;
    if (playCursor_ > 0) dueOffset_ = TicksToMs(int64_t{song_[playCursor_].time} - baseTick_);
}

void Player::RemoveListener(PlayerListener& listener) {
    // Removes every registration of the listener.
    listeners_.erase(std::remove(listeners_.begin(), listeners_.end(), &listener), listeners_.end());
}

void Player::PlaySong() {
    dueOffset_ = 0;
    isPlaying_ = true;
    ++take_;
    Tell([this](PlayerListener& l) { l.Starting(*this); });
    // Notes remembered from an earlier play are forgotten.
    for (int channel = 0; channel < 16; ++channel) out_.MidiOut_ShortMsg(PitchBendCentre(channel));
    sounding_ = {};

    const int32_t startTick = StartTick(startBar_);
    currentTempo_ = TempoMap(song_, {startTick, halfSpeed_, tempoPercent_}).StartTempo();
    // Walk to the start: nothing before it is sent.
    int32_t cursor = SONG_LIST;
    // The cursor stops on the last event before the start, or on the list head. Advance then makes
    // the first event at or after the start the next one.
    for (int32_t next = song_[cursor].next; next != 0 && song_[next].time < startTick; next = song_[cursor].next) {
        cursor = next;
    }
    baseTick_ = startTick;
    baseTime_ = clock_.Now();
    Advance(cursor);
    // From bar 1 the volumes are played as events. From a later bar, the volumes set before it are
    // sent first.
    if (startTick > 0) SendStartVolumes();
    Tell([this](PlayerListener& l) { l.Started(*this); });

    while (playCursor_ > 0 && isPlaying_) {
        while (isPlaying_ && Before(clock_.Now(), DueTime())) {
            if (yield) yield();
            bool moving = false;
            if (stepEachMillisecond) {
                Tell([this, &moving](PlayerListener& l) { moving = l.Waiting(*this) || moving; });
            }
            const uint32_t now = clock_.Now();
            if (isPlaying_ && Before(now, DueTime())) {
                // Sleep to the event's time, or less while the listeners need looking after.
                uint32_t wake = DueTime();
                if (stepEachMillisecond) {
                    // While a listener is still moving, the loop wakes every kFollowIntervalMs
                    // instead of kIdleIntervalMs, but never later than the event.
                    const uint32_t next = now + (moving ? kFollowIntervalMs : kIdleIntervalMs);
                    if (Before(next, wake)) wake = next;
                }
                clock_.SleepUntil(wake);
            }
        }
        // An event more than kMaxLatenessMs late stops playback.
        if (static_cast<int32_t>(clock_.Now() - DueTime()) > kMaxLatenessMs) StopPlaying();
        if (!isPlaying_) break;
        const int32_t event = playCursor_;
        Tell([this, event](PlayerListener& l) { l.EventDue(*this, event); });
        Handle(event);
        Tell([this, event](PlayerListener& l) { l.EventSent(*this, event); });
        // A listener told of the event may have stepped the cursor past it already.
        if (playCursor_ == event) Advance(event);
        if (yield) yield();
    }
    StopPlaying();
}

void Player::SendStartVolumes() {
    for (const int32_t event : StartVolumeEvents(song_, startBar_)) {
        if (event == 0) continue;
        const MidiEvent& e = song_[event];
        out_.MidiOut_ShortMsg(static_cast<uint32_t>(e.status + e.data1 * 256 + e.data2 * 65536));
    }
}

void ForEachEventToStartBar(const Song& song, const std::string& startBar, const std::function<void(int32_t)>& each) {
    const double bar = std::nearbyint(LeadingNumber(startBar));
    // Any bar below 2, blank included, counts as bar 2. For example, division 480 in 4/4 with
    // start bar 3 gives 480 * 4 * 4 * 2 / 4 = 3840. Bar 1 gives 1920, so the first bar's events
    // are included.
    const double n = bar >= 2 ? bar - 1 : 1;
    const SongHeader& h = song.header();
    const double limit = static_cast<double>(h.division) * 4 * h.beatsPerBar * n / h.beatUnit;
    // An event exactly at the limit is included.
    for (int32_t i = song[SONG_LIST].next; i != 0 && !(song[i].time > limit); i = song[i].next) each(i);
}

std::array<int32_t, 16> StartVolumeEvents(const Song& song, const std::string& startBar) {
    std::array<int32_t, 16> events{};
    ForEachEventToStartBar(song, startBar, [&](int32_t i) {
        const MidiEvent& e = song[i];
        int32_t& entry = events[static_cast<size_t>(e.status % 16)];
        // The first volume event of each channel is kept, and later ones are ignored.
        if (e.status >= 176 && e.status <= 191 && e.data1 == 7 && entry == 0) entry = i;
    });
    return events;
}

void Player::Handle(int32_t event) {
    const MidiEvent& e = song_[event];
    // Tempo events change the tempo, and system-exclusive text is sent as hex. Other statuses of
    // 128 or more are sent with the key shift, and statuses below 128 are not sent.
    if (e.status == kTempoEvent) {
        ApplyTempo(e.data1);
    } else if (e.status == kSysExEvent) {
        out_.MidiOut_SendHex(e.text);
    } else if (e.status >= 128) {
        SendShifted(e);
    }
}

void Player::SendShifted(const MidiEvent& e) {
    const int kind = e.status & 0xF0;
    const int channel = e.status & 0x0F;
    const bool noteMessage = kind == 0x80 || kind == 0x90 || kind == 0xA0;
    // Messages other than notes, the percussion channel 9 and note numbers outside 0 to 127 go out
    // unchanged.
    if (!noteMessage || channel == 9 || e.data1 < 0 || e.data1 > 127) {
        out_.MidiOut_ShortMsg(static_cast<uint32_t>(e.status + e.data1 * 256 + e.data2 * 65536));
        return;
    }
    // Holds 0 for nothing sounding, kDroppedNote when the shifted note fell outside 0 to 127, or
    // else the sent note plus 1.
    uint8_t& sent = sounding_[static_cast<size_t>(channel)][static_cast<size_t>(e.data1)];
    const bool on = kind == 0x90 && e.data2 > 0;
    int note = e.data1 + keyShift_;
    if (on) {
        // The same note struck again after a key change: the earlier one ends first, so that
        // no note is left sounding without its note-off.
        if (sent != 0 && sent != kDroppedNote && sent - 1 != note) {
            out_.MidiOut_ShortMsg(static_cast<uint32_t>(0x80 + channel + (sent - 1) * 256));
        }
        // For example, with shift +2 a note-on 60 sends 62 and stores 63. After the shift is set
        // to 0, the note-off for 60 still goes to 62.
        sent = note >= 0 && note <= 127 ? static_cast<uint8_t>(note + 1) : kDroppedNote;
    } else if (sent != 0) {
        // A note-off or key pressure goes to the note its note-on sounded, whatever the key is now.
        note = sent == kDroppedNote ? -1 : sent - 1;
        // Key pressure leaves the note marked as sounding.
        if (kind != 0xA0) sent = 0;
    }
    // A shifted note outside 0 to 127 is not sent.
    if (note < 0 || note > 127) return;
    out_.MidiOut_ShortMsg(static_cast<uint32_t>(e.status + note * 256 + e.data2 * 65536));
}

void Player::ApplyTempo(int tempo) {
    // A tempo TempoMap does not accept is ignored.
    if (!TempoMap::Accepted(tempo)) return;
    currentTempo_ = tempo;
    if (!isPlaying_) return;
    // The time base moves to this event, now: lateness so far is absorbed.
    baseTick_ = song_[playCursor_].time;
    baseTime_ = clock_.Now();
    dueOffset_ = 0;
}

void Player::StopPlaying() {
    // A second call does nothing, so channels are turned off and listeners told only once per
    // play.
    if (!isPlaying_) return;
    isPlaying_ = false;
    out_.AllChannelsOff();
    Tell([this](PlayerListener& l) { l.Stopped(*this); });
}

}  // namespace corvane
