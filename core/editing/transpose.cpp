/*
 * Note and controller edits on the song: transposing chosen channels, converting to General MIDI
 * and switching to a single-track file. Each edit that changes the song first creates an EditStep,
 * so its changes form one undo step. TransposeSong scans read-only before creating one, so an edit
 * that moves nothing records no step.
 */
#include "core/editing/transpose.h"

#include "core/songstore/song.h"

namespace corvane {

namespace {

constexpr const char* kGeneralMidiSystemOn = "F0 7E 7F 09 01 F7";

// Control-change statuses 176 to 191 on any channel, with controller 0 or 32.
bool IsBankSelect(const MidiEvent& e) { return e.status >= 176 && e.status <= 191 && (e.data1 == 0 || e.data1 == 32); }

}  // namespace

ChannelChoice DefaultTransposeChannels() {
    ChannelChoice channels;
    channels.fill(true);
    channels[9] = false;
    return channels;
}

// The fold is a single octave: note 3 with shift -5 gives -2, which becomes 10.
int TransposedNote(int note, int shift) {
    int n = note + shift;
    if (n < 1) n += 12;
    if (n > 127) n -= 12;
    return n;
}

std::optional<int> SemitonesOfText(std::string_view text) {
    while (!text.empty() && (text.front() == ' ' || text.front() == '\t')) text.remove_prefix(1);
    while (!text.empty() && (text.back() == ' ' || text.back() == '\t')) text.remove_suffix(1);
    bool negative = false;
    if (!text.empty() && (text.front() == '+' || text.front() == '-')) {
        negative = text.front() == '-';
        text.remove_prefix(1);
    }
    // At most two digits after the sign, so "012" fails, and a lone "+" leaves nothing and fails
    // too.
    if (text.empty() || text.size() > 2) return std::nullopt;
    int value = 0;
    for (char c : text) {
        if (c < '0' || c > '9') return std::nullopt;
        value = value * 10 + (c - '0');
    }
    if (value > 12) return std::nullopt;
    return negative ? -value : value;
}

namespace {

// Note-offs and note-ons of one note move alike, so they stay pairs.
bool IsChosenNote(const MidiEvent& e, const ChannelChoice& channels) {
    // Statuses 128 to 159 hold note-offs and note-ons, and the low four bits index the channel
    // choice.
    return e.status >= 128 && e.status <= 159 && channels[static_cast<size_t>(e.status & 15)];
}

}  // namespace

bool TransposeSong(Song& song, int shift, const ChannelChoice& channels) {
    if (shift == 0) return false;
    const Song& view = song;
    bool moves = false;
    // The pass stops at the first chosen note whose number would change.
    for (int32_t i = view[SONG_LIST].next; i != 0 && !moves; i = view[i].next) {
        moves = IsChosenNote(view[i], channels) && TransposedNote(view[i].data1, shift) != view[i].data1;
    }
    if (!moves) return false;
    EditStep step(song, "transpose", {}, true);
    for (int32_t i = song[SONG_LIST].next; i != 0; i = song[i].next) {
        MidiEvent& e = song[i];
        if (IsChosenNote(e, channels)) e.data1 = static_cast<int16_t>(TransposedNote(e.data1, shift));
    }
    return true;
}

void ConvertToGM(Song& song) {
    EditStep step(song, "convert to GM", {}, true);
    for (int32_t i = song[SONG_LIST].next; i != 0; i = song[i].next) {
        // DeleteEvent steps back to the previous record, so the walk goes on with the next one.
        if (song[i].status == kSysExEvent || IsBankSelect(song[i])) song.DeleteEvent(i);
    }
    // Inserted right after the list head at time 0, so it comes before every remaining event.
    song.InsertEvent(SONG_LIST, SONG_LIST, 0, kSysExEvent, 0, 0, kGeneralMidiSystemOn, 0);
}

void ConvertToType0(Song& song) {
    // The events keep their track numbers; with one track the writer puts all of them into it.
    EditStep step(song, "type 0", {}, true);
    song.fileFormat = 0;
    song.trackCount = 1;
}

}  // namespace corvane
