#include "core/page/page_layout.h"

#include <algorithm>
#include <cstdlib>
#include <limits>
#include <unordered_map>
#include <utility>
#include <vector>

#include "core/lyrics/chords.h"
#include "core/songstore/song.h"

namespace corvane {

namespace {

constexpr int32_t kMargin = 200;
constexpr std::string_view kLineBreakCaption = "          ";

// A position further down or right, kept well inside the range of a page position.
int32_t Further(int32_t position, int64_t distance) {
    return static_cast<int32_t>(std::min<int64_t>(position + distance, std::numeric_limits<int32_t>::max() / 2));
}

bool IsLineBreak(std::string_view text) { return text == "\r"; }
bool HasCarriageReturn(std::string_view text) { return text.find('\r') != std::string_view::npos; }

void ApplyFont(PageLabel& label, FontRole role, const FontSetting& font) {
    label.role = role;
    label.colour = font.colour;
}

void SetCaption(PageLabel& label, std::string caption, TextMeasure& measure) {
    label.caption = std::move(caption);
    const TwipsSize size = measure.Measure(label.caption, label.role);
    label.width = size.width;
    label.height = size.height;
}

class PageBuilder {
public:
    PageBuilder(Song& song, Page& page, TextMeasure& measure, bool isPlaying)
        : song_(song), page_(page), measure_(measure), isPlaying_(isPlaying) {}

    void Build() {
        // While the song plays, the words already sung keep their colour through the new layout.
        std::unordered_map<int32_t, uint32_t> sung;
        if (isPlaying_) {
            for (int32_t n = 1; n <= page_.labelsUsed; ++n) {
                const PageLabel& l = page_.lblWord[n];
                if (l.visible && l.colour != FontOf(l.role).colour) sung[l.tag] = l.colour;
            }
        }
        page_.visible = false;
        page_.top = 0;
        page_.width = page_.viewportWidth;
        for (int32_t n = 1; n <= page_.labelsLoaded; ++n) page_.lblWord[n].visible = false;

        // Room for a label per text event at once: a label array grown one doubling at a time
        // holds twice what it needs while it copies, which a song of millions of syllables feels.
        const Song& counting = song_;
        size_t texts = 1;
        for (int32_t i = counting[SONG_LIST].next; i != 0; i = counting[i].next) texts += counting[i].status < 128 ? 1 : 0;
        page_.lblWord.reserve(texts);
        // (Before any reference into the array is taken: making room moves the labels.)
        PageLabel& model = page_.lblWord[0];
        model.left = kMargin;
        ApplyFont(model, FontRole::Lyrics, page_.lyricsFont);
        SetCaption(model, model.caption, measure_);
        model.top = page_.displayMode == kModeChordsAndLyrics ? model.height : 0;
        model.visible = false;

        if (page_.displayMode == kModeChordsAndLyrics) AttachChords(song_);
        page_.labelsUsed = 0;

        // Each event's label number is written only where it changes, so that laying out inside
        // an open undo step saves no record left as it was.
        const Song& reading = song_;
        for (int32_t i = reading[SONG_LIST].next; i != 0; i = reading[i].next) {
            wordIndex_ = 0;
            const bool placed = page_.displayMode == kModeChords ? PlaceChord(i) : PlaceWord(i);
            if (reading[i].wordIndex != wordIndex_) song_[i].wordIndex = wordIndex_;
            if (placed && IsLineBreak(reading[i].text)) pendingBreak_ = true;
        }

        for (int32_t n = 1; n <= page_.labelsUsed && !sung.empty(); ++n) {
            PageLabel& l = page_.lblWord[n];
            if (const auto found = sung.find(l.tag); found != sung.end()) l.colour = found->second;
        }

        const int32_t lastTop = page_.labelsUsed > 0 ? page_.lblWord[page_.labelsUsed].top : model.top;
        page_.height = Further(lastTop, page_.viewportHeight);
        page_.visible = true;
    }

private:
    const FontSetting& FontOf(FontRole role) const { return role == FontRole::Chords ? page_.chordsFont : page_.lyricsFont; }

