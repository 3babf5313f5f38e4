// Times the autosave copy and the start's look at the recovery folder, for a karaoke song of
// about 60 KB and for a song of a million events: writing the copy (built, written and flushed),
// scanning the folder before the question (the origin file and the copy's outline only), and
// reading the copy once the user has said Yes.
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "bench/bench_support.h"
#include "bench/generated_songs.h"
#include "core/config/recovery.h"
#include "core/songstore/midi_file_reader.h"
#include "core/songstore/song.h"

namespace corvane {
namespace {

void TimeSong(const char* name, const bench::Bytes& file, const std::string& folder, int runs) {
    bench::SilentPrompts prompts;
    Song song;
    if (!ReadSongBytes(song, name, file.data(), file.size(), prompts)) std::exit(1);
    song.MidiFile = std::string("/music/") + name;
    song.MarkUnsaved();
    std::string error;
    RecoveryLocks locks;
    const double write = bench::MedianMs(runs, [&] {
        uint64_t written = 0;  // a fresh fingerprint, so that every run writes
        if (!WriteRecoveryCopy(locks, folder, song, written, error)) std::exit(1);
    });
    const double scan = bench::MedianMs(runs, [&] {
        if (ScanRecoveryFolder(locks, folder).size() != 1) std::exit(1);
    });
    const RecoveryEntry entry = ScanRecoveryFolder(locks, folder).at(0);
    const double read = bench::MedianMs(runs, [&] {
        Song recovered;
        if (!ReadRecoveryCopy(recovered, entry, error)) std::exit(1);
    });
    std::printf("%-28s %8zu bytes  write copy median %8.2f ms  scan median %8.2f ms  read after Yes median %8.2f ms\n",
                name, file.size(), write, scan, read);
    RemoveRecoveryCopy(locks, folder, song.MidiFile);
}

}  // namespace
}  // namespace corvane

int main(int argc, char** argv) {
    const int runs = argc > 1 ? std::atoi(argv[1]) : 7;
    const std::string folder =
        (std::filesystem::temp_directory_path() / ("corvane-recovery-bench-" + std::to_string(::getpid()))).string();
    corvane::TimeSong("karaoke song", corvane::bench::KaraokeFile(), folder, runs);
    corvane::TimeSong("1M events", corvane::bench::BigFile(), folder, runs);
    std::filesystem::remove_all(folder);
    return 0;
}
