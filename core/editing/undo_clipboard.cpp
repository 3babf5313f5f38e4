#include "core/editing/undo_clipboard.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <limits>
#include <optional>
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

// Bar lengths and starts in 64 bits: a long bar times many bars does not fit 32.
int64_t BarTicks(const Song& song) { return int64_t{song.TicksPerBeat()} * song.header().beatsPerBar; }
int64_t BarStart(const Song& song, int32_t bar) { return std::max<int64_t>(0, int64_t{bar - 1} * BarTicks(song)); }

constexpr int64_t kLatestTick = std::numeric_limits<int32_t>::max();

// The all-notes-off set at tick t, in front of every event already there, so that a note
// starting on that tick still sounds.
void NotesOffBefore(Song& song, int32_t t) {
    int32_t after = t > 0 ? song.FindInsertPosition(t - 1, SONG_LIST) : SONG_LIST;
    for (int channel = 0; channel < 16; ++channel) after = song.InsertEvent(SONG_LIST, after, t, 176 + channel, 123, 0, {}, 0);
}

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
    const int64_t t = BarStart(song, bar);
    if (t <= kLatestTick) NotesOffBefore(song, static_cast<int32_t>(t));
}

void CopyBars(Song& song, int32_t from, int32_t thru, bool cut) {
    // A copy only reads the song: it stays byte for byte as it was, and no undo step is taken.
    std::optional<EditStep> step;
    if (cut) step.emplace(song, "cut");
    song.clipboardBars = static_cast<int16_t>(thru - from + 1);
    song.clipboard.clear();
    const int64_t start = BarStart(song, from);
    const int64_t gap = song.clipboardBars * BarTicks(song);
    const Song& reading = song;
    bool follows = false;  // an event of the song is left after the cut bars
    for (int32_t i = reading[SONG_LIST].next; i != 0; i = reading[i].next) {
        const int32_t bar = song.BarOfTick(reading[i].time);
        if (bar >= from && bar <= thru) {
            song.clipboard.push_back(CopyOf(reading[i], static_cast<int32_t>(reading[i].time - start)));
            if (cut) song.DeleteEvent(i);  // the walk goes on with the event that followed
        } else if (bar > thru && cut) {
            song[i].time = static_cast<int32_t>(reading[i].time - gap);
            follows = true;
        }
    }
    // Notes that sounded into the cut bars end where the bars after them now begin. A cut at
    // the song's end needs none, and does not make the song longer with them.
    if (follows) InsertAllNotesOff(song, from);
}

bool PasteBars(Song& song, int32_t bar, std::string& error) {
    const Song& reading = song;
    const int64_t t = BarStart(song, bar);
    const int64_t gap = song.clipboardBars * BarTicks(song);
    int64_t clipboardEnd = 0;
    for (const MidiEvent& e : song.clipboard) clipboardEnd = std::max<int64_t>(clipboardEnd, e.time);
    // The paste goes after the last event before its time; what follows moves on by the gap.
    int32_t p = SONG_LIST;
    int64_t lastMoved = 0;
    if (t + gap <= kLatestTick) {
        p = t > 0 ? song.FindInsertPosition(static_cast<int32_t>(t - 1), SONG_LIST) : SONG_LIST;
        for (int32_t i = reading[p].next; i != 0; i = reading[i].next) lastMoved = reading[i].time + gap;
    }
    if (std::max({t + gap, t + clipboardEnd, lastMoved}) > kLatestTick) {
        error = "The bars cannot be pasted at bar " + std::to_string(bar) +
                ": the song would be longer than a MIDI file can hold.";
        return false;
    }
    EditStep step(song, "paste");
    const auto start = static_cast<int32_t>(t);
    // The bars go in front of every event at the paste time, and everything from there on moves
    // on by their length, so the bar that stood there sounds just as it did, only later.
    for (int32_t i = reading[p].next; i != 0; i = reading[i].next) song[i].time = static_cast<int32_t>(reading[i].time + gap);
    // Notes sounding into the paste end where the pasted bars begin.
    NotesOffBefore(song, start);
    p = song.FindInsertPosition(start, SONG_LIST);
    for (const MidiEvent& e : song.clipboard) {
        // Bars copied from a song with longer bars reach past the gap: they go between the
        // events that follow, so that the song stays in time order.
        const auto time = static_cast<int32_t>(e.time + t);
        while (reading[p].next != 0 && reading[reading[p].next].time <= time) p = reading[p].next;
        p = song.InsertEvent(SONG_LIST, p, time, e.status, e.data1, e.data2, std::string(e.text), e.partner);
        MidiEvent& pasted = song[p];
        pasted.data1 = e.data1;  // exactly as they were, whatever their range
        pasted.data2 = e.data2;
        pasted.track = e.track;
    }
    // Notes of the pasted bars that sound past their end stop where the moved bars begin.
    NotesOffBefore(song, static_cast<int32_t>(t + gap));
    return true;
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
