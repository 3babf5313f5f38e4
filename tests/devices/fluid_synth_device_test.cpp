/*
 * Exercises the built-in FluidSynth-based synthesizer in three ways. Offline, a test renders
 * chosen lengths of sound and measures their level. Live, FluidSynth's file driver writes audio in
 * real time to a temporary WAV file, and the output is released after silence and opened again by
 * a note. As a song renderer, it writes whole songs to WAV files. The offline tests reach the
 * device through MidiOut and a device layer of their own, so messages take the program's route;
 * every test that needs sound skips when no General MIDI soundfont is found, and WAV results are
 * read back assuming the 44-byte canonical header.
 */
#include "devices/fluid_synth_device.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <thread>

#include "core/playback/midi_out.h"
#include "core/songstore/song.h"
#include "devices/song_renderer.h"
#include "tests/support/scripted_prompts.h"

namespace corvane {
namespace {

// Sample rate of every offline render, so a length in seconds becomes seconds * 44100 frames.
constexpr int kRate = 44100;

// The built-in synthesizer, rendering offline, reached through the program's own port.
class OfflineSynthesizer : public MidiDeviceLayer {
public:
    // Set by Open to the device it creates; ownership moves to the caller's unique_ptr, so this
    // pointer is valid only while that owner keeps the device.
    FluidSynthDevice* synth = nullptr;
    int NumDevs() override { return 0; }
    int GetDevCaps(int, std::string& name) override {
        name = "Built-in synthesizer";
        return kMidiOk;
    }
    // Ignores the requested index and opens the built-in synthesizer on the default soundfont ({})
    // at kRate; result and problem carry any failure back to the caller.
    int Open(int, std::unique_ptr<MidiOutDevice>& device, std::string& problem) override {
        int result = kMidiOk;
        auto opened = FluidSynthDevice::Open({}, false, kRate, result, problem);
        synth = opened.get();
        device = std::move(opened);
        return result;
    }
};

// Root mean square of the next `seconds` of sound.
double Rms(FluidSynthDevice& synth, double seconds) {
    // Interleaved stereo, two floats per frame: 0.2 s is 8820 frames in 17640 floats, and Render
    // is given the frame count.
    std::vector<float> buffer(static_cast<size_t>(seconds * kRate) * 2);
    synth.Render(buffer.data(), static_cast<int>(buffer.size() / 2));
    double sum = 0;
    for (const float s : buffer) sum += double{s} * s;
    // Divides by the samples of both channels together, giving one level for the pair.
    return std::sqrt(sum / static_cast<double>(buffer.size()));
}

// The sound of the next `seconds`, for comparing two instruments.
std::vector<float> Sound(FluidSynthDevice& synth, double seconds) {
    // Same layout as Rms; the raw samples are kept so two renders of equal length can be compared
    // sample by sample.
    std::vector<float> buffer(static_cast<size_t>(seconds * kRate) * 2);
    synth.Render(buffer.data(), static_cast<int>(buffer.size() / 2));
    return buffer;
}

class FluidSynthTest : public ::testing::Test {
protected:
    void SetUp() override {
        if (FindGeneralMidiSoundFont().empty()) GTEST_SKIP() << "no General MIDI soundfont installed";
        // The device is expected to be opened through layer_ here; if it is not, synth stays null
        // and the assertion shows the first prompt the program raised.
        out_.BuildMidiOutMenu();
        ASSERT_NE(layer_.synth, nullptr) << (prompts_.messages.empty() ? "" : prompts_.messages[0]);
    }
    OfflineSynthesizer layer_;
    test::ScriptedPrompts prompts_;
    // Declared after layer_ and prompts_, so both are constructed before out_ takes references to
    // them and destroyed after it.
    MidiOut out_{layer_, prompts_};
};

TEST_F(FluidSynthTest, PlaysNotesAndFallsSilentWhenAllChannelsAreOff) {
    FluidSynthDevice& synth = *layer_.synth;
    const double silence = Rms(synth, 0.2);
    EXPECT_LT(silence, 1e-4);

    // Packed short message, low byte first: status 0x90 (note-on, first channel), key 60, velocity
    // 100.
    out_.MidiOut_ShortMsg(0x90 + 60 * 256 + 100 * 65536);
    const double playing = Rms(synth, 0.3);
    EXPECT_GT(playing, 0.01) << "a note-on is heard";

    out_.AllChannelsOff();
    Rms(synth, 0.5);  // what is left of the reverberation fades
    // After the fade, the level must fall below a hundredth of the playing level.
    EXPECT_LT(Rms(synth, 0.2), playing * 0.01) << "all channels off silences it";
}

TEST_F(FluidSynthTest, AProgramChangeAltersTheSound) {
    FluidSynthDevice& synth = *layer_.synth;
    // Plays key 64 on the given program for 0.25 s, then stops all channels and renders 0.5 s
    // more, so the next note starts from silence rather than on the previous tail.
    auto noteOf = [&](int program) {
        // Program change on the first channel: status 0xC0 with the program number in the second
        // byte.
        out_.MidiOut_ShortMsg(0xC0 + program * 256);
        out_.MidiOut_ShortMsg(0x90 + 64 * 256 + 100 * 65536);
        std::vector<float> sound = Sound(synth, 0.25);
        out_.AllChannelsOff();
        Sound(synth, 0.5);
        return sound;
    };
    const std::vector<float> piano = noteOf(0);
    // Both renders have the same length, so the loop below can pair their samples one to one.
    const std::vector<float> flute = noteOf(73);
    double difference = 0, level = 0;
    for (size_t i = 0; i < piano.size(); ++i) {
        difference += std::fabs(piano[i] - flute[i]);
        level += std::fabs(piano[i]);
    }
    EXPECT_GT(level, 0);
    // The summed sample differences must exceed a fifth of the piano's summed absolute level.
    EXPECT_GT(difference, level * 0.2);
}

TEST_F(FluidSynthTest, AcceptsSystemExclusiveMessages) {
    FluidSynthDevice& synth = *layer_.synth;
    // A General MIDI reset given as hex text, so the system-exclusive path through MidiOut reaches
    // the device.
    out_.MidiOut_SendHex("F0 7E 7F 09 01 F7");
    EXPECT_EQ(out_.lastResult, kMidiOk);
    out_.MidiOut_ShortMsg(0x90 + 60 * 256 + 100 * 65536);
    EXPECT_GT(Rms(synth, 0.3), 0.01) << "still plays after a General MIDI reset";
    // Neither message may have made the program raise a prompt.
    EXPECT_TRUE(prompts_.messages.empty());
}

TEST(FluidSynthOpen, AMissingSoundFontIsReported) {
    int result = kMidiOk;
    std::string problem;
    // Opening fails with no device, kMidiNoDriver and a message naming the path.
    auto device = FluidSynthDevice::Open("/nonexistent/none.sf2", false, kRate, result, problem);
    EXPECT_EQ(device, nullptr);
    EXPECT_EQ(result, kMidiNoDriver);
    EXPECT_EQ(problem, "The soundfont /nonexistent/none.sf2 could not be loaded.");
}

}  // namespace
}  // namespace corvane

