/*
 * Builds the singer's view from the song's lyric events and answers what it shows at a moment. The
 * constructor walks the event list in order, skips tempo events and "@" headers, and times each
 * syllable through the TempoMap. A carriage-return event closes a line, and SplitLongLine breaks
 * any line that is too long. A second pass then sets each syllable's wipe end from the next
 * syllable's start, or, for a line's last syllable, the next line's start capped by its
 * lineEndLimit. CurrentLine, CountdownDots and WipeAt binary-search the result, so they rely on
 * lines and syllables lying in time order.
 */
#include "core/playback/singer_lines.h"

#include <algorithm>
#include <limits>

#include "core/common/text_encoding.h"
#include "core/lyrics/chords.h"
#include "core/songstore/song.h"

namespace corvane {

namespace {

constexpr int64_t kNever = std::numeric_limits<int64_t>::max();

// Characters of a UTF-8 text (its bytes that start one).
size_t Characters(const std::string& text) {
    // Counts every byte that is not a UTF-8 continuation byte (10xxxxxx), so "né" counts 2
    // although it takes 3 bytes.
    return static_cast<size_t>(std::count_if(text.begin(), text.end(), [](char c) { return (static_cast<unsigned char>(c) & 0xC0) != 0x80; }));
}

// Syllable k starts a word when it is the first, begins with a space, or follows one ending in a
// space or hyphen: in "Hel", "lo", " world" only "Hel" and " world" do.
bool StartsWord(const std::vector<SingerSyllable>& syllables, size_t k) {
    if (k == 0) return true;
    const std::string& before = syllables[k - 1].text;
    const std::string& text = syllables[k].text;
    return (!text.empty() && text.front() == ' ') || (!before.empty() && (before.back() == ' ' || before.back() == '-'));
}

// A syllable as it is met, with the latest its wipe may end when it closes its line.
struct Pending {
    SingerSyllable syllable;
    // Stays kNever until a line-end limit is set.
    int64_t lineEndLimit = kNever;
};

struct PendingLine {
    std::vector<Pending> syllables;
    // Kept when the tempo at the line's first syllable is not positive.
    int64_t dotMs = 500;
};

size_t CharactersOf(const std::vector<Pending>& syllables) {
    size_t total = 0;
    for (const Pending& p : syllables) total += Characters(p.syllable.text);
    return total;
}

// Breaks a line that is too long into two about equally long, before the word nearest its
// middle (before a syllable when it is one word), and those again while they are too long.
void SplitLongLine(PendingLine line, std::vector<PendingLine>& parts) {
    const size_t total = CharactersOf(line.syllables);
    // A single syllable is never split, however long.
    if (total <= SingerLines::kLongestLine || line.syllables.size() < 2) {
        parts.push_back(std::move(line));
        return;
    }
    std::vector<SingerSyllable> texts;
    for (const Pending& p : line.syllables) texts.push_back(p.syllable);
    // Twice the distance from the middle, |2·offset − total|, with no halving and no unsigned
    // underflow. With total 50, offset 24 gives 2 and offset 27 gives 4.
    auto distance = [total](size_t offset) { return offset * 2 > total ? offset * 2 - total : total - offset * 2; };
    size_t wordBreak = 0, syllableBreak = 0, offset = 0;
    for (size_t k = 0; k < texts.size(); ++k) {
        if (k > 0) {
            // A break offset of 0 means none found yet. On a tie the earlier break stays.
            if (syllableBreak == 0 || distance(offset) < distance(syllableBreak)) syllableBreak = offset;
            if (StartsWord(texts, k) && (wordBreak == 0 || distance(offset) < distance(wordBreak))) wordBreak = offset;
        }
        offset += Characters(texts[k].text);
    }
    // A word break wins, and a syllable break is used only when no later syllable starts a word.
    const size_t at = wordBreak > 0 ? wordBreak : syllableBreak;
    // The syllable that begins at that many characters.
    size_t k = 0;
    // The break lies on a syllable boundary, so chars reaches `at` exactly. With "ab", "cd", "ef"
    // and at = 4, k ends at 2, the first syllable of the tail.
    for (size_t chars = 0; chars < at; ++k) chars += Characters(texts[k].text);
    // Both halves keep the line's dotMs. The head is split before the tail, so the parts stay in
    // song order.
    PendingLine head{{line.syllables.begin(), line.syllables.begin() + static_cast<std::ptrdiff_t>(k)}, line.dotMs};
    line.syllables.erase(line.syllables.begin(), line.syllables.begin() + static_cast<std::ptrdiff_t>(k));
    SplitLongLine(std::move(head), parts);
    SplitLongLine(std::move(line), parts);
}

void TrimLine(SingerLine& line) {
    std::string& first = line.syllables.front().text;
    // Strips the leading spaces of the first syllable and the trailing spaces of the last; a first
    // syllable made only of spaces becomes empty.
    first.erase(0, first.find_first_not_of(' ') == std::string::npos ? first.size() : first.find_first_not_of(' '));
    std::string& last = line.syllables.back().text;
    while (!last.empty() && last.back() == ' ') last.pop_back();
}

}  // namespace

std::string SingerLine::Text() const {
    std::string text;
    for (const SingerSyllable& s : syllables) text += s.text;
    return text;
}

SingerLines::SingerLines(const Song& song, bool withChords) {
    // Kept so that MsAtTick uses the same tempo rules as the syllable times.
    tempo_ = TempoMap(song);
    const int32_t twoBeats = 2 * song.TicksPerBeat();

    std::vector<PendingLine> pending;
    PendingLine line;
    // Resetting after the move leaves `line` empty, with the default dotMs, for the next line.
    auto closeLine = [&] {
        if (line.syllables.empty()) return;
        SplitLongLine(std::move(line), pending);
        line = PendingLine{};
    };
    // Follows the list's `next` links from the head to index 0.
    for (int32_t i = song[SONG_LIST].next; i != 0; i = song[i].next) {
        const MidiEvent& e = song[i];
        if (e.status == kTempoEvent) continue;
        // The syllables the page shows: the lyric code's texts but "@" headers; one holding a
        // carriage return breaks the line.
        if (e.status != song.lyricEventType || e.text.empty() || e.text[0] == '@') continue;
        const int64_t ms = tempo_.MsAt(e.time);
        // The break also caps the previous syllable's wipe at the break's time, when that comes
        // after the syllable starts.
        if (e.text.str().find('\r') != std::string::npos) {
            if (!line.syllables.empty()) {
                Pending& last = line.syllables.back();
                if (ms > last.syllable.startMs) last.lineEndLimit = std::min(last.lineEndLimit, ms);
            }
            closeLine();
            continue;
        }
        Pending p;
        p.syllable.text = DecodeToUtf8(e.text, song.textEncoding);
        p.syllable.startMs = ms;
        if (withChords && e.partner > 0 && e.partner <= song.HighestIndex() && IsChordEvent(song[e.partner])) {
            p.syllable.chord = DecodeToUtf8(ChordSymbol(song[e.partner].text), song.textEncoding);
        }
        // The last syllable of a line is held at most two beats: a gap after it is no singing.
        p.lineEndLimit = tempo_.MsAt(static_cast<int32_t>(std::min<int64_t>(int64_t{e.time} + twoBeats, std::numeric_limits<int32_t>::max())));
        // One dot is one beat at the tempo of the line's first syllable, doubled at most twice. At
        // 180 bpm 333 ms becomes 666; at 400 bpm 150 becomes 300, then 600.
        if (line.syllables.empty() && tempo_.TempoAt(e.time) > 0) {
            line.dotMs = 60000 / tempo_.TempoAt(e.time);
            for (int doubled = 0; doubled < 2 && line.dotMs < kShortestDotMs; ++doubled) line.dotMs *= 2;
        }
        line.syllables.push_back(std::move(p));
    }
    closeLine();

    // A second pass, because a line's last syllable needs the next line's start.
    for (size_t l = 0; l < pending.size(); ++l) {
        std::vector<Pending>& syllables = pending[l].syllables;
        SingerLine out;
        out.dotMs = pending[l].dotMs;
        for (size_t k = 0; k < syllables.size(); ++k) {
            SingerSyllable s = std::move(syllables[k].syllable);
            int64_t next = kNever;
            if (k + 1 < syllables.size()) {
                next = syllables[k + 1].syllable.startMs;
            } else {
                // The last line of the song ends only by its limit. For a syllable with limit
                // 11000 and the next line at 15000, the end is 11000.
                if (l + 1 < pending.size()) next = pending[l + 1].syllables.front().syllable.startMs;
                next = std::min(next, syllables[k].lineEndLimit);
            }
            // The max keeps endMs at or after startMs when the next syllable starts no later.
            s.endMs = std::max(s.startMs, next);
            out.syllables.push_back(std::move(s));
        }
        TrimLine(out);
        // Trimming changes no times. A countdown comes on the first line, or after a gap of 4000
        // ms or more from the previous line's end.
        out.countdown = lines_.empty() || out.StartMs() - lines_.back().EndMs() >= kCountdownGapMs;
        lines_.push_back(std::move(out));
    }
}

int64_t SingerLines::MsAtTick(int32_t tick) const { return tempo_.MsAt(tick); }

int SingerLines::CurrentLine(int64_t ms) const {
    // Finds the first line whose wipe ends after ms.
    const auto current = std::partition_point(lines_.begin(), lines_.end(), [ms](const SingerLine& l) { return l.EndMs() <= ms; });
    return current == lines_.end() ? -1 : static_cast<int>(current - lines_.begin());
}

int SingerLines::CountdownDots(int64_t ms) const {
    const int current = CurrentLine(ms);
    if (current < 0) return 0;
    const SingerLine& line = lines_[static_cast<size_t>(current)];
    const int64_t left = line.StartMs() - ms;
    // Nothing is shown once the line's start has come.
    if (!line.countdown || left <= 0 || line.dotMs <= 0) return 0;
    // Rounds up: 1200 ms left with 500 ms dots gives 3. Beyond kCountdownDots no dots are shown.
    const int64_t dots = (left + line.dotMs - 1) / line.dotMs;
    return dots <= kCountdownDots ? static_cast<int>(dots) : 0;
}

SingerWipe SingerLines::WipeAt(int line, int64_t ms) const {
    if (line < 0 || line >= static_cast<int>(lines_.size())) return {};
    const std::vector<SingerSyllable>& syllables = lines_[static_cast<size_t>(line)].syllables;
    // The last syllable started at or before ms. When there is none, the result stays {-1, 0}.
    const auto after = std::partition_point(syllables.begin(), syllables.end(), [ms](const SingerSyllable& s) { return s.startMs <= ms; });
    if (after == syllables.begin()) return {};
    const auto& sung = *std::prev(after);
    return {static_cast<int>(std::prev(after) - syllables.begin()), WipeFraction(sung, ms)};
}

double SingerLines::WipeFraction(const SingerSyllable& syllable, int64_t ms) {
    // A zero-length syllable gives 0 up to its start and 1 after it, so this never divides by
    // zero.
    if (ms <= syllable.startMs) return 0;
    if (ms >= syllable.endMs) return 1;
    return static_cast<double>(ms - syllable.startMs) / static_cast<double>(syllable.endMs - syllable.startMs);
}

}  // namespace corvane
