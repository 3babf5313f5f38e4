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

#include "shell/prompts.h"
#include "songstore/midi_file_reader.h"
#include "songstore/midi_file_writer.h"
#include "songstore/song.h"

namespace corvane {
namespace {

using Bytes = std::vector<uint8_t>;

class SilentPrompts : public Prompts {
public:
    void Message(const std::string& text, Icon) override { std::fprintf(stderr, "message: %s\n", text.c_str()); }
    bool OkCancel(const std::string&) override { return true; }
    bool YesNo(const std::string&) override { return true; }
};

void Vlq(Bytes& out, uint32_t v) {
    uint8_t g[5];
    int n = 0;
    do {
        g[n++] = v & 0x7F;
        v >>= 7;
    } while (v);
    while (n > 1) out.push_back(g[--n] | 0x80);
    out.push_back(g[0]);
}

void Meta(Bytes& out, uint32_t delta, uint8_t type, const std::string& data) {
    Vlq(out, delta);
    out.push_back(0xFF);
    out.push_back(type);
    Vlq(out, static_cast<uint32_t>(data.size()));
    out.insert(out.end(), data.begin(), data.end());
}

void Chunk(Bytes& file, const char* id, const Bytes& data) {
    file.insert(file.end(), id, id + 4);
    for (int i = 3; i >= 0; --i) file.push_back(static_cast<uint8_t>(data.size() >> (8 * i)));
    file.insert(file.end(), data.begin(), data.end());
}

Bytes Header(int tracks, int division) {
    Bytes file;
    Chunk(file, "MThd", {0, 1, 0, static_cast<uint8_t>(tracks), static_cast<uint8_t>(division >> 8),
                         static_cast<uint8_t>(division)});
    return file;
}

// A track of `notes` notes on one channel, with a controller now and then, plus lyrics and
// tempo changes on the first track.
Bytes GeneratedTrack(int track, int notes, uint32_t seed, bool lyrics) {
    Bytes t;
    Meta(t, 0, 0x03, "Track " + std::to_string(track));
    const uint8_t channel = static_cast<uint8_t>(track % 16);
    for (int i = 0; i < notes; ++i) {
        seed = seed * 1103515245 + 12345;
        const uint8_t note = 36 + (seed >> 16) % 48;
        const uint32_t gap = (seed >> 8) % 24;
        if (lyrics && i % 4 == 0) Meta(t, gap, 0x05, i % 32 == 0 ? "\\la " : "la ");
        if (lyrics && i % 500 == 0) Meta(t, 0, 0x51, std::string("\x07\xA1\x20", 3));
        if (i % 50 == 0) {
            Vlq(t, lyrics && i % 4 == 0 ? 0 : gap);
            t.insert(t.end(), {static_cast<uint8_t>(0xB0 | channel), 7, static_cast<uint8_t>(i % 128)});
            Vlq(t, 0);
        } else {
            Vlq(t, lyrics && i % 4 == 0 ? 0 : gap);
        }
        t.insert(t.end(), {static_cast<uint8_t>(0x90 | channel), note, 90});
        Vlq(t, 12 + (seed >> 4) % 12);
        t.insert(t.end(), {static_cast<uint8_t>(0x80 | channel), note, 0});
    }
    Meta(t, 0, 0x2F, "");
    return t;
}

Bytes BigFile() {
    Bytes file = Header(16, 480);
    for (int track = 1; track <= 16; ++track) {
        Chunk(file, "MTrk", GeneratedTrack(track, 31000, 77u * track, track == 1));
    }
    return file;
}

// About 60 KB: a lyrics track with some 2,000 syllables and eight instrument tracks.
Bytes KaraokeFile() {
    Bytes file = Header(10, 120);
    Bytes tempo;
    Meta(tempo, 0, 0x58, std::string("\x04\x02\x18\x08", 4));
    Meta(tempo, 0, 0x51, std::string("\x07\xA1\x20", 3));
    Meta(tempo, 0, 0x2F, "");
    Chunk(file, "MTrk", tempo);
    Bytes words;
    Meta(words, 0, 0x03, "Words");
    const char* syllables[] = {"Twin", "kle ", "twin", "kle ", "lit", "tle ", "star\r"};
    for (int i = 0; i < 2000; ++i) Meta(words, 60, 0x05, syllables[i % 7]);
    Meta(words, 0, 0x2F, "");
    Chunk(file, "MTrk", words);
    for (int track = 3; track <= 10; ++track) Chunk(file, "MTrk", GeneratedTrack(track, 800, 13u * track, false));
    return file;
}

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

template <typename F>
std::vector<double> Time(int runs, F f) {
    std::vector<double> ms;
    for (int r = 0; r < runs; ++r) {
        const auto start = std::chrono::steady_clock::now();
        f();
        ms.push_back(std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count());
    }
    std::sort(ms.begin(), ms.end());
    return ms;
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
                (peakKb - beforeKb) * 1024.0 / events, peakKb - beforeKb, beforeKb);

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

int main(int argc, char** argv) {
    const int runs = argc > 1 ? std::max(1, std::atoi(argv[1])) : 7;
    corvane::Measure("karaoke", corvane::KaraokeFile(), runs * 10);
    corvane::Measure("format-1, 16 tracks", corvane::BigFile(), runs);
    return 0;
}
