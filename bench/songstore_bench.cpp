// Times reading and writing songs: a generated format-1 file of 16 tracks and about a million
// events, and a typical karaoke file of about 60 KB. Prints events per second and peak memory.
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "bench/bench_support.h"
#include "bench/generated_songs.h"
#include "core/common/prompts.h"
#include "core/common/text_encoding.h"
#include "core/songstore/midi_file_reader.h"
#include "core/songstore/midi_file_writer.h"
#include "core/songstore/song.h"

namespace corvane {
namespace {

using bench::Bytes;
using bench::BigFile;
using bench::KaraokeFile;
using bench::SilentPrompts;
using bench::Time;

long ProcStatusKb(const char* field) {
    std::ifstream in("/proc/self/status");
    std::string line;
    while (std::getline(in, line)) {
        if (line.rfind(field, 0) == 0) return std::stol(line.substr(std::strlen(field)));
    }
    return -1;
}

void ResetPeakMemory() { std::ofstream("/proc/self/clear_refs") << "5"; }

int CountEvents(const Song& song) {
    int n = 0;
    for (int32_t i = song[SONG_LIST].next; i != 0; i = song[i].next) ++n;
    return n;
}

void Report(const char* what, const std::vector<double>& ms, int events) {
    const double median = ms[ms.size() / 2];
    std::printf("%-36s best %8.2f ms  median %8.2f ms  %6.2f M events/s (median)\n", what, ms.front(), median,
                events / median / 1000.0);
}

void Measure(const char* name, const Bytes& file, int runs) {
    const std::string path = (std::filesystem::temp_directory_path() / ("corvane-bench-" + std::string(name) + ".mid")).string();
    std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(file.data()), file.size());
    SilentPrompts prompts;

    // Peak memory of one load into a fresh song, above what the process held before it.
    long peakKb = 0, beforeKb = 0;
    int events = 0;
    {
        beforeKb = ProcStatusKb("VmRSS:");
        ResetPeakMemory();
        Song song;
        song.MidiFile = path;
        ReadSongFile(song, path, prompts);
        peakKb = ProcStatusKb("VmHWM:");
        events = CountEvents(song);
    }
    std::printf("%s: %zu bytes, %d events\n", name, file.size(), events);
    std::printf("%-36s %.1f bytes per event (peak %ld KB above %ld KB before)\n", "  peak memory of a load",
                static_cast<double>(peakKb - beforeKb) * 1024.0 / static_cast<double>(events), peakKb - beforeKb, beforeKb);

    Song song;
    Report("  read (with clean-up)", Time(runs, [&] {
               song.NewSong();
               song.MidiFile = path;
               ReadSongFile(song, path, prompts);
           }),
           events);
    Report("  build the file in memory", Time(runs, [&] { BuildSongFile(song); }), events);
    const std::string out = path + ".out";
    Report("  write to disk (build, write, fsync)", Time(runs, [&] {
               song.MidiFile = out;
               WriteSongFile(song, prompts);
           }),
           events);
    std::filesystem::remove(path);
    std::filesystem::remove(out);
}

}  // namespace
}  // namespace corvane

namespace corvane {
namespace {

// Detecting the text encoding of 100 KB of karaoke text (the texts of a far larger file than
// usual), as a load does once the file is read: Windows-1252 German syllables, which go all the
// way through the detector, and the same words as UTF-8.
void MeasureDetection(int runs) {
    const char* const syllables[] = {"Ich ", "fahr ", "zur ", "H\xF6l", "le, ", "s\xFC", "\xDF", "e ", "Tr\xE4u", "me\r",
                                     "und ", "der ", "Mor", "gen ", "kommt ", "nie", "mals\r", "\xFC", "ber ", "Gr\xE4", "ben\n"};
    std::string text1252;
    for (size_t n = 0; text1252.size() < 100 * 1024; ++n) text1252 += syllables[n % std::size(syllables)];
    std::string utf8 = DecodeToUtf8(text1252, "Windows-1252");
    utf8.resize(100 * 1024);
    while (static_cast<unsigned char>(utf8.back()) >= 0x80) utf8.pop_back();
    for (const auto& [what, text] : {std::pair{"detect encoding, 100 KB Windows-1252", &text1252},
                                     std::pair{"detect encoding, 100 KB UTF-8", &utf8}}) {
        std::string found;
        const std::vector<double> ms = Time(runs, [&] { found = DetectTextEncoding(*text); });
        std::printf("%-36s best %8.2f ms  median %8.2f ms  (%s)\n", what, ms.front(), ms[ms.size() / 2], found.c_str());
    }
}

}  // namespace
}  // namespace corvane

int main(int argc, char** argv) {
    // With --write-big FILE, only writes the generated million-event file, for timing other programs on it.
    if (argc == 3 && std::strcmp(argv[1], "--write-big") == 0) {
        const corvane::bench::Bytes file = corvane::BigFile();
        std::ofstream out(argv[2], std::ios::binary);
        out.write(reinterpret_cast<const char*>(file.data()), static_cast<std::streamsize>(file.size()));
        return out ? 0 : 1;
    }
    const int runs = argc > 1 ? std::max(1, std::atoi(argv[1])) : 7;
    corvane::Measure("karaoke", corvane::KaraokeFile(), runs * 10);
    corvane::Measure("format-1, 16 tracks", corvane::BigFile(), runs);
    corvane::MeasureDetection(runs * 10);
    return 0;
}
