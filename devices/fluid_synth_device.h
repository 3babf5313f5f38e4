#pragma once

#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "core/playback/midi_device.h"

struct _fluid_hashtable_t;
struct _fluid_synth_t;
struct _fluid_audio_driver_t;

namespace corvane {

// The General MIDI soundfont of the system, or empty when there is none.
std::string FindGeneralMidiSoundFont();

// How the synthesizer plays through the system's audio output. The output is released after
// `releaseAfterSeconds` without sound (no voice sounding, no note started) and opened again by
// the next note-on, so that an idle program does not keep rendering silence.
struct LiveAudioOptions {
    std::string driver;                // a FluidSynth audio driver ("pulseaudio", "file", ...); empty: the default
    std::string fileName;              // where the "file" driver writes
    double releaseAfterSeconds = 3.0;  // zero or less: never released
    // Seconds on a steady clock. Empty: the real clock, and a thread of the device releases the
    // output on time; given: nothing runs by itself, the owner calls ReleaseAudioIfIdle.
    std::function<double()> clock;
};

// A General MIDI synthesizer in the program's own process. It plays through the system's
// audio output when opened with sound, or renders into buffers on request without it.
class FluidSynthDevice : public MidiOutDevice {
public:
    ~FluidSynthDevice() override;

    // Opens the synthesizer with `soundFont` (empty: the system's), optionally with live audio.
    // On failure returns null and sets `result` and `problem`.
    static std::unique_ptr<FluidSynthDevice> Open(const std::string& soundFont, bool withAudio, double sampleRate,
                                                  int& result, std::string& problem);
    // Opens the synthesizer with live audio as `audio` describes.
    static std::unique_ptr<FluidSynthDevice> OpenLive(const std::string& soundFont, const LiveAudioOptions& audio,
                                                      double sampleRate, int& result, std::string& problem);

    int ShortMsg(uint32_t message) override;
    int LongMsg(const uint8_t* bytes, size_t count) override;
    // Renders the next `frames` stereo frames, interleaved left, right.
    void Render(float* interleaved, int frames);

    // Whether the audio output is open now (false also when the device has no live audio).
    bool AudioOutputOpen() const;
    // Releases the audio output when nothing has sounded for the release time.
    void ReleaseAudioIfIdle();

private:
    FluidSynthDevice() = default;
    static std::unique_ptr<FluidSynthDevice> Create(const std::string& soundFont, double sampleRate, int& result,
                                                    std::string& problem);
    bool OpenAudioLocked();
    void WatchForSilence();

    _fluid_hashtable_t* settings_ = nullptr;
    _fluid_synth_t* synth_ = nullptr;

    // The live audio output: opened and released under audioMutex_, by the sending thread and the
    // watcher, while the driver renders on a thread of its own.
    bool live_ = false;
    double releaseAfter_ = 0;
    std::function<double()> clock_;
    mutable std::mutex audioMutex_;
    _fluid_audio_driver_t* audio_ = nullptr;
    double soundSince_ = 0;  // the last moment something was known to sound
    bool stopping_ = false;
    std::condition_variable watcherWake_;
    std::thread watcher_;
};

}  // namespace corvane
