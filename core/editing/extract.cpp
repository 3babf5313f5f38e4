#include "core/editing/extract.h"

#include <algorithm>

#include "core/common/text_encoding.h"
#include "core/lyrics/chords.h"
#include "core/lyrics/display_mode.h"
#include "core/page/page_layout.h"
#include "core/songstore/song.h"

namespace corvane {

namespace {

constexpr std::u16string_view kCrLf = u"\r\n";

bool IsOneOf(char16_t c, std::u16string_view set) { return set.find(c) != std::u16string_view::npos; }

// Characters after which a syllable starts a new word, and with which a syllable starts one.
bool EndsWord(char16_t c) { return IsOneOf(c, u" \\/\n"); }
bool StartsWord(char16_t c) { return IsOneOf(c, u" \\/"); }
bool IsLineBreakMark(char16_t c) { return IsOneOf(c, u"\r/\\"); }

bool HoldsMoreThanSpaces(std::u16string_view text) { return text.find_first_not_of(u' ') != std::u16string_view::npos; }

// The syllables extraction reads: the lyric code's events, "@" headers left out.
bool IsExtractedSyllable(const Song& song, const MidiEvent& e) {
    return e.status == song.lyricEventType && !(e.text.size() > 0 && e.text[0] == '@');
}

std::u16string SymbolOf(const Song& song, const MidiEvent& chord) {
    return DecodeSongText(ChordSymbol(chord.text), song.textEncoding);
}

}  // namespace

void ExtractLyrics(const Song& song, std::u16string& editor) {
    // Once the editor holds more than spaces it keeps doing so: extraction only appends.
    bool holdsText = HoldsMoreThanSpaces(editor);
    for (int32_t i = song[SONG_LIST].next; i != 0; i = song[i].next) {
        const MidiEvent& e = song[i];
        if (!IsExtractedSyllable(song, e)) continue;
        std::u16string s = DecodeSongText(e.text, song.textEncoding);
        if (!editor.empty() && !s.empty() && s[0] != u'\r' && !EndsWord(editor.back()) && !StartsWord(s[0])) {
            s = u"-" + s;
        }
        if (s.empty()) continue;
        if (IsLineBreakMark(s[0])) {
            // A line break before any text would only make an empty first line.
            if (holdsText) {
                s.replace(0, 1, kCrLf);
            } else {
                s.erase(0, 1);
            }
        }
        editor += s;
        holdsText = holdsText || HoldsMoreThanSpaces(s);
    }
}

void ExtractChords(const Song& song, std::u16string& editor) {
    for (int32_t i = song[SONG_LIST].next; i != 0; i = song[i].next) {
        if (IsChordEvent(song[i])) editor += SymbolOf(song, song[i]) + u" ";
    }
}

void ExtractChordsAndLyrics(Song& song, std::u16string& editor) {
    AttachChords(song);
    std::u16string chordLine, lyricLine;
    // 1-based position in the lyric line of the filler space after the last syllable, which
    // becomes "-" when the next syllable continues its word; 0 when there is none.
    size_t h = 0;
    for (int32_t i = song[SONG_LIST].next; i != 0; i = song[i].next) {
        const MidiEvent& e = song[i];
        if (!IsExtractedSyllable(song, e)) continue;
        std::u16string s = DecodeSongText(e.text, song.textEncoding);

        if (!lyricLine.empty() && !s.empty() && s[0] != u'\r') {
            if (!EndsWord(lyricLine.back()) && !StartsWord(s[0])) s = u"-" + s;
            if (h > 0 && h <= lyricLine.size() && !StartsWord(s[0])) lyricLine[h - 1] = u'-';
        }
        if (s.empty()) continue;

        if (IsLineBreakMark(s[0])) {
            if (HoldsMoreThanSpaces(lyricLine)) {
                editor.append(chordLine).append(kCrLf).append(lyricLine).append(kCrLf);
                chordLine.clear();
                lyricLine.clear();
            }
            s.erase(0, 1);
        }

        std::u16string c;
        if (e.partner > 0 && e.partner <= song.HighestIndex()) {
            c = SymbolOf(song, song[e.partner]) + u" ";
            if (!s.empty() && (s[0] == u'-' || s[0] == u' ')) c = u" " + c;
        }

        const size_t w = std::max(s.size(), c.size());
        h = 0;
        if (s.size() < w && (s.empty() || s.back() != u' ')) h = lyricLine.size() + s.size() + 1;
        s.resize(w, u' ');
        c.resize(w, u' ');
        chordLine += c;
        lyricLine += s;
    }
    if (!lyricLine.empty()) editor.append(chordLine).append(kCrLf).append(lyricLine);
}

void ExtractForMode(Song& song, int displayMode, std::u16string& editor) {
    if (displayMode == kModeChords) {
        ExtractChords(song, editor);
    } else if (displayMode == kModeChordsAndLyrics) {
        ExtractChordsAndLyrics(song, editor);
    } else {
        ExtractLyrics(song, editor);
    }
}

void RemoveLyricsAndChords(Song& song, int displayMode) {
    EditStep step(song, "remove", {}, true);
    const bool lyrics = displayMode != kModeChords;
    const bool chords = displayMode == kModeChords || displayMode == kModeChordsAndLyrics;
    // DeleteEvent moves the cursor back to the event before, so stepping on continues with
    // the event that followed the deleted one.
    for (int32_t i = song[SONG_LIST].next; i != 0; i = song[i].next) {
        const MidiEvent& e = song[i];
        const bool text = e.status == kTextEvent || e.status == kLyricEvent;
        if ((lyrics && text) || (chords && IsChordEvent(e))) song.DeleteEvent(i);
    }
}

void ChangeLyricEventType(Song& song, int16_t type) {
    const int16_t other = type == kLyricEvent ? kTextEvent : kLyricEvent;
    song.lyricEventType = type;
    song.RecodeStatus(other, type);
}

}  // namespace corvane
