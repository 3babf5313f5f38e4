/*
 * Plays songs through a Player in simulated time and checks when each message reaches a recording
 * device. Covered are event times from ticks and tempo events, start bars, half speed, a tempo
 * percent and a key shift, including changes made mid-song from the fake clock's sleep hook. A
 * Bench wires one song, page, mixer and MIDI port together and adds a PageFollower and a
 * MixerFollower as player listeners. The page colours, page scroll and mixer controls are thus
 * checked along the same run. The device layer's sent hook stamps each logged message with the
 * clock, so times and the log share indices.
 */
#include "core/playback/player.h"

#include <gtest/gtest.h>

#include "core/page/fixed_text_measure.h"
#include "core/page/page_layout.h"
#include "core/playback/midi_out.h"
#include "core/playback/mixer.h"
#include "core/playback/mixer_follower.h"
#include "core/playback/page_follower.h"
#include "core/songstore/song.h"
#include "core/songstore/tempo_map.h"
#include "tests/support/fake_clock.h"
#include "tests/support/recording_midi_device.h"
#include "tests/support/scripted_prompts.h"

namespace corvane {

// Places the page follower as playback would, without playing.
struct PageFollowerTestAccess {
    // Sets the private label the follower tracks, so FollowPage can be tested without a song
    // playing.
    static void Follow(PageFollower& f, int32_t label) { f.followLabel_ = label; }
};

namespace {

struct Timed {
    uint32_t at;
    SentMessage message;
    bool operator==(const Timed&) const = default;
};
// Prints the message in hex so gtest failures show status and data bytes readably.
std::ostream& operator<<(std::ostream& os, const Timed& t) {
    return os << "{" << t.at << "ms " << std::hex << t.message.shortMessage << std::dec << (t.message.isLong ? " long" : "")
              << "}";
}

// A song played in simulated time to a recording port, each message stamped with the clock.
struct Bench {
    Song song;
    Page page;
    RecordingDeviceLayer devices;
    test::ScriptedPrompts prompts;
    MidiOut out{devices, prompts};
    Mixer mixer;
    test::FakeClock clock;
    PatchNames patches;
    Player player{song, out, clock};
    // The page and the mixer follow the player as they do in the program.
    PageFollower follower{song, page, clock};
    MixerFollower mixerFollower{song, mixer, patches};
    std::vector<uint32_t> times;
    std::vector<std::pair<int, std::string>> voiceNames;
    std::vector<int> shownVolumes;

    Bench() {
        out.BuildMidiOutMenu();
        // One clock stamp is pushed for every message logged, so times[i] is when devices.log[i]
        // was sent.
        devices.sent = [this] { times.push_back(clock.now); };
        player.AddListener(follower);
        player.AddListener(mixerFollower);
        mixerFollower.setVoiceName = [this](int c, const std::string& name) { voiceNames.push_back({c, name}); };
        mixerFollower.showChannelVolume = [this](int c) { shownVolumes.push_back(c); };
        // Patch lines are stored raw, number and blanks included; PatchName strips them, so the
        // mixer shows "Flute" for program 73.
        patches[5] = "5=Electric Piano 2";
        patches[73] = "73= Flute ";
    }

    // Inserts at the place FindInsertPosition gives for the time, keeping the list in time order,
    // and returns the new event's index. Events added at one time are played in the order added.
    int32_t Add(int32_t time, int status, int data1 = 0, int data2 = 0, std::string text = {}) {
        const int32_t at = song.FindInsertPosition(time, SONG_LIST);
        return song.InsertEvent(SONG_LIST, at, time, status, data1, data2, std::move(text), 0);
    }

