/*
 * Checks the built-in synthesizer through MidiOut: a fresh device renders silence, a note-on is
 * heard and all channels off silences it, a program change alters the sound, a General MIDI reset
 * leaves it playing, and a missing soundfont is reported. Sound is rendered offline into
 * interleaved stereo float buffers, and its level is measured as a root mean square. Each fixture
 * test skips when no General MIDI soundfont is found; the missing-soundfont test runs regardless.
 */
#include "playback/fluid_synth_device.h"

#include <gtest/gtest.h>

#include <cmath>

#include "playback/midi_out.h"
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
        // Any index opens the built-in synthesizer on the default soundfont; the pointer kept in
        // synth is valid only while the caller's unique_ptr owns the device.
        auto opened = FluidSynthDevice::Open({}, false, kRate, result, problem);
        synth = opened.get();
        device = std::move(opened);
        return result;
    }
};

// Root mean square of the next `seconds` of sound.
double Rms(FluidSynthDevice& synth, double seconds) {
    // Two floats per frame: 0.3 s is 13230 frames, 26460 floats.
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
    // Constructed after layer_ and prompts_, whose references it holds.
    MidiOut out_{layer_, prompts_};
};

TEST_F(FluidSynthTest, PlaysNotesAndFallsSilentWhenAllChannelsAreOff) {
    FluidSynthDevice& synth = *layer_.synth;
    const double silence = Rms(synth, 0.2);
    EXPECT_LT(silence, 1e-4);

    // Status 0x90 in the low byte, key 60 in the next, velocity 100 in the third.
    out_.MidiOut_ShortMsg(0x90 + 60 * 256 + 100 * 65536);
    const double playing = Rms(synth, 0.3);
    EXPECT_GT(playing, 0.01) << "a note-on is heard";

    out_.AllChannelsOff();
    // Half a second rendered and discarded lets the tail fade before measuring.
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
        // Renders the fade so the next note starts from silence.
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
    // The two sounds must differ by more than a fifth of the piano's total absolute level.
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
