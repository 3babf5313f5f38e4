// A long run of nonstop play in simulated time: every song of the test fixtures and of the
// real-file checks is loaded, edited, played while lyrics are tapped in, and its steps undone and
// redone at random, round after round. After each song the memory in use must be back at its
// level, every undo of all steps must give back the song as loaded, and every message the player
// sent must be within 1 ms of the song's own timing.
//
// CORVANE_SOAK_SEED repeats a run (CTest gives a fixed one; without it the seed is random);
// CORVANE_SOAK_ROUNDS (default 100) and CORVANE_SOAK_SECONDS (a time limit instead, for
// scripts/soak) set its length.
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <new>
#include <random>
#include <string>
#include <vector>

#include "core/editing/extract.h"
#include "core/editing/transpose.h"
#include "core/editing/undo_clipboard.h"
#include "core/lyrics/chords.h"
#include "core/lyrics/display_mode.h"
#include "core/lyrics/lyric_entry.h"
#include "core/lyrics/tapping.h"
#include "core/lyrics/word_edits.h"
#include "core/page/page_layout.h"
#include "core/playback/midi_out.h"
#include "core/playback/mixer.h"
#include "core/playback/patch_names.h"
#include "core/playback/player.h"
#include "core/songstore/midi_file_reader.h"
#include "core/songstore/song.h"
#include "tests/support/fake_clock.h"
#include "tests/support/recording_midi_device.h"
#include "tests/support/scripted_prompts.h"

// Every byte the program holds through new, counted exactly: the size sits in front of each block.
namespace {
std::atomic<size_t> heldBytes{0};
constexpr size_t kHeader = 16;  // keeps the blocks as aligned as malloc's
}  // namespace

// Kept out of line: the compiler would otherwise pair a block from new with free() and warn.
[[gnu::noinline]] void* operator new(size_t size) {
    void* block = std::malloc(size + kHeader);
    if (block == nullptr) throw std::bad_alloc();
    *static_cast<size_t*>(block) = size;
    heldBytes += size;
    return static_cast<char*>(block) + kHeader;
}

[[gnu::noinline]] void operator delete(void* p) noexcept {
    if (p == nullptr) return;
    void* block = static_cast<char*>(p) - kHeader;
    heldBytes -= *static_cast<size_t*>(block);
    std::free(block);
}

[[gnu::noinline]] void operator delete(void* p, size_t) noexcept { operator delete(p); }

namespace corvane {
namespace {

uint64_t EnvNumber(const char* name, uint64_t otherwise) {
    const char* text = std::getenv(name);
    return text != nullptr && *text != '\0' ? std::strtoull(text, nullptr, 10) : otherwise;
}

// What the clipboard holds after a song: the bars copied last, let go when the next song loads.
size_t ClipboardBytes(const Song& song) {
    size_t bytes = song.clipboard.capacity() * sizeof(MidiEvent);
    for (const MidiEvent& e : song.clipboard) {
        if (e.text.empty()) continue;
        bytes += sizeof(std::string);
        const size_t capacity = e.text.str().capacity();
        if (capacity > 15) bytes += capacity + 1;
    }
    return bytes;
}

std::vector<std::filesystem::path> SongFiles() {
    std::vector<std::filesystem::path> files;
    // The program's own sample song is always there, the real files only beside the project.
    for (const char* folder : {CORVANE_SOAK_FIXTURES, CORVANE_SOAK_SAMPLES, CORVANE_SOAK_CONFORMANCE}) {
        std::error_code error;
        for (const auto& entry : std::filesystem::directory_iterator(folder, error)) {
            const std::string ext = entry.path().extension().string();
            if (entry.is_regular_file() && (ext == ".mid" || ext == ".kar")) files.push_back(entry.path());
        }
    }
    std::sort(files.begin(), files.end());
    return files;
}

std::string Dump(const Song& song) {
    const SongHeader& h = song.header();
    std::string out = std::to_string(h.division) + " " + std::to_string(h.tempoBpm) + " " +
                      std::to_string(song.fileFormat) + " " + std::to_string(song.trackCount) + "\n";
    for (int32_t i = song[SONG_LIST].next; i != 0; i = song[i].next) {
        const MidiEvent& e = song[i];
        out += std::to_string(i) + " " + std::to_string(e.time) + " " + std::to_string(e.status) + " " +
               std::to_string(e.data1) + " " + std::to_string(e.data2) + " " + std::to_string(e.track) + " " +
               std::to_string(e.partner) + " " + e.text.str() + "\n";
    }
    return out;
}

// When each channel message of the song is due, in milliseconds from the start, by the song's
// own tempo map (exactly, without the player's whole milliseconds). A tempo change counts from
// its own event; an event listed after a later one (bars pasted from a song of another
// division overlap what follows) is due as soon as its turn comes.
std::vector<double> DueTimes(const Song& song) {
    std::vector<double> due;
    double baseMs = 0, last = 0;
    int32_t baseTick = 0;
    double tempo = song.header().tempoBpm;
    const double division = song.header().division;
    for (int32_t i = song[SONG_LIST].next; i != 0; i = song[i].next) {
        const MidiEvent& e = song[i];
        const double perMinute = tempo * division;
        const double ms = perMinute > 0 ? baseMs + (e.time - baseTick) / perMinute * 60000.0 : baseMs;
        last = std::max(last, ms);
        if (e.status == kTempoEvent && e.data1 >= 10 && e.data1 <= 250) {
            tempo = e.data1;
            baseMs = last;
            baseTick = e.time;
        }
        if (e.status >= 128) due.push_back(last);
    }
    return due;
}

class Soak {
public:
    explicit Soak(uint64_t seed) : random_(static_cast<uint32_t>(seed)) {
        out_.BuildMidiOutMenu();
        devices_.sent = [this] { sentAt_.push_back(clock_.now); };
        player_.stepEachMillisecond = false;
    }

