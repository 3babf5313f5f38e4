// Times one press of the tap key while a song of 20,000 syllables plays in the karaoke window:
// the syllable taken from the editor and inserted into the song, the editor's tap cursor moved,
// and the page repainted. A frame is 16 ms; a press must fit in one.
#include <QApplication>
#include <QKeyEvent>
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <string>
#include <vector>

#include "bench/bench_support.h"
#include "core/songstore/song.h"
#include "tests/support/fake_clock.h"
#include "tests/support/recording_midi_device.h"
#include "ui/karaoke/frm_sequencer.h"
#include "ui/main/app_parts.h"
#include "ui/main/mdi_main.h"

namespace corvane {
namespace {

using bench::SilentPrompts;

constexpr int kSyllables = 20000;

// A song of kSyllables syllables (a word of two every beat, a line break every eight words),
// with a note under each, and the same text in the editor for tapping it again.
QString FillSong(Song& song) {
    song.header().division = 480;
    QString editor;
    int32_t at = SONG_LIST;
    for (int s = 0; s < kSyllables; ++s) {
        const int32_t t = s * 240;
        at = song.InsertEvent(SONG_LIST, at, t, 0x90, 60 + s % 12, 90, {}, 0);
        const bool first = s % 2 == 0;
        at = song.InsertEvent(SONG_LIST, at, t, kLyricEvent, 0, 0, first ? "sing" : "ing ", 0);
        at = song.InsertEvent(SONG_LIST, at, t + 200, 0x80, 60 + s % 12, 0, {}, 0);
        if (!first && s % 16 == 15) at = song.InsertEvent(SONG_LIST, at, t + 200, kLyricEvent, 0, 0, "\r", 0);
        editor += first ? "sing-" : "ing ";
        if (!first && s % 16 == 15) editor += "\n";
    }
    return editor;
}

}  // namespace
}  // namespace corvane

int main(int argc, char** argv) {
    using namespace corvane;  // NOLINT
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication application(argc, argv);
    SilentPrompts prompts;
    RecordingDeviceLayer devices;
    test::FakeClock clock;
    AppParts app(devices, prompts, clock);
    mdiMain window(app);
    window.resize(1200, 900);
    window.show();
    window.BuildMidiOutMenu();
    app.song.NewSong();
    const QString text = FillSong(app.song);
    app.song.MidiFile = "generated.kar";
    frmSequencer* seq = window.sequencer();
    seq->SelectDisplayMode(kModeWords);
    seq->Editor()->setPlainText(text);
    QTextCursor caret = seq->Editor()->textCursor();
    caret.setPosition(0);
    seq->Editor()->setTextCursor(caret);
    QApplication::processEvents();

    // A press for every syllable, through the whole song; each timed from the key to the
    // repainted page.
    std::vector<double> ms;
    std::vector<std::pair<double, size_t>> slowest;
    uint32_t nextPress = 100;
    const uint32_t songMs = kSyllables * 250;
    clock.onSleep = [&](uint32_t now) {
        if (now < nextPress || !app.player.IsPlaying()) return;
        nextPress = now + 250;
        const auto start = std::chrono::steady_clock::now();
        QKeyEvent press(QEvent::KeyPress, Qt::Key_Control, Qt::ControlModifier);
        QApplication::sendEvent(QApplication::focusWidget() ? QApplication::focusWidget() : &window, &press);
        seq->PageWidget()->repaint();
        ms.push_back(std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count());
        slowest.push_back({ms.back(), ms.size()});
        if (now > songMs - 500) seq->PlayButton()->click();
    };
    const auto start = std::chrono::steady_clock::now();
    seq->PlayButton()->click();
    const double total = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    if (ms.empty()) {
        std::printf("tap: no press was made\n");
        return 1;
    }
    std::sort(ms.begin(), ms.end());
    std::sort(slowest.rbegin(), slowest.rend());
    for (size_t i = 0; i < 5 && i < slowest.size(); ++i) std::printf("  slow press #%zu: %.2f ms\n", slowest[i].second, slowest[i].first);
    auto at = [&](double q) { return ms[static_cast<size_t>(q * static_cast<double>(ms.size() - 1))]; };
    std::printf("tap during a %d-syllable song: %zu presses in %.1f s; per press p50 %.2f ms, p99 %.2f ms, max %.2f ms "
                "(a frame is 16 ms)\n",
                kSyllables, ms.size(), total, at(0.5), at(0.99), ms.back());
    return 0;
}
