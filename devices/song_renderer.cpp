#include "devices/song_renderer.h"

#include <unistd.h>

#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <vector>

#include "core/common/file_helpers.h"
#include "core/common/prompts.h"
#include "core/page/page_layout.h"
#include "core/playback/clock.h"
#include "core/playback/midi_out.h"
#include "core/playback/mixer.h"
#include "core/playback/player.h"
#include "core/songstore/song.h"
#include "devices/fluid_synth_device.h"

namespace corvane {

namespace {

// Writes 16-bit stereo samples into a WAV file, sizes filled in at the end.
class WavWriter {
public:
    bool Open(const std::string& path, int sampleRate) {
        file_ = std::fopen(path.c_str(), "wb");
        if (file_ == nullptr) return false;
        sampleRate_ = sampleRate;
        return WriteHeader(0);
    }
    bool Append(const float* interleaved, size_t frames) {
        buffer_.resize(frames * 2);
        for (size_t i = 0; i < frames * 2; ++i) {
            const float s = std::fmax(-1.0f, std::fmin(1.0f, interleaved[i]));
            buffer_[i] = static_cast<int16_t>(std::lrint(s * 32767.0f));
        }
        dataBytes_ += frames * 4;
        return std::fwrite(buffer_.data(), sizeof(int16_t), buffer_.size(), file_) == buffer_.size();
    }
    bool Close() {
        bool ok = std::fseek(file_, 0, SEEK_SET) == 0 && WriteHeader(dataBytes_);
        ok = std::fclose(file_) == 0 && ok;
        file_ = nullptr;
        return ok;
    }
    ~WavWriter() {
        if (file_ != nullptr) std::fclose(file_);
    }

private:
    bool WriteHeader(uint64_t dataBytes) {
        const uint32_t data = static_cast<uint32_t>(std::min<uint64_t>(dataBytes, 0xFFFFFFFFu - 36));
        uint8_t h[44];
        auto put16 = [&h](int at, uint32_t v) {
            h[at] = v & 0xFF;
            h[at + 1] = (v >> 8) & 0xFF;
        };
        auto put32 = [&](int at, uint32_t v) {
            put16(at, v & 0xFFFF);
            put16(at + 2, v >> 16);
        };
        std::memcpy(h, "RIFF", 4);
        put32(4, 36 + data);
        std::memcpy(h + 8, "WAVEfmt ", 8);
        put32(16, 16);
        put16(20, 1);  // PCM
        put16(22, 2);  // stereo
        put32(24, static_cast<uint32_t>(sampleRate_));
        put32(28, static_cast<uint32_t>(sampleRate_) * 4);
        put16(32, 4);
        put16(34, 16);
        std::memcpy(h + 36, "data", 4);
        put32(40, data);
        return std::fwrite(h, 1, sizeof h, file_) == sizeof h;
    }

