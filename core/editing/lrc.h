#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "core/common/progress.h"
#include "core/playback/timed_tapping.h"

namespace corvane {

class Song;

// The song's lyrics as an LRC file (UTF-8): a [mm:ss.xx] time for each line, from the time its
// first syllable is sung by the player's tempo rules, or with `words` also a <mm:ss.xx> time
// before each word. The first two "@T" title lines give the [ti:] and [ar:] tags.
std::string LrcOfSong(const Song& song, bool words);

// Milliseconds as LRC writes them: minutes, seconds and hundredths ("01:02.35").
std::string LrcTime(int64_t ms);

// An LRC file read for its timing: the editor text (lines ending CR LF) and the times of the
// presses of the tap key that put it into a song, one per line, or with `words` one per syllable.
// Word times (<mm:ss.xx>) time the syllables of their word; the syllables of a word or line
// without a time of its own share out the time up to the next one. [offset:] is applied.
struct LrcTiming {
    std::u16string editorText;
    std::vector<int64_t> pressesMs;
};
LrcTiming ReadLrcTiming(std::string_view bytes, bool words);

// Whether the song's texts (track names, lyrics and other text events) are plain ASCII, which
// shows nothing of their encoding.
bool SongTextIsAscii(const Song& song);

// When the song's texts are plain ASCII and `text` has a character the song's encoding cannot
// hold, the song's encoding becomes `encoding` (UTF-8 unless told; true when it did).
bool AdoptEncodingFor(Song& song, std::u16string_view text, std::string_view encoding = "UTF-8");

// Puts the LRC's text into the song at its times, as presses of the tap key at those times
// would while the song plays (Words mode with `words`, else Lines mode); times past what the
// player's clock reaches lie past the song's end, as TapAtTimes says.
TapRun ImportLrc(Song& song, const LrcTiming& timing, bool words, const Progress& progress = {});

// Tells that the song ends before the LRC does: the lines (syllables) after the first `pressed`
// presses were not put in.
std::string LrcPastEndMessage(const LrcTiming& timing, size_t pressed, bool words);

}  // namespace corvane
