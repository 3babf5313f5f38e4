#include "core/editing/undo_clipboard.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <vector>

#include "core/songstore/song.h"

namespace corvane {

namespace {

// A clipboard copy of a record: every field but the list links and the page label.
MidiEvent CopyOf(const MidiEvent& e, int32_t time) {
    MidiEvent c;
    c.time = time;
    c.status = e.status;
    c.data1 = e.data1;
    c.data2 = e.data2;
    c.track = e.track;
    c.partner = e.partner;
    c.text = e.text;
    return c;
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

void UndoLastAction(Song& song) { song.Undo(); }

void RedoLastAction(Song& song) { song.Redo(); }

void InsertAllNotesOff(Song& song, int32_t bar) {
    const int32_t t = song.BarStartTick(bar);
    int32_t after = song.FindInsertPosition(t, SONG_LIST);
    for (int channel = 0; channel < 16; ++channel) after = song.InsertEvent(SONG_LIST, after, t, 176 + channel, 123, 0, {}, 0);
}

void CopyBars(Song& song, int32_t from, int32_t thru, bool cut) {
    if (cut) {
        song.BeginStep("cut");
    } else {
        song.BeginJoinedChange();
    }
    struct CloseStep {
        Song& song;
        ~CloseStep() { song.EndStep(); }
    } closeStep{song};
    song.clipboardBars = static_cast<int16_t>(thru - from + 1);
    song.clipboard.clear();
    const int32_t start = song.BarStartTick(from);
    const int32_t gap = song.clipboardBars * BarTicks(song);
    const Song& reading = song;  // a copy only reads: nothing is saved for the undo step
    for (int32_t i = reading[SONG_LIST].next; i != 0; i = reading[i].next) {
        const int32_t bar = song.BarOfTick(reading[i].time);
        if (bar >= from && bar <= thru) {
            song.clipboard.push_back(CopyOf(reading[i], reading[i].time - start));
            if (cut) song.DeleteEvent(i);  // the walk goes on with the event that followed
        } else if (bar > thru && cut) {
            song[i].time -= gap;
        }
    }
    InsertAllNotesOff(song, from);
}

void PasteBars(Song& song, int32_t bar) {
    EditStep step(song, "paste");
    InsertAllNotesOff(song, bar);
    const Song& reading = song;
    const int32_t t = song.BarStartTick(bar);
    int32_t p = song.FindInsertPosition(t, SONG_LIST);
    if (p != SONG_LIST && reading[p].prev != 0 && reading[p].time == t) p = reading[p].prev;
    const int32_t gap = song.clipboardBars * BarTicks(song);
    for (int32_t i = reading[p].next; i != 0; i = reading[i].next) song[i].time += gap;
    for (const MidiEvent& e : song.clipboard) {
        // Bars copied from a song with longer bars reach past the gap: they go between the
        // events that follow, so that the song stays in time order.
        const int32_t time = e.time + t;
        while (reading[p].next != 0 && reading[reading[p].next].time <= time) p = reading[p].next;
        p = song.InsertEvent(SONG_LIST, p, time, e.status, e.data1, e.data2, std::string(e.text), e.partner);
        MidiEvent& pasted = song[p];
        pasted.data1 = e.data1;  // exactly as they were, whatever their range
        pasted.data2 = e.data2;
        pasted.track = e.track;
    }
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
