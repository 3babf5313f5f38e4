#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "core/common/progress.h"
#include "core/lyrics/tapping.h"

namespace corvane {

class Song;

// What a run of presses did: a summary rather than one outcome per press, which for a
// million-line LRC would take more memory than the song.
struct TapRun {
    size_t pressed = 0;   // presses made while the song played
    size_t inserted = 0;  // presses that put something into the song
    std::vector<TapOutcome> refused;  // presses whose syllable the song's text cannot hold
};

// Presses of the tap key given by their times, as a singer's taps recorded elsewhere (or an
// audio aligner's syllable times) would come: the song is played from its beginning in
// simulated time, silently, with `editorText` (lines ending CR LF) in the lyrics editor and
// the caret before `caret` characters; the tap key is pressed at each time (milliseconds
// from the start, ascending) and playing stops after the last press. Presses after the end
// of the song do nothing, as they would while nothing plays, and so do times the player's clock
// cannot reach (2^31 ms, some 24 days, and later: it counts in 32 bits and wraps round). The
// presses make one undo step, "recording", as one playback tapped by hand does. Returns what
// the presses did. `progress` hears the share of the presses made now and then; answering false
// stops at once.
TapRun TapAtTimes(Song& song, const std::u16string& editorText, int32_t caret, int displayMode,
                                   const std::vector<uint32_t>& pressesMs, const Progress& progress = {});

}  // namespace corvane