    int32_t TakeLabel() {
        ++page_.labelsUsed;
        if (page_.labelsUsed > page_.labelsLoaded) {
            PageLabel fresh = page_.lblWord[0];
            page_.lblWord.push_back(std::move(fresh));
            ++page_.labelsLoaded;
        }
        return page_.labelsUsed;
    }

    // Chords mode: every chord event gets a label in the lyrics font. Returns whether the
    // event took part (was not skipped).
    bool PlaceChord(int32_t i) {
        const MidiEvent& e = std::as_const(song_)[i];
        if (!IsChordEvent(e)) return true;
        const int32_t n = TakeLabel();
        wordIndex_ = n;
        PageLabel& label = page_.lblWord[n];
        ApplyFont(label, FontRole::Lyrics, page_.lyricsFont);
        SetCaption(label, ChordSymbol(e.text) + " ", measure_);
        label.tag = i;
        if (!isPlaying_) label.tooltip = true;

        const PageLabel& model = page_.lblWord[0];
        if (n == 1) {
            label.left = model.left;
            label.top = model.top;
        } else {
            const PageLabel& previous = page_.lblWord[n - 1];
            label.left = Further(previous.left, previous.width);
            label.top = previous.top;
            if (label.left + label.width > page_.width - kMargin) {
                label.left = model.left;
                label.top = Further(previous.top, previous.height);
            }
        }
        label.visible = true;
        return true;
    }

    // The word modes: every syllable and line break of the lyric code gets a label, and in
    // "Chords and lyrics" mode its chord a second label above it.
    bool PlaceWord(int32_t i) {
        const MidiEvent& e = std::as_const(song_)[i];
        const bool counts = e.status == song_.lyricEventType && !(e.text.size() > 0 && e.text[0] == '@');
        if (!counts) return true;
        if (e.text.empty()) return false;

        std::string captionText = e.text.str();
        if (HasCarriageReturn(e.text)) {
            if (page_.labelsUsed == 0) return false;
            captionText = kLineBreakCaption;
        }
        const bool chordsAndLyrics = page_.displayMode == kModeChordsAndLyrics;
        if (chordsAndLyrics && e.data1 != 0) captionText += "-";

        const int32_t w = TakeLabel();
        wordIndex_ = w;
        {
            PageLabel& word = page_.lblWord[w];
            ApplyFont(word, FontRole::Lyrics, page_.lyricsFont);
            SetCaption(word, captionText, measure_);
            word.tag = i;
        }
        int32_t c = 0;
        if (chordsAndLyrics && e.partner > 0) {
            c = TakeLabel();
            PageLabel& chord = page_.lblWord[c];
            ApplyFont(chord, FontRole::Chords, page_.chordsFont);
            SetCaption(chord, ChordSymbol(std::as_const(song_)[e.partner].text) + "  ", measure_);
            chord.tooltip = false;
            chord.tag = e.partner;
        }
        PageLabel& word = page_.lblWord[w];
        if (!isPlaying_) word.tooltip = true;

        const PageLabel& model = page_.lblWord[0];
        if (w == 1) {
            word.left = model.left;
            word.top = model.top;
            pendingBreak_ = false;
        } else {
            PageLabel& previous = page_.lblWord[previousWord_];
            int32_t advance = previous.width;
            if (previousChord_ != 0 && page_.lblWord[previousChord_].width > advance) {
                advance = page_.lblWord[previousChord_].width;
            }
            word.left = Further(previous.left, advance);
            word.top = previous.top;
            const bool overflows = word.left + word.width > page_.width - kMargin;

            // A word split by the wrap gets a hyphen at the end of the line.
            if (overflows && w > 2 && !word.caption.empty() && !previous.caption.empty() &&
                previous.caption.back() != ' ' && previous.caption.back() != '-' && word.caption[0] != ' ' &&
                !HasCarriageReturn(e.text)) {
                SetCaption(previous, previous.caption + "-", measure_);
            }
            if (pendingBreak_ || (overflows && !IsLineBreak(e.text))) {
                word.left = model.left;
                word.top = Further(previous.top, int64_t{previous.height} * (chordsAndLyrics ? 2 : 1));
                pendingBreak_ = false;
            }
        }
        word.visible = true;
        if (c != 0) {
            PageLabel& chord = page_.lblWord[c];
            chord.left = word.left;
            chord.top = word.top - chord.height;
            chord.visible = true;
        }
        previousChord_ = c;
        previousWord_ = w;
        return true;
    }