    // The messages of the song itself: after the pitch-bend centres of the start, before the
    // channel resets of the stop.
    std::vector<Timed> Played() const {
        // The first 16 entries are the start's pitch-bend centres and the last 64 are the stop's
        // channel resets, four per channel.
        std::vector<Timed> played;
        const size_t first = 16, last = devices.log.size() - 64;
        for (size_t i = first; i < last; ++i) played.push_back({times[i], devices.log[i]});
        return played;
    }
};

// A song with no events still gets the start's 16 messages and the stop's 64: a pitch-bend centre
// on channel 0 first, then all notes off on channel 0, and last the pitch-bend centre on channel
// 15.
TEST(Player, AnEmptySongStopsAtOnceAndResetsTheChannels) {
    Bench b;
    b.player.PlaySong();
    EXPECT_FALSE(b.player.IsPlaying());
    ASSERT_EQ(b.devices.log.size(), 16u + 64u);
    EXPECT_EQ(b.devices.log[0], Short(0xE0, 0, 64));
    EXPECT_EQ(b.devices.log[16], Short(0xB0, 123, 0));
    EXPECT_EQ(b.devices.log.back(), Short(0xEF, 0, 64));
}

TEST(Player, PlaysEventsAtTheirTimesAndFollowsTempoChanges) {
    Bench b;
    // The clock starts at 1000, so every expected time is offset by it.
    b.clock.now = 1000;
    b.Add(0, 0x90, 60, 100);
    // The bench's song has 480 ticks a beat and starts at 120 per minute.
    b.Add(480, 0x80, 60, 0);                  // one beat at 120: 500 ms
    b.Add(480, kTempoEvent, 60);             // from here 60 per minute
    b.Add(960, 0x90, 62, 100);               // one more beat: 1000 ms later
    b.Add(960, kSysExEvent, 0, 0, "F0 7E 7F 09 01 F7 ");
    // A tempo of 300 is skipped while playing, so the note-off at 1440 still comes 1000 ms after
    // 960.
    b.Add(1200, kTempoEvent, 300);           // out of range while playing: ignored
    b.Add(1440, 0x80, 62, 0);
    b.player.PlaySong();
    const std::vector<Timed> expected = {
        {1000, Short(0x90, 60, 100)},
        {1500, Short(0x80, 60, 0)},
        {2500, Short(0x90, 62, 100)},
        {2500, Long({0xF0, 0x7E, 0x7F, 0x09, 0x01, 0xF7})},
        {3500, Short(0x80, 62, 0)},
    };
    EXPECT_EQ(b.Played(), expected);
    // The last tempo taken while playing remains the current tempo after the stop.
    EXPECT_EQ(b.player.CurrentTempo(), 60);
}

TEST(Player, StartingFromABarSendsTheVolumesButNotEarlierPrograms) {
    Bench b;
    b.Add(0, 0xC0, 5);
    b.Add(0, 0xB0, 7, 90);
    b.Add(100, kTempoEvent, 300);  // before the start: taken as the starting tempo, out of range or not
    b.Add(3840, 0x90, 64, 100);
    b.Add(3840 + 480, 0x80, 64, 0);
    // Bars are four beats, so bar 3 starts at tick 2 * 4 * 480 = 3840.
    b.player.SetStartBar("3");
    b.mixerFollower.FillScreen("3");
    EXPECT_EQ(b.player.StartTick("3"), 3840);
    b.player.PlaySong();
    // The program change before the start is not sent, but the volume from before the start
    // reaches the device as the first message.
    const std::vector<Timed> expected = {
        {0, Short(0xB0, 7, 90)},
        {0, Short(0x90, 64, 100)},
        {200, Short(0x80, 64, 0)},  // 480 ticks at 300 per minute
    };
    EXPECT_EQ(b.Played(), expected);
}

TEST(Player, PlayingSecondsFollowsTheTempoRulesOfPlaying) {
    struct Case {
        const char* name;
        std::string startBar;
        bool half;
        double seconds;
    } const cases[] = {
        {"from the start", "", false, 0.5 + 1.0 + 2.0},      // a beat at 120, two at 120, two at 60
        {"at half speed", "", true, 1.0 + 2.0 + 4.0},
        {"from bar 2", "2", false, 0.2},                      // before the start even 300 counts
        {"past the end", "9", false, 0.0},
    };
    // Events sit at ticks 480, 1440 and 2400. From bar 2 (tick 1920) both tempo events lie before
    // the start, and the later one, 300, is taken: 480 ticks at 300 take 0.2 s. Bar 9 lies past
    // the last event, so nothing is left to play.
    for (const Case& k : cases) {
        Bench b;
        b.Add(480, 0x90, 60, 100);
        b.Add(1440, kTempoEvent, 60);
        b.Add(1440, kTempoEvent, 300);  // out of range during playing: ignored
        b.Add(2400, 0x80, 60, 0);
        b.player.SetHalfSpeed(k.half);
        EXPECT_DOUBLE_EQ(b.player.PlayingSeconds(k.startBar), k.seconds) << k.name;
    }
    Bench b;
    // With a division of 0 every tick span converts to 0 ms.
    b.song.header().division = 0;
    b.Add(480, 0x90, 60, 100);
    EXPECT_EQ(b.player.PlayingSeconds(""), 0) << "a song without a division plays everything at once";
}

// What the player sends and what the tempo map says are one timeline: every note of a song
// with tempo changes before, at and after the start bar, in and out of range, is sent at the
// map's time for it, at full and half speed and at 50 and 150 %.
TEST(Player, SendsEveryEventAtTheTempoMapsTime) {
    struct Case {
        const char* name;
        std::vector<std::pair<int32_t, int>> tempos;  // 96 ticks a beat, 4 beats a bar
        std::string startBar;
        bool half;
        int percent;
    } const cases[] = {
        {"300 before bar 3", {{96, 300}}, "3", false, 100},
        {"300 from the start: passed over", {{96, 300}}, "", false, 100},
        {"changes before, at and after bar 2", {{200, 90}, {384, 60}, {600, 200}, {700, 251}}, "2", false, 100},
        {"half speed", {{200, 90}, {384, 61}, {600, 200}}, "", true, 100},
        {"50 %", {{200, 90}, {600, 200}}, "2", false, 50},
        {"150 % at half speed", {{200, 90}, {600, 9}, {800, 77}}, "", true, 150},
    };
    for (const Case& k : cases) {
        Bench b;
        b.song.header().division = 96;
        for (const auto& [tick, bpm] : k.tempos) b.Add(tick, kTempoEvent, bpm);
        std::vector<int32_t> noteTicks;
        // A note every 48 ticks (half a beat of 96) and its note-off 24 ticks later, through tick
        // 1152, the start of bar 4.
        for (int32_t tick = 0; tick <= 1152; tick += 48) {
            b.Add(tick, 0x90, 60, 100);
            b.Add(tick + 24, 0x80, 60, 0);
            noteTicks.push_back(tick);
            noteTicks.push_back(tick + 24);
        }
        b.player.SetStartBar(k.startBar);
        b.player.SetHalfSpeed(k.half);
        b.player.SetTempoPercent(k.percent);
        b.clock.now = 5000;
        const int32_t startTick = b.player.StartTick(k.startBar);
        // The map is built with the same start tick, half speed and percent the player is given,
        // so both should give the same times.
        const TempoMap map(b.song, {startTick, k.half, k.percent});
        b.player.PlaySong();
        std::vector<int64_t> sent, expected;
        for (const Timed& t : b.Played()) sent.push_back(int64_t{t.at} - 5000);
        for (const int32_t tick : noteTicks) {
            // Only events at or after the start tick are played.
            if (tick >= startTick) expected.push_back(map.MsAt(tick));
        }
        EXPECT_EQ(sent, expected) << k.name;
        // The playing time equals the time of the last note-off in the map.
        EXPECT_DOUBLE_EQ(b.player.PlayingSeconds(k.startBar), static_cast<double>(expected.back()) / 1000) << k.name;
    }
}

// Any number of listeners hear what the player does, in the order they were added: the start,
// each event due and then sent, the waits between events, and the stop; one removed hears no more.
TEST(Player, ListenersHearEveryStepInTheirOrder) {
    Bench b;
    b.Add(0, 0x90, 60, 100);
    const int32_t off = b.Add(480, 0x80, 60, 0);
    std::vector<std::string> heard;
    PlayerCallbacks first, second, removed;
    // Every listener gets every hook, and removed is added and taken off again before playing.
    for (auto [listener, name] : {std::pair{&first, "1"}, std::pair{&second, "2"}, std::pair{&removed, "x"}}) {
        const std::string n = name;
        listener->starting = [&heard, n](const Player& p) { heard.push_back(n + " starting " + std::to_string(p.IsPlaying())); };
        listener->started = [&heard, n](const Player& p) { heard.push_back(n + " started at " + std::to_string(p.BaseTick())); };
        listener->eventDue = [&heard, n](const Player&, int32_t e) { heard.push_back(n + " due " + std::to_string(e)); };
        listener->eventSent = [&heard, n](const Player&, int32_t e) { heard.push_back(n + " sent " + std::to_string(e)); };
        listener->stopped = [&heard, n](const Player& p) { heard.push_back(n + " stopped " + std::to_string(p.IsPlaying())); };
        b.player.AddListener(*listener);
    }
    int waits = 0;
    // Only the first listener counts waits. Its false return lets the song play on.
    first.waiting = [&waits](const Player&) {
        ++waits;
        return false;
    };
    b.player.RemoveListener(removed);
    b.player.PlaySong();
    // The note-on is the first event after the list head, since it is the earliest.
    const int32_t on = b.song[SONG_LIST].next;
    const std::vector<std::string> expected = {
        "1 starting 1", "2 starting 1", "1 started at 0", "2 started at 0",
        "1 due " + std::to_string(on), "2 due " + std::to_string(on), "1 sent " + std::to_string(on), "2 sent " + std::to_string(on),
        "1 due " + std::to_string(off), "2 due " + std::to_string(off), "1 sent " + std::to_string(off), "2 sent " + std::to_string(off),
        "1 stopped 0", "2 stopped 0"};
    EXPECT_EQ(heard, expected);
    EXPECT_EQ(waits, 5) << "the 500 ms to the note-off, woken every 100 ms";
}

TEST(Player, AnEventDeletedJustBeforeItsTurnIsSkipped) {
    Bench b;
    b.Add(0, 0x90, 60, 100);
    const int32_t doomed = b.Add(480, 0x80, 60, 0);
    b.Add(960, 0x90, 62, 100);
    bool deleted = false;
    // The hook runs on each simulated sleep. Once the play cursor stands on the note-off after 100
    // ms, the player is moved past it and only then is the record deleted.
    b.clock.onSleep = [&](uint32_t now) {
        if (deleted || now < 100 || b.player.PlayCursor() != doomed) return;
        b.player.StepPastEvent(doomed);  // as the word popup's Delete does while the song plays
        int32_t cursor = doomed;
        b.song.DeleteEvent(cursor);
        deleted = true;
    };
    b.player.PlaySong();
    EXPECT_TRUE(deleted);
    const std::vector<Timed> expected = {{0, Short(0x90, 60, 100)}, {1000, Short(0x90, 62, 100)}};
    EXPECT_EQ(b.Played(), expected) << "the freed record is never sent and the rest keeps its time";
}

TEST(Player, TempoAndHalfSpeedArithmetic) {
    struct Case {
        int32_t tempo;
        bool half;
        int32_t effective;
        int32_t msOfABeat;
    } const cases[] = {
        {120, false, 120, 500}, {120, true, 60, 1000}, {121, true, 60, 1000}, {123, true, 62, 968}, {250, false, 250, 240},
    };
    for (const Case& k : cases) {
        Bench b;
        b.player.ApplyTempo(k.tempo);
        b.player.SetHalfSpeed(k.half);
        EXPECT_EQ(b.player.EffectiveTempo(), k.effective) << k.tempo;
        EXPECT_EQ(b.player.TicksToMs(480), k.msOfABeat) << k.tempo;
        EXPECT_EQ(b.player.MsToTicks(k.msOfABeat), 480) << k.tempo;
    }
    Bench b;
    b.song.header().division = 0;
    EXPECT_EQ(b.player.TicksToMs(480), 0) << "a song without a division plays everything at once";
    b.song.header().division = 480;
    struct Bar {
        std::string text;
        int32_t tick;
    } const bars[] = {{"", 0}, {"  ", 0}, {"1", 0}, {"2", 1920}, {"2.5", 2880}, {" 3 ", 3840}};
    for (const Bar& k : bars) EXPECT_EQ(b.player.StartTick(k.text), k.tick) << "'" << k.text << "'";
}

TEST(Player, HalfSpeedTakesEffectAtOnceFromWhereTheSongIs) {
    struct Case {
        const char* name;
        bool startHalf;
        uint32_t switchAt;
        std::vector<uint32_t> times;
    } const cases[] = {
        // At 700 ms the song stands at tick 672; the 288 ticks to the next note take 600 ms at 60.
        {"checked while playing", false, 700, {0, 500, 1300, 2300}},
        // At 1500 ms at half speed the song stands at tick 720; 240 ticks take 250 ms at 120.
        {"cleared while playing", true, 1500, {0, 1000, 1750, 2250}},
        {"never switched", false, 0, {0, 500, 1000, 1500}},
    };
    for (const Case& k : cases) {
        Bench b;
        b.Add(0, 0x90, 60, 100);
        b.Add(480, 0x80, 60, 0);
        b.Add(960, 0x90, 62, 100);
        b.Add(1440, 0x80, 62, 0);
        b.player.SetHalfSpeed(k.startHalf);
        bool switched = k.switchAt == 0;
        // The switch happens in the first sleep at or after switchAt, once per run.
        b.clock.onSleep = [&](uint32_t now) {
            if (switched || now < k.switchAt) return;
            switched = true;
            b.player.SetHalfSpeed(!k.startHalf);
        };
        b.player.PlaySong();
        std::vector<uint32_t> times;
        for (const Timed& t : b.Played()) times.push_back(t.at);
        EXPECT_EQ(times, k.times) << k.name;
    }
}

TEST(PlayerLive, TheKeyMovesEveryNoteButTheDrumsAndKeepsThemInRange) {
    struct Case {
        int key;
        int channel;
        int note;
        int heard;  // -1: neither the note-on nor its note-off is sent
    } const cases[] = {
        {3, 0, 60, 63}, {-6, 0, 60, 54}, {6, 0, 121, 127}, {-6, 0, 6, 0},
        {3, 0, 125, -1}, {-6, 0, 5, -1}, {5, 9, 36, 36}, {-6, 9, 2, 2},
    };
    for (const Case& k : cases) {
        Bench b;
        b.Add(0, 0x90 + k.channel, k.note, 100);
        b.Add(0, 0xB0 + k.channel, 7, 90);  // not a note: sent as it is
        b.Add(480, 0x80 + k.channel, k.note, 0);
        b.player.SetKeyShift(k.key);
        b.player.PlaySong();
        std::vector<Timed> expected;
        if (k.heard >= 0) expected.push_back({0, Short(0x90 + k.channel, k.heard, 100)});
        expected.push_back({0, Short(0xB0 + k.channel, 7, 90)});
        if (k.heard >= 0) expected.push_back({500, Short(0x80 + k.channel, k.heard, 0)});
        EXPECT_EQ(b.Played(), expected) << k.key << " " << k.channel << ":" << k.note;
        // The shift is applied only to what is sent; the stored note keeps its value.
        EXPECT_EQ(b.song[b.song[SONG_LIST].next].data1, k.note) << "the song keeps its notes";
    }
    Bench b;
    b.player.SetKeyShift(9);
    // Key shifts beyond the limit are held at kMaxKeyShift, and tempo percents below the range at
    // kMinTempoPercent.
    EXPECT_EQ(b.player.KeyShift(), Player::kMaxKeyShift);
    b.player.SetTempoPercent(10);
    EXPECT_EQ(b.player.TempoPercent(), Player::kMinTempoPercent);
}

TEST(PlayerLive, AKeyChangeWhileNotesSoundEndsEachOnTheNoteItStartedOn) {
    Bench b;
    b.Add(0, 0x90, 60, 100);
    b.Add(480, 0x90, 64, 100);
    b.Add(960, 0x80, 60, 0);
    b.Add(960, 0x90, 64, 0);  // a note-on without velocity ends a note too
    b.Add(1440, 0x90, 60, 100);
    b.Add(1440, 0x90, 67, 100);
    b.Add(1920, 0x90, 67, 100);  // struck again before its note-off
    b.Add(1920, 0x80, 60, 0);
    b.Add(2400, 0x80, 67, 0);
    // The shift is 0 until 200 ms, then 2, then 4 from 1700 ms, set on every sleep.
    b.clock.onSleep = [&](uint32_t now) { b.player.SetKeyShift(now >= 1700 ? 4 : now >= 200 ? 2 : 0); };
    b.player.PlaySong();
    // Notes begun at shift 2 end 2 above their stored note even after the shift becomes 4.
    // Striking 67 again at 1920 first ends the 69 it still sounds and then starts 71.
    const std::vector<Timed> expected = {
        {0, Short(0x90, 60, 100)},    {500, Short(0x90, 66, 100)},  {1000, Short(0x80, 60, 0)},
        {1000, Short(0x90, 66, 0)},   {1500, Short(0x90, 62, 100)}, {1500, Short(0x90, 69, 100)},
        {2000, Short(0x80, 69, 0)},   {2000, Short(0x90, 71, 100)}, {2000, Short(0x80, 62, 0)},
        {2500, Short(0x80, 71, 0)},
    };
    EXPECT_EQ(b.Played(), expected);
}

TEST(PlayerLive, TheTempoScalesThePlayingTimeFromWhereTheSongIs) {
    struct Case {
        const char* name;
        int startPercent;
        bool half;
        uint32_t switchAt;  // 0: never
        int switchTo;
        std::vector<uint32_t> times;
    } const cases[] = {
        {"150 %", 150, false, 0, 0, {0, 333, 667, 1000}},
        {"50 % at half speed", 50, true, 0, 0, {0, 2000, 4000, 6000}},
        // At 700 ms the song stands at tick 672; the 288 ticks to the next note take 375 ms at 96.
        {"80 % from 700 ms", 100, false, 700, 80, {0, 500, 1075, 1700}},
        {"back to 100 % from 700 ms", 50, false, 700, 100, {0, 850, 1350, 1850}},
    };
    for (const Case& k : cases) {
        Bench b;
        b.Add(0, 0x90, 60, 100);
        b.Add(480, 0x80, 60, 0);
        b.Add(960, 0x90, 62, 100);
        b.Add(1440, 0x80, 62, 0);
        b.player.SetHalfSpeed(k.half);
        b.player.SetTempoPercent(k.startPercent);
        std::vector<std::pair<uint32_t, int32_t>> positions;
        b.clock.onSleep = [&](uint32_t now) {
            if (k.switchAt != 0 && now >= k.switchAt && b.player.TempoPercent() == k.startPercent) b.player.SetTempoPercent(k.switchTo);
            positions.push_back({now, b.player.SongPosition()});
        };
        b.player.PlaySong();
        std::vector<uint32_t> times;
        for (const Timed& t : b.Played()) times.push_back(t.at);
        EXPECT_EQ(times, k.times) << k.name;
        // The position the page and the colours follow is in the song's ticks at any speed.
        for (const auto& [now, tick] : positions) {
            // At the time of the third message the position is exactly the note's tick 960,
            // whatever percent was used.
            if (now == k.times[2]) {
                EXPECT_EQ(tick, 960) << k.name;
            }
        }
    }
    Bench b;
    b.Add(480, 0x90, 60, 100);
    b.Add(2400, 0x80, 60, 0);
    b.player.SetTempoPercent(80);
    // From tick 0 to 2400 is five beats at 120, 2.5 s, which 80 % stretches to 3.125 s.
    EXPECT_DOUBLE_EQ(b.player.PlayingSeconds(""), 2.5 / 0.8);
}

TEST(Player, MoreThanThreeSecondsLateStops) {
    Bench b;
    b.Add(0, 0x90, 60, 100);
    b.Add(480, 0x80, 60, 0);
    b.Add(960, 0x90, 62, 100);
    bool stalled = false;
    b.clock.onSleep = [&](uint32_t now) {
        if (now < 400 || stalled) return;
        stalled = true;
        // The clock jumps 3200 ms during one sleep, more than the 3 s the player tolerates, so
        // playback stops before the note-off.
        b.clock.now += 3200;  // the window was held while the song should have played on
    };
    b.player.PlaySong();
    EXPECT_FALSE(b.player.IsPlaying());
    EXPECT_EQ(b.Played(), (std::vector<Timed>{{0, Short(0x90, 60, 100)}})) << "nothing after the stall";

    Bench c;
    c.Add(0, 0x90, 60, 100);
    c.Add(480, 0x80, 60, 0);
    bool late = false;
    c.clock.onSleep = [&](uint32_t now) {
        if (now < 400 || late) return;
        late = true;
        // A jump of 2500 ms keeps playing, and the late note-off is sent after the jump.
        c.clock.now += 2500;  // late, but not by more than 3 seconds
    };
    c.player.PlaySong();
    ASSERT_EQ(c.Played().size(), 2u);
    EXPECT_GT(c.Played()[1].at, 2500u);
}

TEST(Player, PlaysAcrossAWrapOfTheClock) {
    Bench b;
    // The clock is 256 ms short of wrapping, so the note-off 500 ms later is stamped 500 - 256 =
    // 244, 0xF4, and is still sent on time.
    b.clock.now = 0xFFFFFF00;
    b.Add(0, 0x90, 60, 100);
    b.Add(480, 0x80, 60, 0);
    b.player.PlaySong();
    EXPECT_EQ(b.Played(), (std::vector<Timed>{{0xFFFFFF00, Short(0x90, 60, 100)}, {0x000000F4, Short(0x80, 60, 0)}}));
}

TEST(Player, TheMixerFollowsVolumeAndProgramChanges) {
    Bench b;
    b.Add(0, 0xC0, 5);
    // A program change on channel 9 gives no voice name.
    b.Add(0, 0xC9, 5);  // drums keep their name
    b.Add(0, 0xB0, 7, 90);
    b.Add(0, 0xB0, 7, 70);  // only the first volume counts at the start
    b.Add(100, 0xB9, 7, 50);
    b.Add(3000, 0xC0, 73);  // after the first bar
    const int32_t laterVolume = b.Add(3000, 0xB0, 7, 30);
    // FillScreen reads the song up to the start: channel 0 is named from program 5 and takes the
    // first volume, 90. Channel 9 takes its volume at tick 100, and every channel's volume is
    // shown.
    b.mixerFollower.FillScreen("");
    EXPECT_EQ(b.voiceNames, (std::vector<std::pair<int, std::string>>{{0, "Electric Piano 2"}}));
    EXPECT_EQ(b.song[b.mixer.channelVolumeEvent[0]].data2, 90);
    EXPECT_EQ(b.song[b.mixer.channelVolumeEvent[9]].data2, 50);
    EXPECT_EQ(b.shownVolumes.size(), 16u);

    b.voiceNames.clear();
    b.shownVolumes.clear();
    b.player.PlaySong();
    // While playing each volume and program change moves the mixer; the stop shows the start again.
    EXPECT_EQ(b.voiceNames, (std::vector<std::pair<int, std::string>>{
                                {0, "Electric Piano 2"}, {0, "Flute"}, {0, "Electric Piano 2"}}));
    // While playing, the volumes at the start show channels 0, 0 and 9, then the later change on
    // channel 0.
    EXPECT_EQ(std::vector<int>(b.shownVolumes.begin(), b.shownVolumes.begin() + 4), (std::vector<int>{0, 0, 9, 0}));
    EXPECT_NE(b.mixer.channelVolumeEvent[0], laterVolume) << "the stop brings back the start's volumes";
}

// The page while a song plays: 100-twip characters, lines of 450, a viewport of 900.
struct PageBench : Bench {
    FixedTextMeasure measure{100, 450};
    PageBench() {
        page.viewportWidth = 2000;
        page.viewportHeight = 900;
    }
    void Layout(int mode = kModeWords) {
        page.displayMode = mode;
        LayoutLyricsPage(song, page, measure, false);
    }
};

TEST(PlayerPage, SungSyllablesTurnRedButLineBreaksAndChordsAboveWordsDoNot) {
    PageBench b;
    // A sequencer event at the start gives the first word a chord label above it.
    b.Add(0, kSequencerEvent, 0, 0, "43 7B 01 31 00 7F 7F ");
    b.Add(0, kLyricEvent, 0, 0, "one ");
    b.Add(100, kLyricEvent, 0, 0, "\r");
    const int32_t two = b.Add(200, kLyricEvent, 0, 0, "two ");
    b.Layout(kModeChordsAndLyrics);
    std::vector<std::vector<uint32_t>> colours;
    auto keep = [&] {
        std::vector<uint32_t> now;
        // Labels are numbered from 1 to labelsUsed, and each snapshot keeps every label's colour.
        for (int32_t n = 1; n <= b.page.labelsUsed; ++n) now.push_back(b.page.lblWord[n].colour);
        colours.push_back(now);
    };
    b.follower.pageChanged = keep;
    b.follower.labelChanged = [&](int32_t) { keep(); };
    b.player.PlaySong();
    const uint32_t red = PageFollower::kSungColour, blue = DefaultChordsFont().colour;
    // Labels: 1 "one", 2 its chord, 3 the line break, 4 "two".
    EXPECT_NE(std::find(colours.begin(), colours.end(), std::vector<uint32_t>{red, blue, 0, red}), colours.end());
    EXPECT_EQ(colours.back(), (std::vector<uint32_t>{0, 0, 0, 0})) << "every label is black after the stop";
    // After the stop the follower still points at the last word's label and its time.
    EXPECT_EQ(b.follower.FollowLabel(), b.song[two].wordIndex);
    EXPECT_EQ(b.follower.FollowTime(), 200);
}

TEST(PlayerPage, FollowPageJumpsToALineBelowTheViewAndCreepsTowardsTheTop) {
    PageBench b;
    // The viewport holds three lines of 450.
    b.page.viewportHeight = 1350;
    for (int line = 0; line < 10; ++line) {
        b.Add(line * 480, kLyricEvent, 0, 0, "word" + std::to_string(line) + " ");
        b.Add(line * 480, kLyricEvent, 0, 0, "\r");
    }
    b.Layout();  // word k is label 2k + 1, at top 450 k
    PageFollowerTestAccess::Follow(b.follower, 9);  // line 4, below the view
    b.clock.now = 10;
    // The label at 1800 is below the view, so the page jumps straight to put it one line, 450,
    // below the top edge.
    b.follower.FollowPage(true);
    EXPECT_EQ(b.page.top, -1350) << "it jumps to one line below the top";
    // A second call at the same clock time does not move the page; movement is paced by the clock.
    b.follower.FollowPage(true);
    b.clock.now = 11;
    b.follower.FollowPage(true);
    EXPECT_EQ(b.page.top, -1350) << "one line below the top it stays";
    // The label at 2250 lies two lines below the top, so the page creeps towards it instead of
    // jumping.
    PageFollowerTestAccess::Follow(b.follower, 11);  // line 5, two lines down in the view
    for (uint32_t t = 12; t < 22; ++t) {
        b.clock.now = t;
        b.follower.FollowPage(true);
        b.follower.FollowPage(true);
    }
    EXPECT_EQ(b.page.top, -1380) << "it creeps 3 twips per millisecond of the clock";
    b.clock.now = 31;
    // FollowPage returns true while the page has not reached its place; the 20 ms since clock 11
    // make 60 twips.
    EXPECT_TRUE(b.follower.FollowPage(true)) << "still on its way";
    EXPECT_EQ(b.page.top, -1410) << "ten milliseconds later, ten steps at once";
    b.clock.now = 40;
    b.follower.FollowPage(false);
    EXPECT_EQ(b.page.top, -1410) << "not while nothing plays";
}

TEST(PlayerPage, StoppingWithTheButtonShowsWhereTheSongWas) {
    PageBench b;
    for (int line = 0; line < 10; ++line) {
        // A word and a line break every 960 ticks, 10 ticks into each span.
        b.Add(line * 960 + 10, kLyricEvent, 0, 0, "word" + std::to_string(line) + " ");
        b.Add(line * 960 + 10, kLyricEvent, 0, 0, "\r");
    }
    b.Layout();
    b.clock.onSleep = [&b](uint32_t now) {
        // Stopping inside the sleep hook ends playback after the current wait; ShowStopPosition
        // then places the page at the song's position.
        if (now >= 6000 && b.player.IsPlaying()) {
            b.player.StopPlaying();
            b.follower.ShowStopPosition(b.player);
        }
    };
    b.player.PlaySong();
    EXPECT_FALSE(b.player.IsPlaying());
    // At 6 s (bar 7 of 1 s bars, tick 11520) the last labelled event before the next one is line 6's.
    EXPECT_EQ(b.follower.FollowLabel(), 12);
    // The page is left with label 12 one label height below the top edge of the view.
    EXPECT_EQ(b.page.top, b.page.lblWord[12].height - b.page.lblWord[12].top);
}

TEST(PlayerPage, ASongWithoutLyricsNeverMovesThePage) {
    PageBench b;
    b.Add(0, 0x90, 60, 100);
    b.Add(4800, 0x80, 60, 0);
    b.Layout();
    int moves = 0;
    // pageMoved never fires when no label is followed, and FollowLabel stays 0.
    b.follower.pageMoved = [&] { ++moves; };
    b.player.PlaySong();
    EXPECT_EQ(moves, 0);
    EXPECT_EQ(b.follower.FollowLabel(), 0);
}

TEST(PlayerNumbers, LeadingNumberAndPlainNumber) {
    struct Case {
        std::string text;
        double value;
        std::string plain;
    } const cases[] = {
        {"12", 12, "12"}, {" 3.5 bars", 3.5, "3.5"}, {"", 0, "0"}, {"abc", 0, "0"}, {"12000", 12000, "12000"}, {"-4", -4, "-4"},
    };
    for (const Case& k : cases) {
        // LeadingNumber reads the number at the start of the text after blanks, and gives 0 when
        // there is none. PlainNumber writes it back without a fraction when it is whole.
        EXPECT_DOUBLE_EQ(LeadingNumber(k.text), k.value) << k.text;
        EXPECT_EQ(PlainNumber(LeadingNumber(k.text)), k.plain) << k.text;
    }
}

}  // namespace
}  // namespace corvane
