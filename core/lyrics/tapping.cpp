#include "core/lyrics/tapping.h"

#include <vector>

#include "core/common/text_encoding.h"
#include "core/lyrics/chords.h"
#include "core/lyrics/display_mode.h"
#include "core/songstore/song.h"

namespace corvane {

namespace {

constexpr int kChordStatus = 127;

// The character at a 1-based position; 0 outside the text.
char16_t At(const std::u16string& text, int64_t position) {
    return position >= 1 && position <= static_cast<int64_t>(text.size()) ? text[static_cast<size_t>(position - 1)]
                                                                         : u'\0';
}

std::u16string TrimSpaces(std::u16string_view s) {
    const size_t first = s.find_first_not_of(u' ');
    if (first == std::u16string_view::npos) return {};
    return std::u16string(s.substr(first, s.find_last_not_of(u' ') - first + 1));
}

// A tapped token: "Hel-" continues into the next syllable, anything else ends a word.
std::u16string TokenOf(std::u16string_view selected) {
    std::u16string token = TrimSpaces(selected);
    if (!token.empty() && token.back() == u'-') {
        token.pop_back();
    } else {
        token.push_back(u' ');
    }
    return token;
}

// Chord data for a chord symbol typed in the editor; empty when it names no chord.
std::string ChordDataOf(std::u16string_view symbol, std::string_view encoding) {
    std::string bytes;
    char32_t unencodable = 0;
    if (!EncodeSongText(symbol, encoding, bytes, unencodable)) return {};
    return ChordDataFromSymbol(bytes);
}

// The track tapped events go on. Events of one tick are ordered by track when a saved song is
// read again (the earlier track first), so beside a word, line break or chord at that very tick
// they take its track and keep their place; otherwise they go on the current track.
int32_t TapTrack(const Song& song, int32_t after, int32_t now) {
    auto wordOrChord = [&song](int32_t i) { return song[i].status == song.lyricEventType || IsChordEvent(song[i]); };
    for (int32_t i = after; i > kLastHead && song[i].time == now; i = song[i].prev) {
        if (wordOrChord(i)) return song[i].track;
    }
    for (int32_t i = song[after].next; i != 0 && song[i].time == now; i = song[i].next) {
        if (wordOrChord(i)) return song[i].track;
    }
    return song.currentTrack;
}

// Inserts a tapped event after `after` on `track`; returns it.
int32_t InsertTapped(Song& song, int32_t after, int32_t time, int status, std::string text, int32_t track) {
    const int32_t added = song.InsertEvent(SONG_LIST, after, time, status, 0, 0, std::move(text), 0);
    song[added].track = track;
    return added;
}

}  // namespace

bool IsTapSeparator(char16_t c) { return c < 33 || c == u'-'; }

int CountTapSyllables(std::u16string_view text) {
    int count = 0;
    for (size_t i = 0; i < text.size(); ++i) {
        if (!IsTapSeparator(text[i]) && (i == 0 || IsTapSeparator(text[i - 1]))) ++count;
    }
    return count;
}

int32_t TapInsertionPoint(const Song& song, int32_t playCursor, int32_t now) {
    int32_t at = playCursor;
    if (song[at].prev > 0) at = song[at].prev;
    while (song[at].next != 0 && song[song[at].next].time <= now) at = song[at].next;
    return at;
}

TapOutcome TapSyllable(Song& song, TapEditor& editor, LyricEntryCounters& counters, int displayMode,
                       int32_t playCursor, int32_t now) {
    TapOutcome outcome;
    const std::u16string& text = editor.text;
    const auto length = static_cast<int64_t>(text.size());
    const bool chordsAndLyrics = displayMode == kModeChordsAndLyrics;
    // A press that finds no syllable changes nothing, the counters included.
    LyricEntryCounters c = counters;

    int64_t p = int64_t{editor.selStart} + editor.selLength + 1;
    while (p < length && IsTapSeparator(At(text, p))) {
        if (At(text, p) == u'\r') {
            ++c.nSkipLines;
            if (chordsAndLyrics) {
                // The chord line that follows is passed over; the lyric line after it is current.
                c.nChordLineStart = static_cast<int32_t>(p + 2);
                int64_t end = p + 2;
                while (end <= length && At(text, end) != u'\r') ++end;
                c.nLyricLineStart = static_cast<int32_t>(end + 2);
                p = end;
            }
        }
        ++p;
    }
    if (p > length || IsTapSeparator(At(text, p))) return outcome;

    int64_t q = p;
    while (q <= length && !IsTapSeparator(At(text, q))) ++q;
    const int64_t syllableLength = q - p;
    editor.selStart = static_cast<int32_t>(p - 1);
    editor.selLength = static_cast<int32_t>(syllableLength + (At(text, q) == u'-' ? 1 : 0));
    const std::u16string token =
        TokenOf(std::u16string_view(text).substr(static_cast<size_t>(editor.selStart), static_cast<size_t>(editor.selLength)));
    outcome.tapped = true;
    if (chordsAndLyrics) outcome.viewTop = c.nChordLineStart - 1;

    std::string bytes;
    if (displayMode != kModeChords && !EncodeSongText(token, song.textEncoding, bytes, outcome.unencodable)) {
        // The syllable is used up but not inserted; the line breaks owed go before the next one.
        outcome.refused = TrimSpaces(token);
        counters = c;
        return outcome;
    }

    int32_t after = TapInsertionPoint(song, playCursor, now);
    const int32_t track = TapTrack(song, after, now);
    // The line ends passed over go in first, in every mode: in a song of chords alone they are
    // what lays the chord lines out.
    for (int n = 0; n < c.nSkipLines; ++n) {
        after = InsertTapped(song, after, now, song.lyricEventType, "\r", track);
        outcome.inserted = true;
    }
    if (displayMode == kModeChords) {
        const std::string chord = ChordDataOf(token, song.textEncoding);
        if (!chord.empty()) {
            InsertTapped(song, after, now, kChordStatus, chord, track);
            outcome.inserted = true;
        }
    } else {
        if (chordsAndLyrics) {
            // The chord that starts in the syllable's column of the chord line above.
            const int64_t column = p - c.nLyricLineStart;
            const int64_t chordAt = c.nChordLineStart + column;
            if (chordAt < c.nLyricLineStart && At(text, chordAt) > 32) {
                int64_t chordEnd = chordAt;
                while (chordEnd < c.nLyricLineStart && At(text, chordEnd) > 32) ++chordEnd;
                const std::string chord = ChordDataOf(
                    std::u16string_view(text).substr(static_cast<size_t>(chordAt - 1), static_cast<size_t>(chordEnd - chordAt)),
                    song.textEncoding);
                if (!chord.empty()) InsertTapped(song, after, now, kChordStatus, chord, track);
            }
        }
        InsertTapped(song, after, now, song.lyricEventType, bytes, track);
        outcome.inserted = true;
    }
    c.nSkipLines = 0;
    counters = c;
    return outcome;
}

TapOutcome TapLine(Song& song, TapEditor& editor, int32_t playCursor, int32_t now) {
    TapOutcome outcome;
    const std::u16string& text = editor.text;
    const auto length = static_cast<int64_t>(text.size());
    int64_t p = int64_t{editor.selStart} + editor.selLength + 1;
    // Blank and spaces-only lines are passed over, as the syllable modes pass over separators;
    // their line ends still go into the song, in front of the next line's words.
    int blankLines = 0;
    while (p <= length && At(text, p) <= 32) {
        if (At(text, p) == u'\r') ++blankLines;
        ++p;
    }
    int64_t end = p;
    while (end <= length && At(text, end) > 31) ++end;
    editor.selStart = static_cast<int32_t>(p - 1);
    editor.selLength = static_cast<int32_t>(end - p);
    if (end == p) return outcome;
    std::u16string token = TokenOf(std::u16string_view(text).substr(static_cast<size_t>(p - 1), static_cast<size_t>(end - p)));
    outcome.tapped = true;

    // The words, each with the space that ends it.
    std::vector<std::string> words;
    size_t start = 0;
    while (start < token.size()) {
        size_t stop = token.find(u' ', start);
        stop = stop == std::u16string::npos ? token.size() : stop + 1;
        std::string bytes;
        if (!EncodeSongText(std::u16string_view(token).substr(start, stop - start), song.textEncoding, bytes,
                            outcome.unencodable)) {
            outcome.refused = TrimSpaces(token);
            words.clear();
            break;
        }
        words.push_back(std::move(bytes));
        start = stop;
    }
    // The line ends after it, up to the next printed character.
    int breaks = 0;
    int64_t next = end;
    while (next <= length && At(text, next) <= 31) {
        if (At(text, next) == u'\r') ++breaks;
        ++next;
    }
    editor.selLength = static_cast<int32_t>(next - p);
    if (!outcome.refused.empty()) return outcome;

    int32_t after = TapInsertionPoint(song, playCursor, now);
    const int32_t track = TapTrack(song, after, now);
    for (int n = 0; n < blankLines; ++n) after = InsertTapped(song, after, now, song.lyricEventType, "\r", track);
    for (std::string& word : words) after = InsertTapped(song, after, now, song.lyricEventType, std::move(word), track);
    for (int n = 0; n < breaks; ++n) after = InsertTapped(song, after, now, song.lyricEventType, "\r", track);
    outcome.inserted = true;
    return outcome;
}

TapOutcome Tap(Song& song, TapEditor& editor, LyricEntryCounters& counters, int displayMode, int32_t playCursor,
               int32_t now, int take) {
    // Every tap of one playback joins one step, so that one Undo takes the whole take back.
    EditStep step(song, "recording", "recording " + std::to_string(take));
    TapOutcome outcome = displayMode == kModeLines ? TapLine(song, editor, playCursor, now)
                                                   : TapSyllable(song, editor, counters, displayMode, playCursor, now);
    return outcome;
}

std::u16string EditorTextOfFile(std::string_view bytes, std::string_view encoding) {
    const std::u16string decoded = DecodeSongText(bytes, encoding);
    std::u16string text;
    text.reserve(decoded.size() + decoded.size() / 16);
    size_t start = 0;
    while (start < decoded.size()) {
        size_t end = decoded.find_first_of(u"\r\n", start);
        if (end == std::u16string::npos) end = decoded.size();
        text.append(decoded, start, end - start);
        text += u"\r\n";
        if (end < decoded.size() && decoded[end] == u'\r' && end + 1 < decoded.size() && decoded[end + 1] == u'\n') ++end;
        start = end + 1;
    }
    return text;
}

}  // namespace corvane
