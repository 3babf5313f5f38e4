// Measures the singer's view: how long one full frame takes to paint at 1920x1080 (every line
// change included), and how much processor time the view adds while a karaoke song plays.
// usage: corvane-singer-bench [SECONDS] [KARAOKE_FILE]
#include <sys/resource.h>

#include <QApplication>
#include <QElapsedTimer>
#include <QImage>
#include <QPainter>
#include <QTimer>
#include <algorithm>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <vector>

#include "bench/bench_support.h"
#include "bench/generated_songs.h"
#include "core/songstore/midi_file_reader.h"
#include "tests/support/recording_midi_device.h"
#include "ui/common/event_loop_clock.h"
#include "ui/karaoke/frm_sequencer.h"
#include "ui/karaoke/singer_view.h"
#include "ui/main/app_parts.h"
#include "ui/main/mdi_main.h"

namespace corvane {
namespace {

using bench::SilentPrompts;

bench::Bytes SongFile(const char* path) {
    if (path == nullptr) return bench::KaraokeFile();
    std::ifstream in(path, std::ios::binary);
    return bench::Bytes(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

void Load(AppParts& app, const bench::Bytes& file, SilentPrompts& prompts) {
    app.song.NewSong();
    ReadSongBytes(app.song, "karaoke.kar", file.data(), file.size(), prompts);
}

// Every frame of the first minutes of the song at 60 frames a second, painted whole into a
// 1920x1080 picture, as the first frame after opening the view or a resize is.
void MeasureFrames(const bench::Bytes& file, int mode) {
    SilentPrompts prompts;
    RecordingDeviceLayer devices;
    EventLoopClock clock;
    AppParts app(devices, prompts, clock);
    Load(app, file, prompts);
    mdiMain window(app);
    window.show();
    window.sequencer()->SelectDisplayMode(mode);
    QElapsedTimer opening;
    opening.start();
    window.mnuViewSinger_Click();
    SingerView& view = *window.singerView();
    view.showNormal();
    view.resize(1920, 1080);
    QApplication::processEvents();
    const double opened = static_cast<double>(opening.nsecsElapsed()) / 1e6;
    QImage frame(1920, 1080, QImage::Format_RGB32);
    const SingerLines& lines = view.Lines();
    if (lines.Lines().empty()) {
        std::printf("singer's view: the song has no lyrics\n");
        return;
    }
    const int64_t end = std::min<int64_t>(lines.Lines().back().EndMs(), 180000);
    // A frame as the view paints it while playing: the whole picture, then the drawing of one
    // line picture ahead for the frames to come.
    std::vector<double> paint, prepare, total;
    double first = 0;
    for (int64_t ms = 0; ms < end; ms += 1000 / 60) {
        QElapsedTimer t;
        t.start();
        QPainter painter(&frame);
        view.PaintAt(painter, frame.rect(), ms);
        painter.end();
        const double painted = static_cast<double>(t.nsecsElapsed()) / 1e6;
        t.restart();
        const bool drew = view.PrepareAhead(ms);
        const double prepared = static_cast<double>(t.nsecsElapsed()) / 1e6;
        if (ms == 0) {
            first = painted;  // the rows begin to be drawn
            continue;
        }
        paint.push_back(painted);
        if (drew) prepare.push_back(prepared);
        total.push_back(painted + prepared);
    }
    for (std::vector<double>* v : {&paint, &prepare, &total}) std::sort(v->begin(), v->end());
    auto at = [](const std::vector<double>& v, double q) { return v[static_cast<size_t>(q * static_cast<double>(v.size() - 1))]; };
    std::printf("singer's view at 1920x1080 (%s, %zu lines), %zu frames: painting median %.3f ms, p99 %.3f ms, max %.3f ms; "
                "drawing one line ahead median %.3f ms, max %.3f ms; both in one frame at most %.3f ms; "
                "the first frame %.3f ms (opening the view %.1f ms)\n",
                mode == kModeChordsAndLyrics ? "chords and lyrics" : "words", lines.Lines().size(), paint.size(), at(paint, 0.5),
                at(paint, 0.99), paint.back(), at(prepare, 0.5), prepare.back(), total.back(), first, opened);
}

// The song played in real time in the karaoke window for `seconds`, with and without the view.
double PlayingCpu(const bench::Bytes& file, int seconds, bool withView) {
    SilentPrompts prompts;
    RecordingDeviceLayer devices;
    EventLoopClock clock;
    AppParts app(devices, prompts, clock);
    mdiMain window(app);
    window.show();
    window.BuildMidiOutMenu();
    Load(app, file, prompts);
    window.sequencer()->SelectDisplayMode(kModeWords);
    if (withView) {
        window.mnuViewSinger_Click();
        window.singerView()->showNormal();
        window.singerView()->resize(1920, 1080);
    }
    QApplication::processEvents();
    QTimer::singleShot(seconds * 1000, [&] { window.sequencer()->PlayButton()->click(); });
    const double cpuBefore = bench::CpuSeconds();
    const int64_t wallBefore = clock.NowMicroseconds();
    window.sequencer()->PlayButton()->click();
    const double cpu = bench::CpuSeconds() - cpuBefore;
    const double wall = static_cast<double>(clock.NowMicroseconds() - wallBefore) / 1e6;
    return 100.0 * cpu / wall;
}

}  // namespace
}  // namespace corvane

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    const int seconds = argc > 1 ? std::max(1, std::atoi(argv[1])) : 20;
    const corvane::bench::Bytes file = corvane::SongFile(argc > 2 ? argv[2] : nullptr);
    corvane::MeasureFrames(file, corvane::kModeWords);
    corvane::MeasureFrames(file, corvane::kModeChordsAndLyrics);
    const double without = corvane::PlayingCpu(file, seconds, false);
    const double with = corvane::PlayingCpu(file, seconds, true);
    std::printf("playing %d s (%s): processor %.2f %% of one core without the singer's view, %.2f %% with it: "
                "the view adds %.2f %%\n",
                seconds, qPrintable(QGuiApplication::platformName()), without, with, with - without);
    return 0;
}
