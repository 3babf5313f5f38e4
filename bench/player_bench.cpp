// Measures the player in real time: how late each message leaves against its due time while
// a dense song plays (about 2,000 events a second, with tempo changes), and how much processor
// time the program takes while a typical karaoke song plays in the karaoke window.
#include <sys/resource.h>

#include <QApplication>
#include <QTimer>
#include <algorithm>
#include <cstdio>
#include <vector>

#include "bench/bench_support.h"
#include "bench/generated_songs.h"
#include "core/common/prompts.h"
#include "core/playback/clock.h"
#include "core/songstore/midi_file_reader.h"
#include "tests/support/recording_midi_device.h"
#include "ui/common/event_loop_clock.h"
#include "ui/karaoke/frm_sequencer.h"
#include "ui/main/app_parts.h"
#include "ui/main/mdi_main.h"

namespace corvane {
namespace {

using bench::SilentPrompts;

// About 2,000 events a second on all channels, the tempo moving between 100 and 140 every two seconds.
void FillDenseSong(Song& song, int seconds) {
    song.header().division = 480;
    int32_t at = SONG_LIST;
    int32_t tick = 0;
    uint32_t seed = 12345;
    for (int second = 0; second < seconds; ++second) {
        // Tempo runs from 100 upward for two seconds, then from 140 downward: second 0 gives 100,
        // second 2 gives 138, and second 4 gives 104; it is written only on even seconds.
        const int tempo = second % 4 < 2 ? 100 + second % 40 : 140 - second % 40;
        if (second % 2 == 0) at = song.InsertEvent(SONG_LIST, at, tick, kTempoEvent, tempo, 0, {}, 0);
        // At 480 ticks per quarter, tempo 100 gives 800 ticks a second.
        const int32_t ticksPerSecond = 480 * tempo / 60;
        for (int i = 0; i < 1000; ++i) {
            seed = seed * 1103515245 + 12345;
            const int channel = static_cast<int>((seed >> 16) % 16);
            const int note = 40 + static_cast<int>((seed >> 8) % 40);
            // 1,000 notes spread evenly over the second, each with its note-off at the same tick,
            // make 2,000 events a second.
            const int32_t t = tick + ticksPerSecond * i / 1000;
            // Each insert is placed at the previous call's result, so the events stay in order.
            at = song.InsertEvent(SONG_LIST, at, t, 0x90 + channel, note, 80, {}, 0);
            at = song.InsertEvent(SONG_LIST, at, t, 0x80 + channel, note, 0, {}, 0);
        }
        tick += ticksPerSecond;
    }
}

void MeasureLateness(int seconds) {
    SilentPrompts prompts;
    RecordingDeviceLayer devices;
    EventLoopClock clock;
    AppParts app(devices, prompts, clock);
    FillDenseSong(app.song, seconds);
    app.midiOut.BuildMidiOutMenu();
    // PlaySong plays the whole song before returning; this yield keeps the Qt event loop running
    // meanwhile.
    app.player.yield = [] { QCoreApplication::processEvents(QEventLoop::AllEvents); };

    std::vector<int64_t> lateness;
    // Reserving room up front keeps vector growth out of the timed sends.
    lateness.reserve(static_cast<size_t>(seconds) * 2100);
    devices.log.reserve(static_cast<size_t>(seconds) * 2100 + 200);
    devices.sent = [&] {
        if (!app.player.IsPlaying() || app.player.PlayCursor() <= 0) return;
        // DueTime is scaled by 1,000 to match the clock's microseconds: a due time of 1,500 sent
        // at 1,500,420 µs is 420 µs late.
        const int64_t due = static_cast<int64_t>(app.player.DueTime()) * 1000;
        lateness.push_back(clock.NowMicroseconds() - due);
    };
    const double cpuBefore = bench::CpuSeconds();
    const int64_t wallBefore = clock.NowMicroseconds();
    app.player.PlaySong();
    const double cpu = bench::CpuSeconds() - cpuBefore;
    const double wall = static_cast<double>(clock.NowMicroseconds() - wallBefore) / 1e6;

    std::sort(lateness.begin(), lateness.end());
    // The quantile index is q times (n - 1): with 2,001 values, p99 reads index 1,980.
    auto at = [&](double q) { return static_cast<double>(lateness[static_cast<size_t>(q * static_cast<double>(lateness.size() - 1))]) / 1000.0; };
    std::printf("dense song: %zu messages in %.1f s; lateness against the due time: p50 %.3f ms, p99 %.3f ms, "
                "max %.3f ms; processor %.1f %% of one core\n",
                lateness.size(), wall, at(0.5), at(0.99), static_cast<double>(lateness.back()) / 1000.0, 100.0 * cpu / wall);
}

void MeasureKaraoke(int seconds) {
    SilentPrompts prompts;
    RecordingDeviceLayer devices;
    EventLoopClock clock;
    AppParts app(devices, prompts, clock);
    mdiMain window(app);
    window.show();
    window.BuildMidiOutMenu();
    const bench::Bytes file = bench::KaraokeFile();
    app.song.NewSong();
    ReadSongBytes(app.song, "karaoke.kar", file.data(), file.size(), prompts);
    window.sequencer()->SelectDisplayMode(kModeChordsAndLyrics);
    QApplication::processEvents();

    // The Play click below returns only once playing stops, so this timer's second click is what
    // ends the run.
    QTimer::singleShot(seconds * 1000, [&] { window.sequencer()->PlayButton()->click(); });
    const double cpuBefore = bench::CpuSeconds();
    const int64_t wallBefore = clock.NowMicroseconds();
    window.sequencer()->PlayButton()->click();
    const double cpu = bench::CpuSeconds() - cpuBefore;
    const double wall = static_cast<double>(clock.NowMicroseconds() - wallBefore) / 1e6;
    std::printf("karaoke song in the karaoke window (%zu bytes, %d labels): %.1f s played, %zu messages, "
                "processor %.1f %% of one core\n",
                file.size(), static_cast<int>(app.page.labelsUsed), wall, devices.log.size(), 100.0 * cpu / wall);
}

}  // namespace
}  // namespace corvane

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    // A non-numeric argument reads as 0 and is raised to 1 second.
    const int seconds = argc > 1 ? std::max(1, std::atoi(argv[1])) : 20;
    corvane::MeasureLateness(seconds);
    corvane::MeasureKaraoke(seconds);
    return 0;
}
