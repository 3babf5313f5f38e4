#include "core/editing/transpose.h"

#include "core/songstore/song.h"

namespace corvane {

namespace {

constexpr const char* kGeneralMidiSystemOn = "F0 7E 7F 09 01 F7";

bool IsBankSelect(const MidiEvent& e) { return e.status >= 176 && e.status <= 191 && (e.data1 == 0 || e.data1 == 32); }

}  // namespace

ChannelChoice DefaultTransposeChannels() {
    ChannelChoice channels;
    channels.fill(true);
    channels[9] = false;
    return channels;
}

int TransposedNote(int note, int shift) {
    int n = note + shift;
    if (n < 1) n += 12;
    if (n > 127) n -= 12;
    return n;
}

void TransposeSong(Song& song, int shift, const ChannelChoice& channels) {
    EditStep step(song, "transpose", {}, true);
    for (int32_t i = song[SONG_LIST].next; i != 0; i = song[i].next) {
        MidiEvent& e = song[i];
        // Note-offs and note-ons of one note move alike, so they stay pairs.
        if (e.status < 128 || e.status > 159 || !channels[static_cast<size_t>(e.status & 15)]) continue;
        e.data1 = static_cast<int16_t>(TransposedNote(e.data1, shift));
    }
    // A changed song that could be lost unsaved: the save question guards it.
    song.MarkSongChanged();
}

void ConvertToGM(Song& song) {
    EditStep step(song, "convert to GM", {}, true);
    for (int32_t i = song[SONG_LIST].next; i != 0; i = song[i].next) {
        // DeleteEvent steps back to the previous record, so the walk goes on with the next one.
        if (song[i].status == kSysExEvent || IsBankSelect(song[i])) song.DeleteEvent(i);
    }
    song.InsertEvent(SONG_LIST, SONG_LIST, 0, kSysExEvent, 0, 0, kGeneralMidiSystemOn, 0);
    song.MarkSongChanged();
}

void ConvertToType0(Song& song) {
    // The events keep their track numbers; with one track the writer puts all of them into it.
    EditStep step(song, "type 0", {}, true);
    song.fileFormat = 0;
    song.trackCount = 1;
    song.MarkSongChanged();
}

}  // namespace corvane
