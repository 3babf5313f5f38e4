// Times the undo history in the generated song of about a million events: a paste of 8 bars
// undone and redone (the whole rest of the song moves), the memory that step keeps, one tap's
// step, and what reading the song through the writable access costs when no step is open.
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "bench/bench_support.h"
#include "bench/generated_songs.h"
#include "core/editing/undo_clipboard.h"
#include "core/lyrics/display_mode.h"
#include "core/lyrics/tapping.h"
#include "core/songstore/midi_file_reader.h"
#include "core/songstore/song.h"

namespace corvane {
namespace {

// The song is passed non-const, so each song[i] here goes through the writable access; the loop is
// otherwise the same as WalkReading's, so the two timings differ only by the cost of that access.
int64_t WalkWritable(Song& song) {
    int64_t sum = 0;
    for (int32_t i = song[SONG_LIST].next; i != 0; i = song[i].next) sum += song[i].time;
    return sum;
}

// The same walk through the const access, as a baseline. It sums every event's time so that the
// loop's work has a result.
int64_t WalkReading(const Song& song) {
    int64_t sum = 0;
    for (int32_t i = song[SONG_LIST].next; i != 0; i = song[i].next) sum += song[i].time;
    return sum;
}

}  // namespace
}  // namespace corvane

int main(int argc, char** argv) {
    using namespace corvane;  // NOLINT
    const int runs = argc > 1 ? std::max(1, std::atoi(argv[1])) : 9;
    bench::SilentPrompts prompts;
    const bench::Bytes file = bench::BigFile();
    Song song;
    // Parses the generated bytes from memory under the name "big.mid", so no temporary file is
    // written; the bench gives up with 1 if the song cannot be read.
    if (!ReadSongBytes(song, "big.mid", file.data(), file.size(), prompts)) return 1;
    int events = 0;
    for (int32_t i = song[SONG_LIST].next; i != 0; i = song[i].next) ++events;
    std::printf("undo history: %d events\n", events);

    // Copies bars 10 through 17, which is eight bars. false asks for a copy, not a cut, as the
    // command line passes it.
    CopyBars(song, 10, 17, false);
    const auto start = std::chrono::steady_clock::now();
    std::string error;
    // Only the paste at bar 20 is timed; the copy above is outside the clock.
    if (!PasteBars(song, 20, error)) return 1;
    const double pasteMs = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
    std::printf("%-40s %8.2f ms (the edit with its step)\n", "paste of 8 bars", pasteMs);
    std::printf("%-40s %8.2f MB for %zu step(s)\n", "  memory the step keeps",
                static_cast<double>(song.undoHistory().Bytes()) / (1 << 20), song.undoHistory().UndoCount());

    // Each run undoes the paste and then redoes it, so every undo finds the paste in place, and
    // each is timed on its own.
    std::vector<double> undo, redo;
    for (int r = 0; r < runs; ++r) {
        undo.push_back(bench::MedianMs(1, [&] { song.Undo(); }));
        redo.push_back(bench::MedianMs(1, [&] { song.Redo(); }));
    }
    // Sorted, so the middle element is the median and the last one is the worst.
    std::sort(undo.begin(), undo.end());
    std::sort(redo.begin(), redo.end());
    std::printf("%-40s median %8.2f ms  worst %8.2f ms  (target 50 ms)\n", "undo of the paste", undo[undo.size() / 2],
                undo.back());
    std::printf("%-40s median %8.2f ms  worst %8.2f ms  (target 50 ms)\n", "redo of the paste", redo[redo.size() / 2],
                redo.back());

    // Taps at a word a beat through the song's middle, each its own step.
    TapEditor editor;
    // 2000 words followed by a line end give more than enough text for the 1000 taps below.
    for (int w = 0; w < 2000; ++w) editor.text += u"la ";
    editor.text += u"\r\n";
    LyricEntryCounters counters = SetInitialSkipLine(editor.text, 0, false);
    // Taps start at bar 200 and step 480 ticks each, so the last one, n = 999, lands at middle +
    // 479520.
    const int32_t middle = song.BarStartTick(200);
    std::vector<double> taps;
    for (int n = 0; n < 1000; ++n) {
        const int32_t now = middle + n * 480;
        // The insert position is looked up outside the timed call, so only Tap and its undo step
        // are measured.
        const int32_t cursor = song.FindInsertPosition(now, SONG_LIST);
        taps.push_back(bench::MedianMs(1, [&] { Tap(song, editor, counters, kModeWords, song[cursor].next, now, n); }));
    }
    std::sort(taps.begin(), taps.end());
    std::printf("%-40s median %8.4f ms  worst %8.4f ms  (target 1 ms; %zu steps kept)\n", "one tap with its step",
                taps[taps.size() / 2], taps.back(), song.undoHistory().UndoCount());

    // Both walks add into sink, and sink decides part of the printed line, so their results are
    // used and the loops cannot be dropped.
    int64_t sink = 0;
    const double writable = bench::MedianMs(runs, [&] { sink += WalkWritable(song); });
    const double reading = bench::MedianMs(runs, [&] { sink += WalkReading(song); });
    std::printf("%-40s %8.2f ms writable, %8.2f ms read-only (no step open)%s\n", "walk of the whole song", writable,
                reading, sink == 0 ? " " : "");
    return 0;
}