namespace corvane {
namespace {

// Format fields and 16-bit samples of a WAV file; all stay zero or empty when the file is too
// short to hold a header.
struct Wav {
    int channels = 0, rate = 0, bits = 0;
    std::vector<int16_t> samples;
};

// Reads the canonical header: channels at byte 22, sample rate at 24, bits per sample at 34, data
// length at 40, and samples from byte 44 on.
Wav ReadWav(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::vector<uint8_t> b((std::istreambuf_iterator<char>(in)), {});
    Wav w;
    if (b.size() < 44) return w;
    // Little-endian reads, as RIFF stores its fields.
    auto at16 = [&](size_t i) { return b[i] | (b[i + 1] << 8); };
    auto at32 = [&](size_t i) { return static_cast<uint32_t>(at16(i) | (at16(i + 2) << 16)); };
    w.channels = at16(22);
    w.rate = static_cast<int>(at32(24));
    w.bits = at16(34);
    const uint32_t bytes = at32(40);
    // Sized from the header's data length; if the file holds fewer bytes, only those are copied
    // and the rest stays zero.
    w.samples.resize(bytes / 2);
    std::memcpy(w.samples.data(), b.data() + 44, std::min<size_t>(bytes, b.size() - 44));
    return w;
}

// RMS of interleaved stereo between two times, scaled by full 16-bit range; 0.2 to 0.25 s at 44100
// covers samples 17640 to 22050.
double RmsOf(const Wav& w, double from, double to) {
    const size_t first = static_cast<size_t>(from * w.rate) * 2, last = static_cast<size_t>(to * w.rate) * 2;
    double sum = 0;
    for (size_t i = first; i < last && i < w.samples.size(); ++i) sum += static_cast<double>(w.samples[i]) * w.samples[i];
    // Divides by the whole window even when the file ends inside it, so missing samples count as
    // silence.
    return std::sqrt(sum / static_cast<double>(last - first)) / 32768.0;
}

// The built-in synthesizer with live audio written by FluidSynth's file driver, in real time, to
// a file of its own; `clock` empty: the real clock and the device's own watcher.
struct LiveSynth {
    std::string path;
    std::unique_ptr<FluidSynthDevice> synth;
    // Names the file by process id and a running count, so instances in one run write separate
    // files; releaseAfter is the silence in seconds after which the output may be released, and
    // clock, when set, gives the time in seconds.
    LiveSynth(double releaseAfter, std::function<double()> clock) {
        static int count = 0;
        path = (std::filesystem::temp_directory_path() /
                ("corvane-live-" + std::to_string(::getpid()) + "-" + std::to_string(++count) + ".wav"))
                   .string();
        LiveAudioOptions audio;
        audio.driver = "file";
        audio.fileName = path;
        audio.releaseAfterSeconds = releaseAfter;
        audio.clock = std::move(clock);
        int result = kMidiOk;
        std::string problem;
        synth = FluidSynthDevice::OpenLive({}, audio, kRate, result, problem);
        EXPECT_NE(synth, nullptr) << problem;
    }
    ~LiveSynth() {
        // The device is destroyed first so the file driver stops writing before its file is
        // removed.
        synth.reset();
        std::filesystem::remove(path);
    }
};

constexpr uint32_t kOrgan = 0xC0 + 19 * 256;  // an organ note sounds as long as it is held
// Note-on, first channel, key 60, velocity 100.
constexpr uint32_t kNoteOn = 0x90 + 60 * 256 + 100 * 65536;
constexpr uint32_t kSoundOff = 0xB0 + 120 * 256;  // all sound off: the voices end without a release

TEST(LiveAudio, TheOutputIsReleasedAfterTheReleaseTimeWithoutSoundAndOpenedByTheNextNote) {
    if (FindGeneralMidiSoundFont().empty()) GTEST_SKIP() << "no General MIDI soundfont installed";
    struct Step {
        double at;         // seconds on the test's clock
        uint32_t message;  // 0: none, only a look
    };
    // Each case starts at time 0 with a new device and a release time of 3 s, and every step ends
    // with a look; openAtEnd is the state expected after the last step.
    struct Case {
        const char* what;
        std::vector<Step> steps;
        bool openAtEnd;
    } const cases[] = {
        {"silent for the release time", {{1.0, 0}, {3.0, 0}}, false},
        {"silent for less than the release time", {{2.9, 0}}, true},
        {"a held note keeps it open", {{0, kOrgan}, {0.1, kNoteOn}, {5, 0}, {10, 0}}, true},
        {"a note started keeps it open for the release time", {{2.0, kNoteOn}, {4.5, kSoundOff}, {4.9, 0}}, true},
        // The last look that found a voice sounding was at 5.
        {"the release time counts from the last sound", {{0.1, kNoteOn}, {5, 0}, {5.1, kSoundOff}, {7.9, 0}}, true},
        {"released the release time after the last sound", {{0.1, kNoteOn}, {5, 0}, {5.1, kSoundOff}, {8.0, 0}}, false},
        {"a note-on opens a released output again", {{3.0, 0}, {3.1, kNoteOn}}, true},
        {"other messages leave it released", {{3.0, 0}, {3.1, kOrgan}, {3.2, 0xB0 + 7 * 256 + 100 * 65536}, {3.3, 0xE0 + 64 * 65536}}, false},
    };
    for (const Case& k : cases) {
        double now = 0;
        // The lambda reads now by reference, so setting now before each step moves the device's
        // time.
        LiveSynth live(3.0, [&now] { return now; });
        ASSERT_NE(live.synth, nullptr);
        EXPECT_TRUE(live.synth->AudioOutputOpen()) << "opened with the device";
        for (const Step& step : k.steps) {
            now = step.at;
            if (step.message != 0) {
                EXPECT_EQ(live.synth->ShortMsg(step.message), kMidiOk) << k.what;
            }
            // The voices end in the file driver's next rendering, in real time.
            if (step.message == kSoundOff) std::this_thread::sleep_for(std::chrono::milliseconds(200));
            // A look that finds a voice sounding restarts the release time; otherwise the output
            // is released once 3 s have passed since the last sound. In the case where the look at
            // 5 finds the note, 7.9 keeps the output open and 8.0 releases it.
            live.synth->ReleaseAudioIfIdle();
        }
        EXPECT_EQ(live.synth->AudioOutputOpen(), k.openAtEnd) << k.what;
    }
}

TEST(LiveAudio, ANoteAfterAReleaseIsHeard) {
    if (FindGeneralMidiSoundFont().empty()) GTEST_SKIP() << "no General MIDI soundfont installed";
    double now = 0;
    LiveSynth live(3.0, [&now] { return now; });
    ASSERT_NE(live.synth, nullptr);
    // With no sound since time 0, the look at 3.0 reaches the release time and closes the output.
    now = 3.0;
    live.synth->ReleaseAudioIfIdle();
    ASSERT_FALSE(live.synth->AudioOutputOpen());
    // The old file is removed, so what is read below can only be what the driver writes after
    // opening again.
    std::filesystem::remove(live.path);

    live.synth->ShortMsg(kNoteOn);  // the file driver writes a new file from here
    // Real time for the file driver to render the note.
    std::this_thread::sleep_for(std::chrono::milliseconds(500));
    // Destroying the device ends the driver's writing before the file is read.
    live.synth.reset();
    const Wav wav = ReadWav(live.path);
    ASSERT_GT(wav.samples.size(), 0u) << "the output was opened again";
    EXPECT_GT(RmsOf(wav, 0, 0.3), 0.01) << "the note is heard";
}

TEST(LiveAudio, TheDeviceReleasesTheOutputByItselfAndNotesKeepFindingItOpen) {
    if (FindGeneralMidiSoundFont().empty()) GTEST_SKIP() << "no General MIDI soundfont installed";
    // An empty clock: the device's own watcher runs on the real clock and releases after 0.2 s
    // without sound.
    LiveSynth live(0.2, {});
    ASSERT_NE(live.synth, nullptr);
    // Polls every 10 ms until the output closes or the deadline passes, then reports whether it
    // closed.
    auto releasedWithin = [&](double seconds) {
        const auto until = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
        while (live.synth->AudioOutputOpen() && std::chrono::steady_clock::now() < until) {
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        return !live.synth->AudioOutputOpen();
    };
    EXPECT_TRUE(releasedWithin(5.0)) << "released after silence";
    // Notes against the watcher: each one finds the output open, however the two meet.
    for (int i = 0; i < 24; ++i) {
        EXPECT_EQ(live.synth->ShortMsg(kNoteOn), kMidiOk);
        EXPECT_TRUE(live.synth->AudioOutputOpen()) << i;
        live.synth->ShortMsg(kSoundOff);
        // Waits of 0, 100, 200 and 300 ms in turn, some shorter and some longer than the 0.2 s
        // release time, so the notes meet the watcher at varying moments.
        std::this_thread::sleep_for(std::chrono::milliseconds(i % 4 * 100));
    }
    EXPECT_TRUE(releasedWithin(5.0)) << "released again";
}

TEST(RenderSong, WritesTheSongsSoundWithThePlayersTiming) {
    if (FindGeneralMidiSoundFont().empty()) GTEST_SKIP() << "no General MIDI soundfont installed";
    struct Case {
        bool half;
        std::string from;
        double seconds;       // length of the song's part that plays, before the tail
        double soundAt;       // a moment when a note sounds
    } const cases[] = {
        {false, "", 2.0, 0.2},   // four beats at 120 per minute
        {true, "", 4.0, 0.4},    // at half speed
        {false, "2", 1.0, 0.2},  // bar 2 of 2/4 starts at the third beat
    };
    for (const Case& k : cases) {
        Song song;
        // Two beats per bar, so bar 2 starts at the third beat, tick 960.
        song.header().beatsPerBar = 2;
        int32_t at = SONG_LIST;
        for (int beat = 0; beat < 4; ++beat) {
            // InsertEvent returns the new event's position, which is passed back as the place to
            // insert after, keeping the events in order; a beat is 480 ticks and each note is held
            // for 400.
            at = song.InsertEvent(SONG_LIST, at, beat * 480, 0x90, 60 + beat, 100, {}, 0);
            at = song.InsertEvent(SONG_LIST, at, beat * 480 + 400, 0x80, 60 + beat, 0, {}, 0);
        }
        at = song.InsertEvent(SONG_LIST, at, 1920, 0xB0, 7, 100, {}, 0);  // the song ends after four beats
        const std::string path = (std::filesystem::temp_directory_path() / "corvane-render-test.wav").string();
        RenderOptions options;
        options.halfSpeed = k.half;
        options.startBar = k.from;
        std::string error;
        ASSERT_TRUE(RenderSongToWav(song, options, path, error)) << error;
        const Wav wav = ReadWav(path);
        std::filesystem::remove(path);
        EXPECT_EQ(wav.channels, 2);
        EXPECT_EQ(wav.rate, 44100);
        EXPECT_EQ(wav.bits, 16);
        // Frames (samples / 2) must equal the playing length plus the tail at 44100; 2.0 s plus
        // the 1.5 s tail is 154350 frames.
        EXPECT_EQ(wav.samples.size() / 2, static_cast<size_t>((k.seconds + options.tailSeconds) * 44100)) << k.half;
        EXPECT_GT(RmsOf(wav, k.soundAt, k.soundAt + 0.05), 0.01) << "a note is heard";
        // The last half second of the file, from a second after the song ends, must be nearly
        // silent.
        EXPECT_LT(RmsOf(wav, k.seconds + 1.0, k.seconds + 1.5), 0.002) << "the tail fades out";
    }
}

TEST(RenderSong, ASongLongerThanAWavFileCanHoldIsRefused) {
    if (FindGeneralMidiSoundFont().empty()) GTEST_SKIP() << "no General MIDI soundfont installed";
    Song song;
    // At 480 ticks per beat and 120 per minute, 960 ticks last a second, so this note falls some
    // 279620 s in, past the 6-hour default limit.
    song.InsertEvent(SONG_LIST, SONG_LIST, 0x0FFFFFFF, 0x90, 60, 100, {}, 0);  // some 77 hours in
    const std::string path = (std::filesystem::temp_directory_path() / "corvane-render-long.wav").string();
    std::string error;
    EXPECT_FALSE(RenderSongToWav(song, {}, path, error)) << "refused before any sound is rendered";
    EXPECT_EQ(error, "The song lasts longer than 6 hours, more than a WAV file can hold.");
    RenderOptions options;
    // A lower maxSeconds changes both the limit and the wording of the message.
    options.maxSeconds = 2;
    EXPECT_FALSE(RenderSongToWav(song, options, path, error));
    EXPECT_EQ(error, "The song lasts longer than 2 seconds, more than a WAV file can hold.");
    EXPECT_FALSE(std::filesystem::exists(path));
    // Any name in the temp folder containing this pattern is taken for a temporary file left by
    // the refused render.
    for (const auto& entry : std::filesystem::directory_iterator(std::filesystem::temp_directory_path())) {
        EXPECT_EQ(entry.path().string().find(".corvane-render-long.wav."), std::string::npos) << "no temporary file left";
    }
}

TEST(RenderSong, TellsItsProgressAndACancelLeavesNoFile) {
    if (FindGeneralMidiSoundFont().empty()) GTEST_SKIP() << "no General MIDI soundfont installed";
    Song song;
    int32_t at = SONG_LIST;
    for (int beat = 0; beat < 8; ++beat) {
        at = song.InsertEvent(SONG_LIST, at, beat * 480, 0x90, 60 + beat, 100, {}, 0);
        at = song.InsertEvent(SONG_LIST, at, beat * 480 + 400, 0x80, 60 + beat, 0, {}, 0);
    }
    song.InsertEvent(SONG_LIST, at, 3840, 0xB0, 7, 100, {}, 0);  // the song ends after eight beats
    const std::filesystem::path folder = std::filesystem::temp_directory_path() / ("corvane-render-" + std::to_string(::getpid()));
    std::filesystem::create_directories(folder);
    const std::string path = (folder / "song.wav").string();

    // At 80 % of 120 per minute eight beats last 5 seconds, the tail 1.5 more.
    RenderOptions options;
    options.tempoPercent = 80;
    // A key shift does not change the length checked below.
    options.keyShift = -6;
    std::vector<double> told;
    options.progress = [&told](double fraction) {
        told.push_back(fraction);
        return true;
    };
    std::string error;
    ASSERT_TRUE(RenderSongToWav(song, options, path, error)) << error;
    // A 44-byte header plus 286650 frames of two 16-bit channels at 4 bytes each: 1146644 bytes.
    EXPECT_EQ(std::filesystem::file_size(path), 44u + static_cast<uint64_t>(6.5 * 44100) * 4);
    // Progress must be reported at least 100 times, never decreasing, and end just below or at 1.
    ASSERT_GE(told.size(), 100u);
    EXPECT_TRUE(std::is_sorted(told.begin(), told.end()));
    EXPECT_GT(told.back(), 0.99);
    EXPECT_LE(told.back(), 1.0);

    // Called off half way: the file there stays as it was and nothing else is left.
    std::ofstream(path, std::ios::trunc) << "old";
    // Returning false cancels, so every call from halfway on asks to stop.
    options.progress = [](double fraction) { return fraction < 0.5; };
    EXPECT_FALSE(RenderSongToWav(song, options, path, error));
    EXPECT_EQ(error, kRenderCancelled);
    std::ifstream in(path);
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), {}), "old");
    size_t files = 0;
    // Only the old file may remain; neither partial output nor a temporary file is left in the
    // folder.
    for ([[maybe_unused]] const auto& entry : std::filesystem::directory_iterator(folder)) ++files;
    EXPECT_EQ(files, 1u);
    std::filesystem::remove_all(folder);
}

TEST(RenderSong, AFolderThatDoesNotExistIsReported) {
    if (FindGeneralMidiSoundFont().empty()) GTEST_SKIP() << "no General MIDI soundfont installed";
    Song song;
    std::string error;
    EXPECT_FALSE(RenderSongToWav(song, {}, "/nonexistent/folder/out.wav", error));
    // The message names the folder and gives the system's reason.
    EXPECT_EQ(error, "Could not create a file in /nonexistent/folder: No such file or directory");
}

}  // namespace
}  // namespace corvane