    std::FILE* file_ = nullptr;
    int sampleRate_ = 44100;
    uint64_t dataBytes_ = 0;
    std::vector<int16_t> buffer_;
};

// Time passes as sound is rendered: sleeping until a moment renders the sound up to it.
class RenderClock : public Clock {
public:
    RenderClock(FluidSynthDevice& synth, WavWriter& wav, int sampleRate, uint64_t maxFrames)
        : synth_(synth), wav_(wav), sampleRate_(sampleRate), maxFrames_(maxFrames) {}
    uint32_t Now() override { return now_; }
    void SleepUntil(uint32_t ms) override {
        if (!Before(now_, ms)) return;
        renderedMs_ += static_cast<uint32_t>(ms - now_);
        now_ = ms;
        RenderTo(static_cast<uint64_t>(renderedMs_) * sampleRate_ / 1000);
    }
    void RenderTo(uint64_t frame) {
        if (frame > maxFrames_) {
            tooLong_ = true;
            frame = maxFrames_;
        }
        while (frames_ < frame && ok_) {
            const int n = static_cast<int>(std::min<uint64_t>(frame - frames_, kChunk));
            synth_.Render(chunk_, n);
            ok_ = wav_.Append(chunk_, static_cast<size_t>(n));
            frames_ += static_cast<uint64_t>(n);
        }
    }
    bool ok() const { return ok_; }
    bool tooLong() const { return tooLong_; }

private:
    static constexpr int kChunk = 1024;
    FluidSynthDevice& synth_;
    WavWriter& wav_;
    int sampleRate_;
    uint64_t maxFrames_;
    bool tooLong_ = false;
    uint32_t now_ = 0;
    uint64_t renderedMs_ = 0;
    uint64_t frames_ = 0;
    float chunk_[kChunk * 2] = {};
    bool ok_ = true;
};

// The synthesizer, lent to the player's port for the length of the rendering.
class LentSynthesizer : public MidiDeviceLayer {
public:
    explicit LentSynthesizer(FluidSynthDevice& synth) : synth_(synth) {}
    int NumDevs() override { return 0; }
    int GetDevCaps(int, std::string& name) override {
        name = "Built-in synthesizer";
        return kMidiOk;
    }
    int Open(int, std::unique_ptr<MidiOutDevice>& device, std::string&) override {
        device = std::make_unique<Borrowed>(synth_);
        return kMidiOk;
    }

private:
    struct Borrowed : MidiOutDevice {
        explicit Borrowed(MidiOutDevice& d) : d(d) {}
        int ShortMsg(uint32_t m) override { return d.ShortMsg(m); }
        int LongMsg(const uint8_t* b, size_t n) override { return d.LongMsg(b, n); }
        MidiOutDevice& d;
    };
    FluidSynthDevice& synth_;
};

class CollectingPrompts : public Prompts {
public:
    void Message(const std::string& text, Icon, const std::string&) override { messages += text; }
    bool OkCancel(const std::string&) override { return true; }
    bool YesNo(const std::string&) override { return true; }
    std::string messages;
};

}  // namespace

bool RenderSongToWav(Song& song, const RenderOptions& options, const std::string& path, std::string& error) {
    int result = kMidiOk;
    std::string problem;
    auto synth = FluidSynthDevice::Open({}, false, options.sampleRate, result, problem);
    if (!synth) {
        error = MidiErrorText(result) + (problem.empty() ? "" : " " + problem);
        return false;
    }

    // The sound goes to a file beside the target first, so a failed rendering leaves nothing half-written.
    const std::string temp = path + ".part";
    WavWriter wav;
    if (!wav.Open(temp, options.sampleRate)) {
        error = "Could not create " + temp + ": " + std::strerror(errno);
        std::remove(temp.c_str());
        return false;
    }
    RenderClock clock(*synth, wav, options.sampleRate, static_cast<uint64_t>(options.maxSeconds * options.sampleRate));
    LentSynthesizer devices(*synth);
    CollectingPrompts prompts;
    MidiOut out(devices, prompts);
    out.BuildMidiOutMenu();
    Mixer mixer;
    Page page;
    PatchNames patches;
    Player player(song, page, out, mixer, clock, patches);
    player.stepEachMillisecond = false;
    player.SetHalfSpeed(options.halfSpeed);
    player.hooks.startBar = [&options] { return options.startBar; };
    player.FillScreen();
    player.PlaySong();
    clock.SleepUntil(clock.Now() + static_cast<uint32_t>(options.tailSeconds * 1000));

    if (clock.tooLong()) {
        wav.Close();
        std::remove(temp.c_str());
        const long seconds = std::lround(options.maxSeconds);
        const std::string limit = seconds >= 3600 && seconds % 3600 == 0 ? std::to_string(seconds / 3600) + " hours"
                                                                          : std::to_string(seconds) + " seconds";
        error = "The song lasts longer than " + limit + ", more than a WAV file can hold.";
        return false;
    }
    const bool written = clock.ok() && wav.Close();
    if (!written) {
        error = "Could not write " + path + ": " + std::strerror(errno);
        std::remove(temp.c_str());
        return false;
    }
    if (std::rename(temp.c_str(), path.c_str()) != 0) {
        error = "Could not replace " + path + ": " + std::strerror(errno);
        std::remove(temp.c_str());
        return false;
    }
    return true;
}

}  // namespace corvane