    // One song: load, edit, play with taps, undo and redo. Returns false once a check failed.
    bool Run(const std::filesystem::path& file) {
        name_ = file.filename().string();
        song_.NewSong();
        mixer_.Clear();

        const bool read = ReadSongFile(song_, file.string(), prompts_);
        // What the reader said of a damaged file is checked by its own tests.
        std::vector<std::string>().swap(prompts_.messages);
        std::vector<std::string>().swap(prompts_.titles);
        if (!read) return true;
        base_ = Dump(song_);
        baseType_ = song_.lyricEventType;

        for (int n = Below(12); n >= 0; --n) RandomEdit();
        if (!PlayWithTaps()) return false;
        for (int n = Below(8); n >= 0; --n) RandomEdit();

        // Every step undone gives back the song as it was read, or as a change that is no step
        // left it before the first step (a copy's notes-off); the text type is a setting, so it
        // is set back first. As many steps redone give back the song as it was left (steps
        // undone before and not redone stay beyond it).
        if (song_.lyricEventType != baseType_) ChangeLyricEventType(song_, baseType_);
        const std::string edited = Dump(song_);
        int undone = 0;
        while (song_.Undo()) ++undone;
        if (Dump(song_) != base_) return Fail("undoing every step did not give back the song as read");
        for (int n = 0; n < undone; ++n) song_.Redo();
        if (Dump(song_) != edited) return Fail("redoing every step did not give back the edited song");
        mixer_.FollowUndo(song_);
        song_.NewSong();
        mixer_.Clear();
        // Gone with their memory (an assignment of {} would keep it).
        std::vector<SentMessage>().swap(devices_.log);
        std::vector<uint32_t>().swap(sentAt_);
        std::string().swap(base_);
        return true;
    }

    const Song& song() const { return song_; }
    std::string failure;
    double worstDrift = 0;  // the most a message was off its due time, in milliseconds

private:
    int Below(int n) { return static_cast<int>(random_() % static_cast<uint32_t>(n)); }

    bool Fail(const std::string& what) {
        failure = name_ + ": " + what;
        return false;
    }

    int32_t RandomEvent(bool lyric) {
        std::vector<int32_t> events;
        for (int32_t i = song_[SONG_LIST].next; i != 0; i = song_[i].next) {
            if (!lyric || song_[i].status == song_.lyricEventType) events.push_back(i);
        }
        return events.empty() ? 0 : events[static_cast<size_t>(Below(static_cast<int>(events.size())))];
    }

    int32_t Bars() const {
        int32_t end = 0;
        for (int32_t i = song_[SONG_LIST].next; i != 0; i = song_[i].next) end = song_[i].time;
        return std::max(1, song_.BarOfTick(end));
    }

    void RandomEdit() {
        char32_t unencodable = 0;
        const int32_t lyric = RandomEvent(true);
        const int32_t bars = std::min(Bars(), 200);
        switch (Below(14)) {
            case 0: if (lyric != 0) DeleteWordEvent(song_, lyric); break;
            case 1: if (lyric != 0) SetLyricText(song_, lyric, u"la ", unencodable); break;
            case 2: if (lyric != 0) InsertNewlineAfter(song_, lyric); break;
            case 3: if (lyric != 0) ApplyChordChoice(song_, lyric, false, ChordChoice{Below(12), Below(5), 0}); break;
            case 4: {
                const int32_t from = 1 + Below(bars);
                CopyBars(song_, from, std::min(bars, from + Below(3)), Below(2) == 0);
                break;
            }
            case 5: {
                std::string error;
                if (!song_.clipboard.empty()) PasteBars(song_, 1 + Below(bars), error);
                break;
            }
            case 6: TransposeSong(song_, Below(25) - 12, DefaultTransposeChannels()); break;
            case 7: ConvertToGM(song_); break;
            case 8: ConvertToType0(song_); break;
            case 9: RemoveLyricsAndChords(song_, Below(4)); break;
            case 10: mixer_.SetChannelVolume(song_, out_, Below(16), Below(128)); break;
            case 11: ChangeLyricEventType(song_, song_.lyricEventType == kLyricEvent ? kTextEvent : kLyricEvent); break;
            default:
                for (int n = Below(4); n >= 0; --n) {
                    if (Below(2) == 0) {
                        song_.Undo();
                    } else {
                        song_.Redo();
                    }
                }
                mixer_.FollowUndo(song_);
                break;
        }
        if (song_.undoHistory().UndoCount() == 0) {
            base_ = Dump(song_);
            baseType_ = song_.lyricEventType;
        }
    }

