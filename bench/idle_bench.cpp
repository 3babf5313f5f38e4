// Measures the built-in synthesizer with live audio while nothing plays: the processor time the
// program takes once the audio output is released (against an output held open, as it was
// before), and how long the first note after a release takes to be heard, recorded from the
// sound server's monitor of its default output (against a note sent while the output is open).
// Without an audio output it says that it was skipped.
#include <sys/resource.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "bench/bench_support.h"
#include "devices/fluid_synth_device.h"
#include "devices/quiet_standard_error.h"
#include "devices/system_midi_devices.h"

namespace corvane {
namespace {

using Clock = std::chrono::steady_clock;

double Seconds(Clock::time_point t) { return std::chrono::duration<double>(t.time_since_epoch()).count(); }

void Sleep(double seconds) { std::this_thread::sleep_for(std::chrono::duration<double>(seconds)); }

double Median(std::vector<double> values) {
    std::sort(values.begin(), values.end());
    return values.empty() ? 0 : values[values.size() / 2];
}

constexpr uint32_t kNoteOn = 0x90 + 60 * 256 + 100 * 65536;
constexpr uint32_t kNoteOff = 0x80 + 60 * 256;
constexpr uint32_t kSoundOff = 0xB0 + 120 * 256;

// The median share of one core the process takes per second, over `seconds` seconds.
double IdleCpuPercent(int seconds) {
    std::vector<double> perSecond;
    for (int s = 0; s < seconds; ++s) {
        const double cpu = bench::CpuSeconds();
        const auto wall = Clock::now();
        Sleep(1.0);
        perSecond.push_back(100.0 * (bench::CpuSeconds() - cpu) / std::chrono::duration<double>(Clock::now() - wall).count());
    }
    return Median(perSecond);
}

// A short note, then silence: the state the program is in after a song or a note was played.
void PlayANote(MidiOutDevice& device) {
    device.ShortMsg(kNoteOn);
    Sleep(0.2);
    device.ShortMsg(kNoteOff);
}

bool WaitForRelease(FluidSynthDevice& synth, double seconds) {
    const auto until = Clock::now() + std::chrono::duration<double>(seconds);
    while (synth.AudioOutputOpen() && Clock::now() < until) Sleep(0.01);
    return !synth.AudioOutputOpen();
}

// The sound server's monitor of its default output, read by parec: stereo 16-bit samples, each
// with an estimate of the moment it was played (the moment it was read less what came after it).
class MonitorRecording {
public:
    static constexpr double kRate = 44100;
    bool Start() {
        pipe_ = ::popen("exec parec -d @DEFAULT_MONITOR@ --raw --format=s16le --rate=44100 --channels=2 "
                        "--latency-msec=5 2>/dev/null",
                        "r");
        if (pipe_ == nullptr) return false;
        reader_ = std::thread([this] { Read(); });
        for (int wait = 0; wait < 50; ++wait) {
            Sleep(0.1);
            std::lock_guard<std::mutex> lock(mutex_);
            if (time_.size() > 44100) return true;  // a second recorded: the stream runs steadily
        }
        return false;
    }
    ~MonitorRecording() {
        stop_ = true;
        if (pipe_ != nullptr) ::pclose(pipe_);  // ends parec, and with it the reader
        if (reader_.joinable()) reader_.join();
    }
    // The first moment after `from` when the sound exceeds `threshold`, or a negative number.
    double Onset(double from, double threshold) {
        std::lock_guard<std::mutex> lock(mutex_);
        for (size_t i = 0; i < level_.size(); ++i) {
            if (time_[i] >= from && level_[i] > threshold) return time_[i];
        }
        return -1;
    }
    // The loudest sample between two moments.
    double Peak(double from, double to) {
        std::lock_guard<std::mutex> lock(mutex_);
        double peak = 0;
        for (size_t i = 0; i < level_.size(); ++i) {
            if (time_[i] >= from && time_[i] < to) peak = std::max(peak, level_[i]);
        }
        return peak;
    }

private:
    void Read() {
        const int fd = ::fileno(pipe_);
        std::vector<int16_t> buffer(512);
        while (!stop_) {
            const ssize_t got = ::read(fd, buffer.data(), buffer.size() * sizeof(int16_t));
            if (got <= 0) break;
            const double now = Seconds(Clock::now());
            const size_t frames = static_cast<size_t>(got) / 4;
            std::lock_guard<std::mutex> lock(mutex_);
            for (size_t f = 0; f < frames; ++f) {
                const double l = std::abs(buffer[2 * f]) / 32768.0, r = std::abs(buffer[2 * f + 1]) / 32768.0;
                level_.push_back(std::max(l, r));
                time_.push_back(now - static_cast<double>(frames - f) / kRate);
            }
        }
    }
    FILE* pipe_ = nullptr;
    std::thread reader_;
    std::atomic<bool> stop_{false};
    std::mutex mutex_;
    std::vector<double> level_, time_;
};

struct NoteTiming {
    double sendMs = 0;   // how long the note-on call took
    double heardMs = -1; // from the note-on to its first sound in the recording
};

NoteTiming TimeANote(MidiOutDevice& device, MonitorRecording& recording) {
    const double before = Seconds(Clock::now());
    device.ShortMsg(kNoteOn);
    NoteTiming timing;
    timing.sendMs = (Seconds(Clock::now()) - before) * 1000;
    Sleep(0.5);
    const double onset = recording.Onset(before - 0.01, 0.003);
    if (onset > 0) timing.heardMs = (onset - before) * 1000;
    device.ShortMsg(kNoteOff);
    device.ShortMsg(kSoundOff);
    return timing;
}

void MeasureReopening(FluidSynthDevice& synth, int trials) {
    MonitorRecording recording;
    if (!recording.Start()) {
        std::printf("re-open latency: skipped (no recording from the sound server's monitor with parec)\n");
        return;
    }
    std::vector<double> openSend, openHeard, reopenSend, reopenHeard;
    double clickPeak = 0;
    for (int t = 0; t < trials; ++t) {
        Sleep(2.0);  // the last note's reverberation dies away; the output is still open
        if (!synth.AudioOutputOpen()) synth.ShortMsg(kSoundOff);
        const NoteTiming open = TimeANote(synth, recording);
        if (!WaitForRelease(synth, 30)) {
            std::printf("re-open latency: the output was not released\n");
            return;
        }
        const double released = Seconds(Clock::now());
        Sleep(0.5);
        const NoteTiming reopened = TimeANote(synth, recording);
        if (open.heardMs < 0 || reopened.heardMs < 0) continue;
        openSend.push_back(open.sendMs);
        openHeard.push_back(open.heardMs);
        reopenSend.push_back(reopened.sendMs);
        reopenHeard.push_back(reopened.heardMs);
        // Anything heard around the release and before the note would be a click.
        const double noteAt = released + 0.5;
        clickPeak = std::max(clickPeak, recording.Peak(released - 0.5, noteAt + reopened.heardMs / 1000 - 0.002));
    }
    if (reopenHeard.empty()) {
        std::printf("re-open latency: skipped (the notes were not heard on the default output's monitor)\n");
        return;
    }
    std::printf("first note, output open: sent in %.2f ms, heard after %.1f ms (median of %zu)\n", Median(openSend),
                Median(openHeard), openHeard.size());
    std::printf("first note after a release: sent in %.2f ms (re-opening the output), heard after %.1f ms; "
                "%+.1f ms against the output open; loudest sample before it %.5f of full scale\n",
                Median(reopenSend), Median(reopenHeard), Median(reopenHeard) - Median(openHeard), clickPeak);
}

int Run(int seconds) {
    // The synthesizer as the desktop program opens it.
    SystemMidiDevices devices;
    std::unique_ptr<MidiOutDevice> opened;
    std::string problem;
    if (devices.Open(kBuiltInSynthesizer, opened, problem) != kMidiOk) {
        std::printf("idle synthesizer: skipped (%s)\n", problem.empty() ? "no audio output" : problem.c_str());
        return 0;
    }
    auto* synth = dynamic_cast<FluidSynthDevice*>(opened.get());
    if (synth == nullptr) return 1;

    {
        int result = kMidiOk;
        LiveAudioOptions held;
        held.releaseAfterSeconds = 0;
        std::unique_ptr<FluidSynthDevice> open;
        {
            QuietStandardError quiet;
            open = FluidSynthDevice::OpenLive({}, held, 44100.0, result, problem);
        }
        if (open) {
            PlayANote(*open);
            Sleep(3.0);
            std::printf("idle synthesizer, audio output held open: %.2f %% of one core (median of %d s)\n",
                        IdleCpuPercent(seconds), seconds);
        }
    }

    PlayANote(*synth);
    if (!WaitForRelease(*synth, 30)) {
        std::printf("idle synthesizer: the audio output was not released\n");
        return 1;
    }
    std::printf("idle synthesizer, audio output released: %.2f %% of one core (median of %d s)\n",
                IdleCpuPercent(seconds), seconds);

    MeasureReopening(*synth, 5);
    return 0;
}

}  // namespace
}  // namespace corvane

int main(int argc, char** argv) {
    const int seconds = argc > 1 ? std::max(1, std::atoi(argv[1])) : 20;
    return corvane::Run(seconds);
}
