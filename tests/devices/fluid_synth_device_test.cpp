#include "devices/fluid_synth_device.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <filesystem>
#include <fstream>

#include "core/playback/midi_out.h"
#include "core/songstore/song.h"
#include "devices/song_renderer.h"
#include "tests/support/scripted_prompts.h"

namespace corvane {
namespace {

constexpr int kRate = 44100;

// The built-in synthesizer, rendering offline, reached through the program's own port.
class OfflineSynthesizer : public MidiDeviceLayer {
public:
    FluidSynthDevice* synth = nullptr;
    int NumDevs() override { return 0; }
    int GetDevCaps(int, std::string& name) override {
        name = "Built-in synthesizer";
        return kMidiOk;
    }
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
    std::vector<float> buffer(static_cast<size_t>(seconds * kRate) * 2);
    synth.Render(buffer.data(), static_cast<int>(buffer.size() / 2));
    double sum = 0;
    for (const float s : buffer) sum += double{s} * s;
    return std::sqrt(sum / static_cast<double>(buffer.size()));
}

// The sound of the next `seconds`, for comparing two instruments.
std::vector<float> Sound(FluidSynthDevice& synth, double seconds) {
    std::vector<float> buffer(static_cast<size_t>(seconds * kRate) * 2);
    synth.Render(buffer.data(), static_cast<int>(buffer.size() / 2));
    return buffer;
}

class FluidSynthTest : public ::testing::Test {
protected:
    void SetUp() override {
        if (FindGeneralMidiSoundFont().empty()) GTEST_SKIP() << "no General MIDI soundfont installed";
        out_.BuildMidiOutMenu();
        ASSERT_NE(layer_.synth, nullptr) << (prompts_.messages.empty() ? "" : prompts_.messages[0]);
    }
    OfflineSynthesizer layer_;
    test::ScriptedPrompts prompts_;
    MidiOut out_{layer_, prompts_};
};

TEST_F(FluidSynthTest, PlaysNotesAndFallsSilentWhenAllChannelsAreOff) {
    FluidSynthDevice& synth = *layer_.synth;
    const double silence = Rms(synth, 0.2);
    EXPECT_LT(silence, 1e-4);

    out_.MidiOut_ShortMsg(0x90 + 60 * 256 + 100 * 65536);
    const double playing = Rms(synth, 0.3);
    EXPECT_GT(playing, 0.01) << "a note-on is heard";

    out_.AllChannelsOff();
    Rms(synth, 0.5);  // what is left of the reverberation fades
    EXPECT_LT(Rms(synth, 0.2), playing * 0.01) << "all channels off silences it";
}

TEST_F(FluidSynthTest, AProgramChangeAltersTheSound) {
    FluidSynthDevice& synth = *layer_.synth;
    auto noteOf = [&](int program) {
        out_.MidiOut_ShortMsg(0xC0 + program * 256);
        out_.MidiOut_ShortMsg(0x90 + 64 * 256 + 100 * 65536);
        std::vector<float> sound = Sound(synth, 0.25);
        out_.AllChannelsOff();
        Sound(synth, 0.5);
        return sound;
    };
    const std::vector<float> piano = noteOf(0);
    const std::vector<float> flute = noteOf(73);
    double difference = 0, level = 0;
    for (size_t i = 0; i < piano.size(); ++i) {
        difference += std::fabs(piano[i] - flute[i]);
        level += std::fabs(piano[i]);
    }
    EXPECT_GT(level, 0);
    EXPECT_GT(difference, level * 0.2);
}

TEST_F(FluidSynthTest, AcceptsSystemExclusiveMessages) {
    FluidSynthDevice& synth = *layer_.synth;
    out_.MidiOut_SendHex("F0 7E 7F 09 01 F7");
    EXPECT_EQ(out_.lastResult, kMidiOk);
    out_.MidiOut_ShortMsg(0x90 + 60 * 256 + 100 * 65536);
    EXPECT_GT(Rms(synth, 0.3), 0.01) << "still plays after a General MIDI reset";
    EXPECT_TRUE(prompts_.messages.empty());
}

TEST(FluidSynthOpen, AMissingSoundFontIsReported) {
    int result = kMidiOk;
    std::string problem;
    auto device = FluidSynthDevice::Open("/nonexistent/none.sf2", false, kRate, result, problem);
    EXPECT_EQ(device, nullptr);
    EXPECT_EQ(result, kMidiNoDriver);
    EXPECT_EQ(problem, "The soundfont /nonexistent/none.sf2 could not be loaded.");
}

}  // namespace
}  // namespace corvane

