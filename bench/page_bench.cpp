// Times laying out the karaoke page with real font measuring: a song of 20,000 syllables in
// "Chords and lyrics" mode, and loading plus laying out a typical karaoke file of about 60 KB.
#include <QApplication>
#include <QFile>
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <vector>

#include "bench/bench_support.h"
#include "bench/generated_songs.h"
#include "core/common/prompts.h"
#include "core/page/page_layout.h"
#include "core/songstore/midi_file_reader.h"
#include "core/songstore/song.h"
#include "ui/karaoke/qt_text_measure.h"

namespace corvane {
namespace {

using bench::MedianMs;
using bench::SilentPrompts;

// Lyrics of a long song: words of one to three syllables, line breaks, a chord every bar.
void FillLongSong(Song& song, int syllables) {
    static const char* const kWords[][3] = {{"Twin", "kle ", nullptr}, {"lit", "tle ", nullptr}, {"star ", nullptr, nullptr},
                                            {"How ", nullptr, nullptr}, {"won", "der ", nullptr}, {"dia", "mo", "nd "}};
    static const char* const kChords[] = {"43 7B 01 31 00 7F 7F ", "43 7B 01 35 13 7F 7F ", "43 7B 01 36 08 7F 7F ",
                                          "43 7B 01 34 02 7F 7F "};
    int32_t at = SONG_LIST, time = 0;
    int placed = 0;
    for (int w = 0; placed < syllables; ++w) {
        if (w % 4 == 0) at = song.InsertEvent(SONG_LIST, at, time, kSequencerEvent, 0, 0, kChords[(w / 4) % 4], 0);
        for (const char* s : kWords[w % 6]) {
            if (s == nullptr || placed >= syllables) break;
            at = song.InsertEvent(SONG_LIST, at, time, kLyricEvent, 0, 0, s, 0);
            time += 120;
            ++placed;
        }
        if (w % 7 == 6) at = song.InsertEvent(SONG_LIST, at, time, kLyricEvent, 0, 0, "\r", 0);
    }
}

}  // namespace
}  // namespace corvane

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    using namespace corvane;

    Page page;
    QtTextMeasure measure(96);
    measure.SetFonts(page.lyricsFont, page.chordsFont);

    Song song;
    FillLongSong(song, 20000);
    page.displayMode = kModeChordsAndLyrics;
    LayoutLyricsPage(song, page, measure, false);  // the first layout fills the size cache
    const double firstLabels = page.labelsUsed;
    std::printf("20,000 syllables, Chords and lyrics: %d labels, median %.2f ms per layout\n",
                static_cast<int>(firstLabels), MedianMs(21, [&] { LayoutLyricsPage(song, page, measure, false); }));
    QtTextMeasure cold(96);
    std::printf("  the same with empty size caches: %.2f ms\n", MedianMs(5, [&] {
                    cold = QtTextMeasure(96);
                    cold.SetFonts(page.lyricsFont, page.chordsFont);
                    LayoutLyricsPage(song, page, cold, false);
                }));

    // A karaoke file of about 60 KB, loaded as the File loader does, then laid out.
    std::string karaoke = argc > 1 ? argv[1] : "";
    if (karaoke.empty()) {
        karaoke = (std::filesystem::temp_directory_path() / "corvane-page-bench.kar").string();
        const bench::Bytes bytes = bench::KaraokeFile();
        std::ofstream(karaoke, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()), bytes.size());
    }
    SilentPrompts prompts;
    Song loaded;
    Page words;
    QtTextMeasure m(96);
    m.SetFonts(words.lyricsFont, words.chordsFont);
    loaded.hooks.layoutPage = [&] { LayoutLyricsPage(loaded, words, m, false); };
    const double ms = MedianMs(21, [&] {
        loaded.NewSong();
        loaded.MidiFile = karaoke;
        ReadSongFile(loaded, karaoke, prompts);
    });
    std::printf("%s (%lld bytes): load and lay out, median %.2f ms (%d labels)\n", karaoke.c_str(),
                static_cast<long long>(std::filesystem::file_size(karaoke)), ms, static_cast<int>(words.labelsUsed));
    return 0;
}
