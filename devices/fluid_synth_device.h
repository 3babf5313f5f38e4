#pragma once

#include <memory>
#include <string>
#include <vector>

#include "core/playback/midi_device.h"

struct _fluid_hashtable_t;
struct _fluid_synth_t;
struct _fluid_audio_driver_t;

namespace corvane {

// The General MIDI soundfont of the system, or empty when there is none.
std::string FindGeneralMidiSoundFont();

// A General MIDI synthesizer in the program's own process. It plays through the system's
// audio output when opened with sound, or renders into buffers on request without it.
class FluidSynthDevice : public MidiOutDevice {
public:
    ~FluidSynthDevice() override;

    // Opens the synthesizer with `soundFont` (empty: the system's), optionally with live audio.
    // On failure returns null and sets `result` and `problem`.
    static std::unique_ptr<FluidSynthDevice> Open(const std::string& soundFont, bool withAudio, double sampleRate,
                                                  int& result, std::string& problem);

    int ShortMsg(uint32_t message) override;
    int LongMsg(const uint8_t* bytes, size_t count) override;
    // Renders the next `frames` stereo frames, interleaved left, right.
    void Render(float* interleaved, int frames);

private:
    FluidSynthDevice() = default;

    _fluid_hashtable_t* settings_ = nullptr;
    _fluid_synth_t* synth_ = nullptr;
    _fluid_audio_driver_t* audio_ = nullptr;
};

}  // namespace corvane