    Song& song_;
    int32_t wordIndex_ = 0;  // the label of the event being placed, 0 for none
    Page& page_;
    TextMeasure& measure_;
    const bool isPlaying_;
    bool pendingBreak_ = false;
    int32_t previousWord_ = 0;
    int32_t previousChord_ = 0;
};

}  // namespace

FontSetting DefaultLyricsFont() { return {"Comic Sans MS", 28, false, false, false, false, 0x000000}; }
FontSetting DefaultChordsFont() { return {"Abadi MT Condensed", 28, true, false, false, false, 0xFF0000}; }

Page::Page() { lblWord.resize(1); }

void LayoutLyricsPage(Song& song, Page& page, TextMeasure& measure, bool isPlaying) {
    page.textEncoding = song.textEncoding;
    PageBuilder(song, page, measure, isPlaying).Build();
}

std::string LabelTooltip(const Song& song, const Page& page, int32_t n) {
    if (n < 1 || n > page.labelsUsed) return {};
    const PageLabel& label = page.lblWord[static_cast<size_t>(n)];
    if (!label.tooltip || label.tag < 1 || label.tag > song.HighestIndex()) return {};
    const MidiEvent& e = song[label.tag];
    std::string shown;
    if (page.displayMode == kModeChords) {
        shown = ChordSymbol(e.text) + " ";
    } else if (HasCarriageReturn(e.text)) {
        shown = "<newline>";
    } else {
        shown = e.text;
    }
    return std::to_string(song.BarOfTick(e.time)) + ". " + shown;
}

void AttachChords(Song& song) {
    const Song& reading = song;
    const int16_t code = song.lyricEventType;
    // Each syllable's chord and hyphen are worked out first and written only where they change,
    // so that an open undo step saves no syllable left as it was.
    struct Attached {
        int32_t record;
        int32_t partner = 0;
        int16_t data1 = 0;
    };
    std::vector<Attached> syllables;  // every event of the lyric code, in song order
    size_t previous = 0;              // 1 + the syllable before, 0 for none yet
    int32_t firstChord = 0, lastChord = 0;
    for (int32_t i = reading[SONG_LIST].next; i != 0; i = reading[i].next) {
        const MidiEvent& e = reading[i];
        if (e.status == code) syllables.push_back({i});
        if (IsChordEvent(e)) {
            if (firstChord == 0) {
                firstChord = i;
            } else {
                lastChord = i;
            }
            continue;
        }
        if (e.status != code || HasCarriageReturn(e.text)) continue;

        Attached& self = syllables.back();
        if (previous == 0) {
            self.partner = lastChord != 0 ? lastChord : firstChord;
        } else {
            Attached& before = syllables[previous - 1];
            const MidiEvent& p = reading[before.record];
            // A chord goes to the nearer of the two syllables around it; a tie to the later one.
            auto attach = [&](int32_t chord) {
                const int64_t toPrevious = std::llabs(int64_t{p.time} - reading[chord].time);
                const int64_t toThis = std::llabs(int64_t{reading[chord].time} - e.time);
                (toPrevious < toThis ? before : self).partner = chord;
            };
            if (firstChord != 0) attach(firstChord);
            if (lastChord != 0) attach(lastChord);
            if (!p.text.empty() && p.text.back() != ' ' && p.text.back() != '-' &&
                !(e.text.size() > 0 && e.text[0] == ' ')) {
                before.data1 = 1;
            }
        }
        previous = syllables.size();
        firstChord = lastChord = 0;
    }
    // After the last syllable only a chord at its own tick is shown, on it: one attached to it.
    if (previous != 0) {
        Attached& last = syllables[previous - 1];
        for (const int32_t chord : {firstChord, lastChord}) {
            if (chord != 0 && reading[chord].time == reading[last.record].time) last.partner = chord;
        }
    }
    for (const Attached& a : syllables) {
        const MidiEvent& e = reading[a.record];
        if (e.partner == a.partner && e.data1 == a.data1) continue;
        MidiEvent& changed = song[a.record];
        changed.partner = a.partner;
        changed.data1 = a.data1;
    }
}

}  // namespace corvane
