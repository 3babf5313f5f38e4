#include "devices/song_renderer.h"

#include <cmath>
#include <cstring>
#include <vector>

#include "core/common/collecting_prompts.h"
#include "core/common/safe_file.h"
#include "core/playback/clock.h"
#include "core/playback/midi_out.h"
#include "core/playback/player.h"
#include "core/songstore/song.h"
#include "devices/fluid_synth_device.h"

namespace corvane {

namespace {

// Writes 16-bit stereo samples into a WAV file that replaces the target only when it is
// complete; the sizes in the header are filled in at the end.
class WavWriter {
public:
    bool Open(const std::string& path, int sampleRate) {
        sampleRate_ = sampleRate;
        return file_.Begin(path) && WriteHeader(0, false);
    }
    bool Append(const float* interleaved, size_t frames) {
        for (size_t i = 0; i < frames * 2; ++i) {
            const float s = std::fmax(-1.0f, std::fmin(1.0f, interleaved[i]));
            const auto sample = static_cast<uint16_t>(static_cast<int16_t>(std::lrint(s * 32767.0f)));
            buffer_.push_back(static_cast<uint8_t>(sample & 0xFF));
            buffer_.push_back(static_cast<uint8_t>(sample >> 8));
        }
        dataBytes_ += frames * 4;
        return buffer_.size() < kFlushBytes || Flush();
    }
    // Completes the file and puts it in place of the target.
    bool Finish() { return Flush() && WriteHeader(dataBytes_, true) && file_.Commit(); }
    void Abandon() { file_.Abandon(); }
    std::string ErrorText() const { return file_.ErrorText(); }

private:
    static constexpr size_t kFlushBytes = 1 << 16;

    bool Flush() {
        const bool ok = file_.Write(buffer_.data(), buffer_.size());
        buffer_.clear();
        return ok;
    }
    // The header goes first, then again over the first one when the sizes are known.
    bool WriteHeader(uint64_t dataBytes, bool rewrite) {
        const uint32_t data = static_cast<uint32_t>(std::min<uint64_t>(dataBytes, 0xFFFFFFFFu - 36));
        uint8_t h[44];
        auto put16 = [&h](int at, uint32_t v) {
            h[at] = static_cast<uint8_t>(v & 0xFF);
            h[at + 1] = static_cast<uint8_t>((v >> 8) & 0xFF);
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
        return rewrite ? file_.WriteAt(0, h, sizeof h) : file_.Write(h, sizeof h);
    }

    SafeFileWriter file_;
    int sampleRate_ = 44100;
    uint64_t dataBytes_ = 0;
    std::vector<uint8_t> buffer_;
};

// Time passes as sound is rendered: sleeping until a moment renders the sound up to it.
class RenderClock : public Clock {
public:
    RenderClock(FluidSynthDevice& synth, WavWriter& wav, int sampleRate, uint64_t maxFrames, const Progress& progress)
        : synth_(synth), wav_(wav), sampleRate_(sampleRate), maxFrames_(maxFrames), progress_(progress) {}
    // The length the progress is measured against.
    void Expect(uint64_t frames) { expectedFrames_ = std::max<uint64_t>(frames, 1); }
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
        while (frames_ < frame && ok_ && !cancelled_) {
            const int n = static_cast<int>(std::min<uint64_t>(frame - frames_, kChunk));
            synth_.Render(chunk_, n);
            ok_ = wav_.Append(chunk_, static_cast<size_t>(n));
            frames_ += static_cast<uint64_t>(n);
            // Told about every half per cent of the expected length.
            if (progress_ && frames_ >= nextReport_) {
                nextReport_ = frames_ + expectedFrames_ / 200 + 1;
                cancelled_ = !progress_(std::min(1.0, static_cast<double>(frames_) / static_cast<double>(expectedFrames_)));
            }
        }
    }
    bool ok() const { return ok_; }
    bool cancelled() const { return cancelled_; }
    bool tooLong() const { return tooLong_; }

private:
    static constexpr int kChunk = 1024;
    FluidSynthDevice& synth_;
    WavWriter& wav_;
    int sampleRate_;
    uint64_t maxFrames_;
    const Progress& progress_;
    uint64_t expectedFrames_ = 1;
    uint64_t nextReport_ = 0;
    bool cancelled_ = false;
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
        explicit Borrowed(MidiOutDevice& synth) : d(synth) {}
        int ShortMsg(uint32_t m) override { return d.ShortMsg(m); }
        int LongMsg(const uint8_t* b, size_t n) override { return d.LongMsg(b, n); }
        MidiOutDevice& d;
    };
    FluidSynthDevice& synth_;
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

    WavWriter wav;
    RenderClock clock(*synth, wav, options.sampleRate, static_cast<uint64_t>(options.maxSeconds * options.sampleRate),
                      options.progress);
    LentSynthesizer devices(*synth);
    CollectingPrompts prompts(true);
    MidiOut out(devices, prompts);
    out.BuildMidiOutMenu();
    Player player(song, out, clock);
    player.stepEachMillisecond = false;
    player.SetHalfSpeed(options.halfSpeed);
    player.SetKeyShift(options.keyShift);
    player.SetTempoPercent(options.tempoPercent);
    player.SetStartBar(options.startBar);
    const double expectedSeconds = player.PlayingSeconds(options.startBar) + options.tailSeconds;
    clock.Expect(static_cast<uint64_t>(expectedSeconds * options.sampleRate));
    // A cancel stops the player at its next look at the windows.
    player.yield = [&] {
        if (clock.cancelled()) player.StopPlaying();
    };

    auto tooLong = [&] {
        const long seconds = std::lround(options.maxSeconds);
        const std::string limit = seconds >= 3600 && seconds % 3600 == 0 ? std::to_string(seconds / 3600) + " hours"
                                                                          : std::to_string(seconds) + " seconds";
        error = "The song lasts longer than " + limit + ", more than a WAV file can hold.";
        return false;
    };
    // The song's length is known before a byte is written: one that cannot fit is refused at once.
    if (expectedSeconds > options.maxSeconds) return tooLong();
    // So is a start past the song's last event, which would render nothing but silence.
    const Song& reading = song;
    int32_t lastTime = -1;
    for (int32_t i = reading[SONG_LIST].next; i != 0; i = reading[i].next) lastTime = reading[i].time;
    if (lastTime >= 0 && player.StartTick(options.startBar) > lastTime) {
        const size_t first = options.startBar.find_first_not_of(" \t");
        const size_t last = options.startBar.find_last_not_of(" \t");
        error = "The song ends before bar " + options.startBar.substr(first, last - first + 1) +
                "; there is nothing to render from there.";
        return false;
    }

    // The sound goes to a file beside the target first, so a failed rendering leaves nothing half-written.
    if (!wav.Open(path, options.sampleRate)) {
        error = wav.ErrorText();
        return false;
    }
    player.PlaySong();
    clock.SleepUntil(clock.Now() + static_cast<uint32_t>(options.tailSeconds * 1000));

    if (clock.cancelled()) {
        wav.Abandon();
        error = kRenderCancelled;
        return false;
    }
    if (clock.tooLong()) {
        wav.Abandon();
        return tooLong();
    }
    if (!clock.ok() || !wav.Finish()) {
        error = wav.ErrorText();
        wav.Abandon();
        return false;
    }
    return true;
}

}  // namespace corvane
