#include "devices/fluid_synth_device.h"

#include <fluidsynth.h>

#include <filesystem>
#include <mutex>

namespace corvane {

namespace {

// FluidSynth reports its problems through a log; they are kept to tell the user why an open
// failed instead of being printed to the terminal.
std::mutex logMutex;
std::string lastLogError;

void KeepLog(int level, const char* message, void*) {
    if (level > FLUID_WARN || message == nullptr) return;
    std::lock_guard<std::mutex> lock(logMutex);
    lastLogError = message;
}

void QuietLogs() {
    static std::once_flag once;
    std::call_once(once, [] {
        for (int level : {FLUID_PANIC, FLUID_ERR, FLUID_WARN, FLUID_INFO, FLUID_DBG}) {
            fluid_set_log_function(level, KeepLog, nullptr);
        }
    });
}

std::string TakeLogError() {
    std::lock_guard<std::mutex> lock(logMutex);
    std::string message;
    message.swap(lastLogError);
    return message;
}

const char* const kSoundFonts[] = {
    "/usr/share/sounds/sf2/default-GM.sf2", "/usr/share/sounds/sf3/default-GM.sf3",
    "/usr/share/sounds/sf2/FluidR3_GM.sf2", "/usr/share/sounds/sf3/FluidR3_GM.sf3",
    "/usr/share/sounds/sf2/TimGM6mb.sf2",   "/usr/share/soundfonts/default.sf2",
    "/usr/share/soundfonts/FluidR3_GM.sf2", "/usr/share/sounds/sf2/GeneralUser_GS.sf2",
};

}  // namespace

std::string FindGeneralMidiSoundFont() {
    for (const char* path : kSoundFonts) {
        std::error_code ec;
        if (std::filesystem::is_regular_file(path, ec)) return path;
    }
    return {};
}

FluidSynthDevice::~FluidSynthDevice() {
    if (audio_ != nullptr) delete_fluid_audio_driver(audio_);
    if (synth_ != nullptr) delete_fluid_synth(synth_);
    if (settings_ != nullptr) delete_fluid_settings(settings_);
}

std::unique_ptr<FluidSynthDevice> FluidSynthDevice::Open(const std::string& soundFont, bool withAudio,
                                                         double sampleRate, int& result, std::string& problem) {
    QuietLogs();
    TakeLogError();
    const std::string path = soundFont.empty() ? FindGeneralMidiSoundFont() : soundFont;
    if (path.empty()) {
        result = kMidiNoDriver;
        problem = "No General MIDI soundfont was found (looked for /usr/share/sounds/sf2/default-GM.sf2 and "
                  "other usual places); the package fluid-soundfont-gm provides one.";
        return nullptr;
    }

    std::unique_ptr<FluidSynthDevice> device(new FluidSynthDevice);
    device->settings_ = new_fluid_settings();
    if (device->settings_ == nullptr) {
        result = kMidiOutOfMemory;
        return nullptr;
    }
    fluid_settings_setnum(device->settings_, "synth.sample-rate", sampleRate);
    fluid_settings_setnum(device->settings_, "synth.gain", 0.5);
    device->synth_ = new_fluid_synth(device->settings_);
    if (device->synth_ == nullptr) {
        result = kMidiOutOfMemory;
        return nullptr;
    }
    if (fluid_synth_sfload(device->synth_, path.c_str(), 1) == FLUID_FAILED) {
        result = kMidiNoDriver;
        problem = "The soundfont " + path + " could not be loaded.";
        return nullptr;
    }
    if (withAudio) {
        device->audio_ = new_fluid_audio_driver(device->settings_, device->synth_);
        if (device->audio_ == nullptr) {
            result = kMidiNotReady;
            const std::string why = TakeLogError();
            problem = "The built-in synthesizer found no audio output" + (why.empty() ? "." : ": " + why);
            return nullptr;
        }
    }
    result = kMidiOk;
    return device;
}

int FluidSynthDevice::ShortMsg(uint32_t message) {
    const int status = message & 0xFF;
    const int channel = status & 0x0F;
    const int data1 = (message >> 8) & 0x7F;
    const int data2 = (message >> 16) & 0x7F;
    // FluidSynth refuses some well-formed messages (a note-off of a silent note); that is no device error.
    switch (status & 0xF0) {
        case 0x80: fluid_synth_noteoff(synth_, channel, data1); break;
        case 0x90:
            if (data2 == 0) {
                fluid_synth_noteoff(synth_, channel, data1);
            } else {
                fluid_synth_noteon(synth_, channel, data1, data2);
            }
            break;
        case 0xA0: fluid_synth_key_pressure(synth_, channel, data1, data2); break;
        case 0xB0: fluid_synth_cc(synth_, channel, data1, data2); break;
        case 0xC0: fluid_synth_program_change(synth_, channel, data1); break;
        case 0xD0: fluid_synth_channel_pressure(synth_, channel, data1); break;
        case 0xE0: fluid_synth_pitch_bend(synth_, channel, data1 + data2 * 128); break;
        default: break;
    }
    return kMidiOk;
}

int FluidSynthDevice::LongMsg(const uint8_t* bytes, size_t count) {
    // FluidSynth takes the message without its F0 and F7.
    size_t first = 0, end = count;
    if (end > first && bytes[first] == 0xF0) ++first;
    if (end > first && bytes[end - 1] == 0xF7) --end;
    fluid_synth_sysex(synth_, reinterpret_cast<const char*>(bytes + first), static_cast<int>(end - first), nullptr,
                      nullptr, nullptr, 0);
    return kMidiOk;
}

void FluidSynthDevice::Render(float* interleaved, int frames) {
    fluid_synth_write_float(synth_, frames, interleaved, 0, 2, interleaved, 1, 2);
}

}  // namespace corvane
