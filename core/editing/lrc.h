#pragma once

#include <cstdint>
#include <string>

namespace corvane {

class Song;

// The song's lyrics as an LRC file (UTF-8): a [mm:ss.xx] time for each line, from the time its
// first syllable is sung by the player's tempo rules, or with `words` also a <mm:ss.xx> time
// before each word. The first two "@T" title lines give the [ti:] and [ar:] tags.
std::string LrcOfSong(const Song& song, bool words);

// Milliseconds as LRC writes them: minutes, seconds and hundredths ("01:02.35").
std::string LrcTime(int64_t ms);

}  // namespace corvane
