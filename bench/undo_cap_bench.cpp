// The memory the undo history lets an edit take: a song of 4.25 million records transposed three
// times (each step would keep about 340 MB, more than the 256 MB bound) and then a small edit.
// Prints the memory of the song alone, the highest the process reaches during each edit, what it
// settles at after it, and the steps kept, against the bound plus 10 %.
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>

#include "core/editing/transpose.h"
#include "core/songstore/song.h"

namespace corvane {
namespace {

// A field of /proc/self/status in MB ("VmRSS", "VmHWM").
double StatusMb(const std::string& field) {
    std::ifstream in("/proc/self/status");
    std::string line;
    while (std::getline(in, line)) {
        if (line.rfind(field + ":", 0) == 0) return std::strtod(line.c_str() + field.size() + 1, nullptr) / 1024.0;
    }
    return 0;
}

// Starts the high-water mark afresh at the memory held now.
void ResetPeak() { std::ofstream("/proc/self/clear_refs") << "5"; }

}  // namespace
}  // namespace corvane

int main(int argc, char** argv) {
    using namespace corvane;  // NOLINT
    const int32_t records = argc > 1 ? std::atoi(argv[1]) : 4'250'000;
    Song song;
    int32_t at = SONG_LIST;
    for (int32_t n = 0; n < records / 2; ++n) {
        const int32_t on = at = song.InsertEvent(SONG_LIST, at, n * 120, 0x90 + n % 9, 40 + n % 40, 100, {}, 0);
        at = song.InsertEvent(SONG_LIST, at, n * 120 + 60, 0x80 + n % 9, 40 + n % 40, 0, {}, on);
    }
    const double songMb = StatusMb("VmRSS");
    const double capMb = static_cast<double>(song.undoHistory().Limit()) / (1 << 20);
    std::printf("undo bound: %d records, the song holds %.0f MB, the bound is %.0f MB\n", records, songMb, capMb);

    auto edit = [&](const char* name, auto change) {
        ResetPeak();
        const auto start = std::chrono::steady_clock::now();
        change();
        const double ms = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
        const double peak = StatusMb("VmHWM"), settled = StatusMb("VmRSS");
        std::printf("%-22s %7.0f ms  peak %6.0f MB (song + %4.0f, limit song + %.0f)  settles at %6.0f MB  "
                    "%zu step(s) kept, %5.1f MB  %s\n",
                    name, ms, peak, peak - songMb, capMb * 1.1, settled, song.undoHistory().UndoCount(),
                    static_cast<double>(song.undoHistory().Bytes()) / (1 << 20),
                    song.undoUnavailable.empty() ? song.undoCaption.c_str()
                                                 : ("Undo unavailable: " + song.undoUnavailable).c_str());
    };
    for (const char* name : {"transpose 1", "transpose 2", "transpose 3"}) {
        edit(name, [&] { TransposeSong(song, 1, DefaultTransposeChannels()); });
    }
    edit("one note moved", [&] {
        EditStep step(song, "edit");
        song[song[SONG_LIST].next].data1 = 70;
    });
    return 0;
}