    // Plays the song from its start; at random moments a syllable of the editor is tapped in.
    // Then every channel message sent must be on time.
    bool PlayWithTaps() {
        TapEditor editor;
        for (int n = 0; n < 200; ++n) editor.text += n % 8 == 7 ? u"la\r\n" : (n % 3 == 0 ? u"sing-" : u"la ");
        LyricEntryCounters counters;
        PlayerCallbacks entry;
        entry.starting = [&](const Player&) { counters = SetInitialSkipLine(editor.text, 0, false); };
        player_.AddListener(entry);
        uint32_t nextTap = clock_.now + 50 + static_cast<uint32_t>(Below(2000));
        clock_.onSleep = [&](uint32_t now) {
            if (Before(now, nextTap) || !player_.IsPlaying() || player_.PlayCursor() <= 0) return;
            Tap(song_, editor, counters, kModeWords, player_.PlayCursor(), player_.SongPosition(), player_.Take());
            nextTap = now + 50 + static_cast<uint32_t>(Below(2000));
        };
        devices_.log.clear();
        sentAt_.clear();
        clock_.now += 1000;
        const uint32_t start = clock_.now;
        player_.PlaySong();
        clock_.onSleep = nullptr;
        player_.RemoveListener(entry);

        // The song's messages lie between the 16 pitch-bend centres of the start and the 64
        // channel resets of the stop; taps add lyrics only, so the song's messages are the same.
        const std::vector<double> due = DueTimes(song_);
        std::vector<uint32_t> sent;
        for (size_t i = 16; i + 64 < devices_.log.size(); ++i) {
            if (!devices_.log[i].isLong) sent.push_back(sentAt_[i] - start);
        }
        bool ok = true;
        if (song_.header().division > 0 && sent.size() != due.size()) {
            ok = Fail("sent " + std::to_string(sent.size()) + " messages for " + std::to_string(due.size()) + " events");
        }
        for (size_t i = 0; ok && i < sent.size() && i < due.size() && song_.header().division > 0; ++i) {
            const double drift = std::fabs(sent[i] - due[i]);
            worstDrift = std::max(worstDrift, drift);
            if (drift > 1.0) {
                ok = Fail("message " + std::to_string(i) + " sent at " + std::to_string(sent[i]) + " ms, due at " +
                          std::to_string(due[i]) + " ms");
            }
        }
        return ok;
    }

    std::mt19937 random_;
    std::string name_;
    Song song_;
    Page page_;
    RecordingDeviceLayer devices_;
    test::ScriptedPrompts prompts_;
    MidiOut out_{devices_, prompts_};
    Mixer mixer_;
    test::FakeClock clock_;
    PatchNames patches_;
    Player player_{song_, out_, clock_};
    std::vector<uint32_t> sentAt_;
    std::string base_;  // the song with every step undone
    int16_t baseType_ = kLyricEvent;
};

TEST(NonstopSoak, EditsTapsUndoAndRedoLeaveNoTraceInMemoryOrTiming) {
    const uint64_t seed = EnvNumber("CORVANE_SOAK_SEED", std::random_device{}());
    const uint64_t seconds = EnvNumber("CORVANE_SOAK_SECONDS", 0);
    const uint64_t rounds = EnvNumber("CORVANE_SOAK_ROUNDS", seconds > 0 ? 0 : 100);
    std::printf("soak seed %llu (CORVANE_SOAK_SEED=%llu repeats it)\n", static_cast<unsigned long long>(seed),
                static_cast<unsigned long long>(seed));
    const std::vector<std::filesystem::path> files = SongFiles();
    ASSERT_FALSE(files.empty());

    Soak soak(seed);
    const auto began = std::chrono::steady_clock::now();
    auto timeLeft = [&] {
        return seconds == 0 || std::chrono::steady_clock::now() - began < std::chrono::seconds(seconds);
    };
    // The bytes held after each song, the clipboard aside, by song: the first two rounds set
    // the level, later rounds may not go above it.
    std::vector<size_t> level(files.size(), 0);
    uint64_t round = 0;
    for (; (rounds == 0 || round < rounds) && timeLeft(); ++round) {
        for (size_t f = 0; f < files.size(); ++f) {
            ASSERT_TRUE(soak.Run(files[f])) << soak.failure << " (round " << round << ", seed " << seed << ")";
            const size_t held = heldBytes - ClipboardBytes(soak.song());
            if (round < 2) {
                level[f] = std::max(level[f], held);
            } else if (held > level[f] + 4096) {
                FAIL() << files[f].filename() << ": " << held << " bytes held after round " << round << ", "
                       << level[f] << " after the first two (seed " << seed << ")";
            }
        }
    }
    std::printf("soak: %llu rounds of %zu songs, worst drift %.3f ms\n", static_cast<unsigned long long>(round),
                files.size(), soak.worstDrift);
}

}  // namespace
}  // namespace corvane
