#include "core/editing/undo_clipboard.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <vector>

#include "core/songstore/song.h"

namespace corvane {

namespace {

// A copy of a record: every field but the list links and the page label.
int32_t CopyOf(Song& song, int32_t from, int32_t time) {
    const MidiEvent& e = song[from];
    const int32_t copy = song.NewEvent(time, e.status, e.data1, e.data2, std::string(e.text), e.partner);
    MidiEvent& c = song[copy];
    c.data1 = song[from].data1;  // exactly as they were, whatever their range
    c.data2 = song[from].data2;
    c.track = song[from].track;
    return copy;
}

// Appends copies of list `from` to the end of list `to`.
void CopyList(Song& song, int32_t from, int32_t to) {
    std::vector<int32_t> copies;
    for (int32_t i = song[from].next; i != 0; i = song[i].next) copies.push_back(CopyOf(song, i, song[i].time));
    song.AppendToList(to, copies);
}

int32_t BarTicks(const Song& song) { return song.TicksPerBeat() * song.header().beatsPerBar; }

// A typed number: its leading number, 0 for text that is no number.
double TypedNumber(const std::string& text) {
    const char* begin = text.c_str();
    while (*begin == ' ' || *begin == '\t') ++begin;
    char* end = nullptr;
    const double value = std::strtod(begin, &end);
    return end == begin || !std::isfinite(value) ? 0 : value;
}

}  // namespace

void TakeUndoSnapshot(Song& song, const std::string& action) {
    song.undoTempo = static_cast<int16_t>(song.header().tempoBpm);
    song.ClearList(UNDO_LIST);
    song.undoCaption = "Undo " + action;
    CopyList(song, SONG_LIST, UNDO_LIST);
}

void UndoLastAction(Song& song) {
    song.ClearList(SONG_LIST);
    song.header().tempoBpm = song.undoTempo;
    CopyList(song, UNDO_LIST, SONG_LIST);
    song.ClearList(UNDO_LIST);
    song.undoCaption.clear();
}

void InsertAllNotesOff(Song& song, int32_t bar) {
    const int32_t t = song.BarStartTick(bar);
    int32_t after = song.FindInsertPosition(t, SONG_LIST);
    for (int channel = 0; channel < 16; ++channel) after = song.InsertEvent(SONG_LIST, after, t, 176 + channel, 123, 0, {}, 0);
}

void CopyBars(Song& song, int32_t from, int32_t thru, bool cut) {
    song.clipboardBars = static_cast<int16_t>(thru - from + 1);
    song.ClearList(CLIPBOARD_LIST);
    const int32_t start = song.BarStartTick(from);
    const int32_t gap = song.clipboardBars * BarTicks(song);
    std::vector<int32_t> copies;
    for (int32_t i = song[SONG_LIST].next; i != 0; i = song[i].next) {
        const int32_t bar = song.BarOfTick(song[i].time);
        if (bar >= from && bar <= thru) {
            copies.push_back(CopyOf(song, i, song[i].time - start));
            if (cut) song.DeleteEvent(i);  // the walk goes on with the event that followed
        } else if (bar > thru && cut) {
            song[i].time -= gap;
        }
    }
    song.AppendToList(CLIPBOARD_LIST, copies);
    InsertAllNotesOff(song, from);
}

void PasteBars(Song& song, int32_t bar) {
    InsertAllNotesOff(song, bar);
    const int32_t t = song.BarStartTick(bar);
    int32_t p = song.FindInsertPosition(t, SONG_LIST);
    if (p != SONG_LIST && song[p].prev != 0 && song[p].time == t) p = song[p].prev;
    const int32_t n = song[p].next;
    for (int32_t i = song[CLIPBOARD_LIST].next; i != 0; i = song[i].next) {
        const MidiEvent& e = song[i];
        p = song.InsertEvent(SONG_LIST, p, e.time + t, e.status, e.data1, e.data2, std::string(e.text), e.partner);
        song[p].data1 = song[i].data1;
        song[p].data2 = song[i].data2;
        song[p].track = song[i].track;
    }
    const int32_t gap = song.clipboardBars * BarTicks(song);
    for (int32_t i = n; i != 0; i = song[i].next) song[i].time += gap;
    InsertAllNotesOff(song, bar);
}

BarsCheck CheckBarRange(const std::string& fromText, const std::string& thruText, int32_t& from, int32_t& thru) {
    const double f = TypedNumber(fromText), t = TypedNumber(thruText);
    if (f > 9999 || t > 9999) return BarsCheck::Ignore;
    from = static_cast<int32_t>(std::nearbyint(std::max(f, -1.0)));
    thru = static_cast<int32_t>(std::nearbyint(std::max(t, -1.0)));
    if (from < 1) return BarsCheck::BadFrom;
    if (thru < 1) return BarsCheck::BadThru;
    if (thru < from) return BarsCheck::BadRange;
    return BarsCheck::Ok;
}

BarsCheck CheckBar(const std::string& text, int32_t& bar) {
    const double value = TypedNumber(text);
    if (value > 9999) return BarsCheck::Ignore;
    bar = static_cast<int32_t>(std::nearbyint(std::max(value, -1.0)));
    return bar < 1 ? BarsCheck::BadFrom : BarsCheck::Ok;
}

std::string BarsCheckMessage(BarsCheck check, bool single) {
    switch (check) {
        case BarsCheck::BadFrom: return single ? "Bar invalid" : "Bar from invalid";
        case BarsCheck::BadThru: return "Bar thru invalid";
        case BarsCheck::BadRange: return "Invalid range";
        default: return {};
    }
}

}  // namespace corvane