namespace corvane {
namespace {

struct Wav {
    int channels = 0, rate = 0, bits = 0;
    std::vector<int16_t> samples;
};

Wav ReadWav(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::vector<uint8_t> b((std::istreambuf_iterator<char>(in)), {});
    Wav w;
    if (b.size() < 44) return w;
    auto at16 = [&](size_t i) { return b[i] | (b[i + 1] << 8); };
    auto at32 = [&](size_t i) { return static_cast<uint32_t>(at16(i) | (at16(i + 2) << 16)); };
    w.channels = at16(22);
    w.rate = static_cast<int>(at32(24));
    w.bits = at16(34);
    const uint32_t bytes = at32(40);
    w.samples.resize(bytes / 2);
    std::memcpy(w.samples.data(), b.data() + 44, std::min<size_t>(bytes, b.size() - 44));
    return w;
}

double RmsOf(const Wav& w, double from, double to) {
    const size_t first = static_cast<size_t>(from * w.rate) * 2, last = static_cast<size_t>(to * w.rate) * 2;
    double sum = 0;
    for (size_t i = first; i < last && i < w.samples.size(); ++i) sum += static_cast<double>(w.samples[i]) * w.samples[i];
    return std::sqrt(sum / static_cast<double>(last - first)) / 32768.0;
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
        song.header().beatsPerBar = 2;
        int32_t at = SONG_LIST;
        for (int beat = 0; beat < 4; ++beat) {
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
        EXPECT_EQ(wav.samples.size() / 2, static_cast<size_t>((k.seconds + options.tailSeconds) * 44100)) << k.half;
        EXPECT_GT(RmsOf(wav, k.soundAt, k.soundAt + 0.05), 0.01) << "a note is heard";
        EXPECT_LT(RmsOf(wav, k.seconds + 1.0, k.seconds + 1.5), 0.002) << "the tail fades out";
    }
}

TEST(RenderSong, ASongLongerThanAWavFileCanHoldIsRefused) {
    if (FindGeneralMidiSoundFont().empty()) GTEST_SKIP() << "no General MIDI soundfont installed";
    Song song;
    song.InsertEvent(SONG_LIST, SONG_LIST, 0x0FFFFFFF, 0x90, 60, 100, {}, 0);  // some 77 hours in
    const std::string path = (std::filesystem::temp_directory_path() / "corvane-render-long.wav").string();
    std::string error;
    EXPECT_FALSE(RenderSongToWav(song, {}, path, error)) << "refused before any sound is rendered";
    EXPECT_EQ(error, "The song lasts longer than 6 hours, more than a WAV file can hold.");
    RenderOptions options;
    options.maxSeconds = 2;
    EXPECT_FALSE(RenderSongToWav(song, options, path, error));
    EXPECT_EQ(error, "The song lasts longer than 2 seconds, more than a WAV file can hold.");
    EXPECT_FALSE(std::filesystem::exists(path));
    for (const auto& entry : std::filesystem::directory_iterator(std::filesystem::temp_directory_path())) {
        EXPECT_EQ(entry.path().string().find(".corvane-render-long.wav."), std::string::npos) << "no temporary file left";
    }
}

TEST(RenderSong, AFolderThatDoesNotExistIsReported) {
    if (FindGeneralMidiSoundFont().empty()) GTEST_SKIP() << "no General MIDI soundfont installed";
    Song song;
    std::string error;
    EXPECT_FALSE(RenderSongToWav(song, {}, "/nonexistent/folder/out.wav", error));
    EXPECT_EQ(error, "Could not create a file in /nonexistent/folder: No such file or directory");
}

}  // namespace
}  // namespace corvane
