#include "core/editing/lrc.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <limits>
#include <optional>
#include <vector>

#include "core/common/text_encoding.h"
#include "core/lyrics/display_mode.h"
#include "core/playback/timed_tapping.h"
#include "core/songstore/song.h"
#include "core/songstore/tempo_map.h"

namespace corvane {

namespace {

std::string TrimmedEnd(std::string s) {
    while (!s.empty() && (s.back() == ' ' || s.back() == '\t')) s.pop_back();
    return s;
}

// A stretch of an LRC line with the time it starts (nullopt: it follows on from the last time).
struct TimedText {
    std::optional<int64_t> ms;
    std::u16string text;
};

struct LrcLine {
    int64_t ms = 0;
    std::vector<TimedText> parts;
};

bool IsDigit(char16_t c) { return c >= u'0' && c <= u'9'; }

// "mm:ss", "mm:ss.x..", "mm:ss:xx" as milliseconds; nullopt for anything else.
std::optional<int64_t> ParseLrcTime(std::u16string_view s) {
    size_t i = 0;
    int64_t minutes = 0, seconds = 0;
    if (s.empty() || !IsDigit(s[0])) return std::nullopt;
    for (; i < s.size() && IsDigit(s[i]); ++i) {
        if (minutes > 100000) return std::nullopt;
        minutes = minutes * 10 + (s[i] - u'0');
    }
    if (i >= s.size() || s[i] != u':' || ++i >= s.size() || !IsDigit(s[i])) return std::nullopt;
    const size_t secondsStart = i;
    for (; i < s.size() && IsDigit(s[i]) && i - secondsStart < 2; ++i) seconds = seconds * 10 + (s[i] - u'0');
    int64_t ms = (minutes * 60 + seconds) * 1000;
    if (i == s.size()) return ms;
    if ((s[i] != u'.' && s[i] != u':') || i + 1 == s.size()) return std::nullopt;
    int64_t scale = 100;
    for (++i; i < s.size(); ++i, scale /= 10) {
        if (!IsDigit(s[i])) return std::nullopt;
        ms += (s[i] - u'0') * scale;
    }
    return ms;
}

// The parts of a line's text: text before the first <time> follows the line's own time.
std::vector<TimedText> PartsOfText(std::u16string_view text, int64_t lineMs) {
    std::vector<TimedText> parts{{lineMs, {}}};
    size_t i = 0;
    while (i < text.size()) {
        if (text[i] == u'<') {
            const size_t close = text.find(u'>', i);
            const std::optional<int64_t> ms =
                close == std::u16string_view::npos ? std::nullopt : ParseLrcTime(text.substr(i + 1, close - i - 1));
            if (ms) {
                if (parts.back().text.empty()) {
                    parts.back().ms = *ms;
                } else {
                    parts.push_back({*ms, {}});
                }
                i = close + 1;
                continue;
            }
        }
        parts.back().text += text[i++];
    }
    return parts;
}

// The timed lines of an LRC text, in order of time; a line with several times comes once for each.
std::vector<LrcLine> ParseLrc(const std::u16string& text) {
    std::vector<LrcLine> lines;
    int64_t offset = 0;
    size_t start = 0;
    while (start < text.size()) {
        size_t end = text.find_first_of(u"\r\n", start);
        if (end == std::u16string::npos) end = text.size();
        std::u16string_view line = std::u16string_view(text).substr(start, end - start);
        start = end + 1;
        std::vector<int64_t> times;
        while (!line.empty() && line.front() == u'[') {
            const size_t close = line.find(u']');
            if (close == std::u16string_view::npos) break;
            const std::u16string_view tag = line.substr(1, close - 1);
            if (const std::optional<int64_t> ms = ParseLrcTime(tag)) {
                times.push_back(*ms);
            } else if (tag.substr(0, 7) == u"offset:") {
                std::string digits;
                for (char16_t c : tag.substr(7)) {
                    if ((c == u'-' || c == u'+' || IsDigit(c)) && digits.size() < 12) digits += static_cast<char>(c);
                }
                // Within a day either way: an offset is a correction of a few seconds.
                offset = std::clamp<int64_t>(std::strtoll(digits.c_str(), nullptr, 10), -86400000, 86400000);
            }
            line.remove_prefix(close + 1);
        }
        // A line sung again at another time keeps the spacing of its word times from its first time.
        const std::vector<TimedText> parts = times.empty() ? std::vector<TimedText>{} : PartsOfText(line, times.front());
        for (int64_t ms : times) {
            LrcLine timed{ms, parts};
            for (TimedText& part : timed.parts) *part.ms += ms - times.front();
            lines.push_back(std::move(timed));
        }
    }
    // A positive offset shows the lyrics earlier.
    for (LrcLine& line : lines) {
        line.ms = std::max<int64_t>(0, line.ms - offset);
        for (TimedText& part : line.parts) part.ms = std::max<int64_t>(0, *part.ms - offset);
    }
    std::stable_sort(lines.begin(), lines.end(), [](const LrcLine& a, const LrcLine& b) { return a.ms < b.ms; });
    return lines;
}

std::u16string Trimmed(std::u16string_view s) {
    size_t first = 0, last = s.size();
    while (first < last && s[first] <= u' ') ++first;
    while (last > first && s[last - 1] <= u' ') --last;
    return std::u16string(s.substr(first, last - first));
}

int64_t PressTime(int64_t ms) { return std::max<int64_t>(ms, 0); }

}  // namespace

std::string LrcTime(int64_t ms) {
    if (ms < 0) ms = 0;
    const int64_t hundredths = (ms + 5) / 10;
    char buffer[32];
    std::snprintf(buffer, sizeof buffer, "%02lld:%02lld.%02lld", static_cast<long long>(hundredths / 6000),
                  static_cast<long long>(hundredths / 100 % 60), static_cast<long long>(hundredths % 100));
    return buffer;
}

std::string LrcOfSong(const Song& song, bool words) {
    const TempoMap tempo(song);
    std::vector<std::string> titles;
    std::string body, line;
    int64_t lineMs = -1;
    bool wordStarts = true;  // the next syllable begins a word
    auto endLine = [&] {
        if (lineMs >= 0) body += "[" + LrcTime(lineMs) + "]" + TrimmedEnd(line) + "\n";
        line.clear();
        lineMs = -1;
        wordStarts = true;
    };
    for (int32_t i = song[SONG_LIST].next; i != 0; i = song[i].next) {
        const MidiEvent& e = song[i];
        if (e.status != song.lyricEventType || e.text.empty()) continue;
        const std::string text = DecodeToUtf8(e.text, song.textEncoding);
        if (text[0] == '@') {
            if (text.size() > 1 && text[1] == 'T') titles.push_back(TrimmedEnd(text.substr(2)));
            continue;
        }
        // A carriage return or a line feed ends the line, after whatever stands before it; songs
        // that end their lines with a CR event and then an LF event get one line end, not an
        // empty line that takes the next line's time.
        size_t start = 0;
        while (start <= text.size()) {
            const size_t end = std::min(text.find_first_of("\r\n", start), text.size());
            const std::string sung = text.substr(start, end - start);
            // Blanks alone start no line: a line's time is that of its first sung syllable.
            const bool blank = sung.find_first_not_of(" \t") == std::string::npos;
            if (!sung.empty() && (!blank || lineMs >= 0)) {
                const int64_t ms = tempo.MsAt(e.time);
                if (lineMs < 0) lineMs = ms;
                if (words && wordStarts && !blank) line += "<" + LrcTime(ms) + ">";
                line += sung;
            }
            if (!sung.empty()) wordStarts = sung.back() == ' ';
            if (end == text.size()) break;
            endLine();
            start = end + 1;
        }
    }
    endLine();
    std::string out;
    if (!titles.empty()) out += "[ti:" + titles[0] + "]\n";
    if (titles.size() > 1) out += "[ar:" + titles[1] + "]\n";
    return out + body;
}

LrcTiming ReadLrcTiming(std::string_view bytes, bool words) {
    // A file in UTF-16 (it begins with its byte-order mark) is read as the same text in UTF-8.
    std::string utf8;
    if (Utf16FileToUtf8(bytes, utf8)) bytes = utf8;
    if (bytes.substr(0, 3) == "\xEF\xBB\xBF") bytes.remove_prefix(3);
    const std::vector<LrcLine> lines = ParseLrc(DecodeSongText(bytes, DetectTextEncoding(bytes)));
    LrcTiming timing;
    if (!words) {
        for (const LrcLine& line : lines) {
            std::u16string text;
            for (const TimedText& part : line.parts) text += part.text;
            text = Trimmed(text);
            if (text.empty()) continue;
            timing.editorText += text + u"\r\n";
            timing.pressesMs.push_back(PressTime(line.ms));
        }
        return timing;
    }
    // Every timed part in order; an empty one (a line with a time and no words) still ends the
    // time the parts before it share out.
    struct Part {
        int64_t ms;
        std::u16string text;
        bool lineStart;
    };
    std::vector<Part> parts;
    for (const LrcLine& line : lines) {
        bool first = true;
        for (const TimedText& part : line.parts) {
            parts.push_back({*part.ms, part.text, first});
            first = false;
        }
    }
    constexpr int64_t kLastSyllableStep = 300;  // after the last time there is nothing to share out
    int64_t last = 0;
    bool lineOpen = false, newLine = false;
    auto endLine = [&] {
        while (!timing.editorText.empty() && timing.editorText.back() == u' ') timing.editorText.pop_back();
        if (lineOpen) timing.editorText += u"\r\n";
        lineOpen = false;
    };
    for (size_t i = 0; i < parts.size(); ++i) {
        newLine = newLine || parts[i].lineStart;
        std::u16string text = parts[i].text;
        const int syllables = CountTapSyllables(text);
        if (syllables == 0) continue;
        if (newLine) {
            endLine();
            text.erase(0, text.find_first_not_of(u" \t"));
            newLine = false;
        } else if (!IsTapSeparator(timing.editorText.back()) && !IsTapSeparator(text.front())) {
            // A time inside a word: the tap key takes the word in two syllables.
            timing.editorText += u'-';
        }
        timing.editorText += text;
        lineOpen = true;
        const int64_t from = std::max(parts[i].ms, last);
        const int64_t to = i + 1 < parts.size() ? std::max(parts[i + 1].ms, from) : from + kLastSyllableStep * syllables;
        for (int n = 0; n < syllables; ++n) {
            last = from + (to - from) * n / syllables;
            timing.pressesMs.push_back(PressTime(last));
        }
    }
    endLine();
    return timing;
}

bool SongTextIsAscii(const Song& song) {
    auto ascii = [](std::string_view s) {
        return std::all_of(s.begin(), s.end(), [](char c) { return static_cast<unsigned char>(c) < 0x80; });
    };
    for (const std::string& name : song.trackNames) {
        if (!ascii(name)) return false;
    }
    for (int32_t i = song[SONG_LIST].next; i != 0; i = song[i].next) {
        const MidiEvent& e = song[i];
        if (e.status < 128 && e.status != kSysExEvent && e.status != kSequencerEvent && !ascii(e.text)) return false;
    }
    return true;
}

bool AdoptEncodingFor(Song& song, std::u16string_view text, std::string_view encoding) {
    std::string bytes;
    char32_t unencodable = 0;
    if (song.textEncoding == encoding || EncodeSongText(text, song.textEncoding, bytes, unencodable)) return false;
    if (!EncodeSongText(text, encoding, bytes, unencodable) || !SongTextIsAscii(song)) return false;
    song.textEncoding = std::string(encoding);
    return true;
}

TapRun ImportLrc(Song& song, const LrcTiming& timing, bool words, const Progress& progress) {
    // Times past what the presses can name are held at the last they can: past the song's end.
    std::vector<uint32_t> presses;
    presses.reserve(timing.pressesMs.size());
    for (const int64_t ms : timing.pressesMs) {
        presses.push_back(static_cast<uint32_t>(std::clamp<int64_t>(ms, 0, std::numeric_limits<uint32_t>::max())));
    }
    return TapAtTimes(song, timing.editorText, 0, words ? kModeWords : kModeLines, presses, progress);
}

std::string LrcPastEndMessage(const LrcTiming& timing, size_t pressed, bool words) {
    const size_t left = timing.pressesMs.size() - std::min(pressed, timing.pressesMs.size());
    if (left == 0) return {};
    const std::string from = LrcTime(timing.pressesMs[timing.pressesMs.size() - left]);
    const std::string what = words ? "syllable" : "line";
    if (left == 1) return "The song ends before the LRC file does: the last " + what + " (at " + from + ") was not put in.";
    return "The song ends before the LRC file does: the last " + std::to_string(left) + " " + what + "s (from " + from +
           ") were not put in.";
}

}  // namespace corvane
