/*
 * Puts a General MIDI synthesizer behind the device interface using FluidSynth. Create finds and
 * loads a soundfont into fresh settings and a synth. OpenLive adds an audio driver and, with the
 * real clock, a watcher thread that closes the driver after a stretch of silence. ShortMsg reopens
 * the driver on a note-on. The driver, the sound timestamp and the stop flag are shared between
 * the caller and the watcher under audioMutex_. Render pulls samples directly for a device opened
 * without audio.
 */
#include "devices/fluid_synth_device.h"

#include <fluidsynth.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <mutex>

namespace corvane {

namespace {

// FluidSynth reports its problems through a log; they are kept to tell the user why an open
// failed instead of being printed to the terminal.
std::mutex logMutex;
// Holds only the latest warning or error; each new one replaces the last.
std::string lastLogError;

void KeepLog(int level, const char* message, void*) {
    // FluidSynth levels rise from panic to debug, so this keeps warnings and worse and drops info
    // and debug.
    if (level > FLUID_WARN || message == nullptr) return;
    std::lock_guard<std::mutex> lock(logMutex);
    lastLogError = message;
}

void QuietLogs() {
    static std::once_flag once;
    // Every level is routed here, even those KeepLog drops, so that none reaches the default
    // printer.
    std::call_once(once, [] {
        for (int level : {FLUID_PANIC, FLUID_ERR, FLUID_WARN, FLUID_INFO, FLUID_DBG}) {
            fluid_set_log_function(level, KeepLog, nullptr);
        }
    });
}

std::string TakeLogError() {
    std::lock_guard<std::mutex> lock(logMutex);
    std::string message;
    // Swapping empties the kept message, so each message is reported at most once.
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
        // The error_code overload makes a missing or unreadable directory count as "not found"
        // instead of throwing.
        if (std::filesystem::is_regular_file(path, ec)) return path;
    }
    return {};
}

FluidSynthDevice::~FluidSynthDevice() {
    if (watcher_.joinable()) {
        {
            // stopping_ is set under the lock the watcher waits with, so its predicate cannot miss
            // the wake-up.
            std::lock_guard<std::mutex> lock(audioMutex_);
            stopping_ = true;
        }
        watcherWake_.notify_all();
        // The thread is joined before the driver and synth are deleted, since it reads both; the
        // driver goes before the synth it renders from.
        watcher_.join();
    }
    if (audio_ != nullptr) delete_fluid_audio_driver(audio_);
    if (synth_ != nullptr) delete_fluid_synth(synth_);
    if (settings_ != nullptr) delete_fluid_settings(settings_);
}

std::unique_ptr<FluidSynthDevice> FluidSynthDevice::Create(const std::string& soundFont, double sampleRate,
                                                           int& result, std::string& problem) {
    QuietLogs();
    // Discards messages left by earlier opens, so any reported reason belongs to this one.
    TakeLogError();
    const std::string path = soundFont.empty() ? FindGeneralMidiSoundFont() : soundFont;
    if (path.empty()) {
        result = kMidiNoDriver;
        problem = "No General MIDI soundfont was found (looked for /usr/share/sounds/sf2/default-GM.sf2 and "
                  "other usual places); the package fluid-soundfont-gm provides one.";
        return nullptr;
    }

    // On each early return the unique_ptr destroys whatever parts were already made.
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
    result = kMidiOk;
    return device;
}

std::unique_ptr<FluidSynthDevice> FluidSynthDevice::Open(const std::string& soundFont, bool withAudio,
                                                         double sampleRate, int& result, std::string& problem) {
    if (withAudio) return OpenLive(soundFont, LiveAudioOptions{}, sampleRate, result, problem);
    return Create(soundFont, sampleRate, result, problem);
}

std::unique_ptr<FluidSynthDevice> FluidSynthDevice::OpenLive(const std::string& soundFont,
                                                             const LiveAudioOptions& audio, double sampleRate,
                                                             int& result, std::string& problem) {
    // The audio settings are set after the synth exists but before the driver is made, which reads
    // them when it is created.
    std::unique_ptr<FluidSynthDevice> device = Create(soundFont, sampleRate, result, problem);
    if (!device) return nullptr;
    if (!audio.driver.empty()) fluid_settings_setstr(device->settings_, "audio.driver", audio.driver.c_str());
    if (!audio.fileName.empty()) fluid_settings_setstr(device->settings_, "audio.file.name", audio.fileName.c_str());
    device->live_ = true;
    device->releaseAfter_ = audio.releaseAfterSeconds;
    device->clock_ = audio.clock;
    if (!device->clock_) {
        device->clock_ = [] {
            return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
        };
    }
    {
        // The output is opened at once, so that a missing one is reported when the device is chosen.
        std::lock_guard<std::mutex> lock(device->audioMutex_);
        if (!device->OpenAudioLocked()) {
            result = kMidiNotReady;
            const std::string why = TakeLogError();
            problem = "The built-in synthesizer found no audio output" + (why.empty() ? "." : ": " + why);
            return nullptr;
        }
    }
    // With an injected clock no watcher is started, so release happens only through direct calls
    // to ReleaseAudioIfIdle.
    if (!audio.clock && device->releaseAfter_ > 0) {
        device->watcher_ = std::thread([d = device.get()] { d->WatchForSilence(); });
    }
    result = kMidiOk;
    return device;
}

// The caller must hold audioMutex_. Each call restarts the silence count, even when the driver is
// already open.
bool FluidSynthDevice::OpenAudioLocked() {
    soundSince_ = clock_();
    if (audio_ == nullptr) {
        audio_ = new_fluid_audio_driver(settings_, synth_);
        // Wakes a watcher sleeping on a released output so it starts timing again.
        watcherWake_.notify_all();
    }
    return audio_ != nullptr;
}

bool FluidSynthDevice::AudioOutputOpen() const {
    std::lock_guard<std::mutex> lock(audioMutex_);
    return audio_ != nullptr;
}

void FluidSynthDevice::ReleaseAudioIfIdle() {
    std::lock_guard<std::mutex> lock(audioMutex_);
    if (audio_ == nullptr || releaseAfter_ <= 0) return;
    const double now = clock_();
    // Voices still sounding (held, sustained or fading out) count as sound.
    if (fluid_synth_get_active_voice_count(synth_) > 0) {
        soundSince_ = now;
        return;
    }
    // With releaseAfter_ 2 and sound last at 10.0, a check at 11.5 keeps the output and one at
    // 12.0 closes it.
    if (now - soundSince_ < releaseAfter_) return;
    // Nothing sounds, so the output has been silent for the release time (the reverberation has
    // died away too): closing it now makes no click, and the synthesizer keeps its state.
    delete_fluid_audio_driver(audio_);
    audio_ = nullptr;
}

void FluidSynthDevice::WatchForSilence() {
    // Looks a few times per release time while the output is open, and sleeps while it is released.
    const auto interval = std::chrono::duration<double>(std::clamp(releaseAfter_ / 4, 0.01, 0.5));
    std::unique_lock<std::mutex> lock(audioMutex_);
    while (!stopping_) {
        if (audio_ == nullptr) {
            // A bare wait can wake spuriously; the loop then rechecks both conditions.
            watcherWake_.wait(lock);
            continue;
        }
        if (watcherWake_.wait_for(lock, interval, [this] { return stopping_; })) break;
        // ReleaseAudioIfIdle takes the same mutex itself, so it must be released first.
        lock.unlock();
        ReleaseAudioIfIdle();
        lock.lock();
    }
}

int FluidSynthDevice::ShortMsg(uint32_t message) {
    // For 0x7F3C90: status 0x90 (note-on, channel 0), data1 60, data2 127.
    const int status = message & 0xFF;
    const int channel = status & 0x0F;
    const int data1 = (message >> 8) & 0x7F;
    const int data2 = (message >> 16) & 0x7F;
    // FluidSynth refuses some well-formed messages (a note-off of a silent note); that is no device error.
    switch (status & 0xF0) {
        case 0x80: fluid_synth_noteoff(synth_, channel, data1); break;
        case 0x90:
            // A note-on with velocity 0 is treated as a note-off.
            if (data2 == 0) {
                fluid_synth_noteoff(synth_, channel, data1);
            } else if (live_) {
                // A released output opens again before the note starts, and the note counts as sound.
                std::lock_guard<std::mutex> lock(audioMutex_);
                const bool heard = OpenAudioLocked();
                fluid_synth_noteon(synth_, channel, data1, data2);
                // The note is still handed to the synth, so its state stays current even when no
                // output could open.
                if (!heard) return kMidiNotReady;
            } else {
                fluid_synth_noteon(synth_, channel, data1, data2);
            }
            break;
        case 0xA0: fluid_synth_key_pressure(synth_, channel, data1, data2); break;
        case 0xB0: fluid_synth_cc(synth_, channel, data1, data2); break;
        case 0xC0: fluid_synth_program_change(synth_, channel, data1); break;
        case 0xD0: fluid_synth_channel_pressure(synth_, channel, data1); break;
        // The two 7-bit bytes make a 14-bit value; 0x00 then 0x40 gives 8192, the centre.
        case 0xE0: fluid_synth_pitch_bend(synth_, channel, data1 + data2 * 128); break;
        default: break;
    }
    return kMidiOk;
}

int FluidSynthDevice::LongMsg(const uint8_t* bytes, size_t count) {
    // FluidSynth takes the message without its F0 and F7.
    size_t first = 0, end = count;
    if (end > first && bytes[first] == 0xF0) ++first;
    // Both ends are optional: F0 7E 7F 09 01 F7 passes four bytes, and an empty message passes
    // zero.
    if (end > first && bytes[end - 1] == 0xF7) --end;
    fluid_synth_sysex(synth_, reinterpret_cast<const char*>(bytes + first), static_cast<int>(end - first), nullptr,
                      nullptr, nullptr, 0);
    return kMidiOk;
}

void FluidSynthDevice::Render(float* interleaved, int frames) {
    // The left and right channels share one buffer at offsets 0 and 1 with a stride of 2, filling
    // frames stereo pairs of interleaved samples.
    fluid_synth_write_float(synth_, frames, interleaved, 0, 2, interleaved, 1, 2);
}

}  // namespace corvane
