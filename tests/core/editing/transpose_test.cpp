/*
 * Tests the whole-song edits: shifting notes by semitones on chosen channels, parsing a typed
 * shift, converting a song to General MIDI, and converting it to a single-track (type 0) file.
 * Each edit is checked for what it changes, what it leaves alone and the undo caption it records,
 * and UndoLastAction must restore the song. Songs are built with the local Append helper or read
 * from SMF bytes made by the smf_builder helpers. Results are compared through test::Events
 * snapshots.
 */
#include "core/editing/transpose.h"

#include <gtest/gtest.h>

#include <tuple>

#include "core/editing/undo_clipboard.h"
#include "core/songstore/midi_file_reader.h"
#include "core/songstore/midi_file_writer.h"
#include "core/songstore/song.h"
#include "tests/support/scripted_prompts.h"
#include "tests/support/smf_builder.h"
#include "tests/support/song_view.h"

namespace corvane {
namespace {

using test::Events;

// Appends an event at the end of the song list.
int32_t Append(Song& song, int32_t time, int status, int data1 = 0, int data2 = 0, std::string text = {}) {
    const int32_t at = song.FindInsertPosition(time, SONG_LIST);
    // Returns the new event's index so that fixtures can look the event up again after an edit.
    return song.InsertEvent(SONG_LIST, at, time, status, data1, data2, std::move(text), 0);
}

TEST(Transpose, NoteRuleFoldsNotesThatLeaveTheRangeBackByAnOctave) {
    struct Case {
        int note, shift, expected;
    };
    const Case cases[] = {
        {60, 0, 60},    {60, 12, 72},  {60, -12, 48},
        {120, 12, 120},  // 132 is above 127, so 12 comes off again
        {115, 12, 127}, {116, 12, 116}, {127, 12, 127},
        {10, -12, 10},   // -2 is below 1, so 12 goes on again
        {2, -3, 11},    {12, -12, 12},  {13, -12, 1},
        {0, 0, 12},      // note 0 counts as below the range even without a shift
        {0, -12, 0},     // folded once only
        {1, -1, 12},    {127, 0, 127},
    };
    // Notes run from 1 to 127, and a shifted note that leaves that range is folded back by one
    // octave, only once. So 116+12=128 gives 116, 2-3=-1 gives 11, and 0-12=-12 gives 0, which is
    // still outside the range.
    for (const Case& c : cases) {
        EXPECT_EQ(TransposedNote(c.note, c.shift), c.expected) << "note " << c.note << " shift " << c.shift;
    }
}

TEST(Transpose, TypedShiftsAreWholeNumbersUpToAnOctaveWithOrWithoutSign) {
    struct Case {
        const char* text;
        std::optional<int> shift;
    } const cases[] = {
        {"2", 2},     {"+2", 2},   {"-2", -2},  {" 7 ", 7},  {"12", 12},     {"+12", 12},   {"-12", -12},
        {"0", 0},     {"-0", 0},   {"02", 2},   {"13", {}},  {"-13", {}},    {"", {}},      {"+", {}},
        {"-", {}},    {"x", {}},   {"2x", {}},  {"1.5", {}}, {"+-2", {}},    {"100", {}},   {"+ 2", {}},
    };
    // SemitonesOfText accepts -12 to 12, with one optional sign directly before the digits,
    // leading zeros and surrounding blanks. Empty text, a bare sign, fractions, trailing letters,
    // a blank after the sign and values beyond an octave give no value.
    for (const Case& k : cases) EXPECT_EQ(SemitonesOfText(k.text), k.shift) << "'" << k.text << "'";
}

TEST(Transpose, DefaultChannelsAreAllButTheDrumChannel) {
    const ChannelChoice channels = DefaultTransposeChannels();
    // Channels are indexed from 0, so index 9 is MIDI channel 10, the General MIDI drum channel.
    for (size_t channel = 0; channel < 16; ++channel) EXPECT_EQ(channels[channel], channel != 9) << channel;
}

// A small song: notes on channels 1, 2 and 10 and the other events that share their channels.
struct TransposeFixture {
    Song song;
    // Indexes of the fixture's events, kept so each one can be read back after the edit.
    int32_t on1, off1, on2, off2, drumOn, drumOff, pressure, control, program, lyric, zero;
    TransposeFixture() {
        // The low four bits of a status are the channel: 144 is a note-on on channel 1, 153 on
        // channel 10, and 128 and 137 are their note-offs. 176 and 192 are a controller and a
        // program change on channel 1; the program's data1 of 60 could pass for a note number.
        on1 = Append(song, 0, 144, 60, 100);
        drumOn = Append(song, 0, 153, 36, 100);
        pressure = Append(song, 10, 160, 60, 50);  // key pressure: not a note
        control = Append(song, 10, 176, 64, 127);
        program = Append(song, 10, 192, 60);
        lyric = Append(song, 20, kLyricEvent, 0, 0, "la");
        // Note 120 on channel 2 tests the top edge: up 12 it would be 132 and folds back to 120.
        on2 = Append(song, 20, 145, 120, 90);
        // Note 0 on channel 3 tests the bottom edge: down 5 it reaches -5 and is folded up to 7.
        zero = Append(song, 30, 146, 0, 90);
        off1 = Append(song, 480, 128, 60, 0);
        drumOff = Append(song, 480, 137, 36, 0);
        off2 = Append(song, 480, 129, 120, 0);
    }
};

TEST(Transpose, MovesTheNotesOfTheChosenChannelsOnly) {
    struct Case {
        const char* name;
        int shift;
        ChannelChoice channels;
        int on1, on2, drum, zero;  // the notes afterwards
        bool step = true;          // an undo step is recorded
    };
    ChannelChoice onlyDrums{};
    onlyDrums[9] = true;
    ChannelChoice none{};
    const Case cases[] = {
        {"default boxes, up 3", 3, DefaultTransposeChannels(), 63, 123, 36, 3},
        {"default boxes, up an octave", 12, DefaultTransposeChannels(), 72, 120, 36, 12},
        {"default boxes, down 5", -5, DefaultTransposeChannels(), 55, 115, 36, 7},
        {"default boxes, no shift: nothing changes", 0, DefaultTransposeChannels(), 60, 120, 36, 0, false},
        {"drums only", 2, onlyDrums, 60, 120, 38, 0},
        {"no channel: nothing changes", 7, none, 60, 120, 36, 0, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TransposeFixture f;
        Song& song = f.song;
        const auto before = Events(song);
        // TransposeSong returns whether it recorded an undo step. A zero shift, or no channel
        // chosen, records none and leaves even note 0 as it is, although TransposedNote(0, 0)
        // alone gives 12.
        EXPECT_EQ(TransposeSong(song, c.shift, c.channels), c.step);

        EXPECT_EQ(song[f.on1].data1, c.on1);
        EXPECT_EQ(song[f.off1].data1, c.on1) << "the note-off follows its note-on";
        EXPECT_EQ(song[f.on2].data1, c.on2);
        EXPECT_EQ(song[f.off2].data1, c.on2);
        EXPECT_EQ(song[f.drumOn].data1, c.drum);
        EXPECT_EQ(song[f.drumOff].data1, c.drum);
        EXPECT_EQ(song[f.zero].data1, c.zero);
        // Everything else is as it was: key pressure, controllers, programs, lyrics, the order.
        const auto after = Events(song);
        ASSERT_EQ(after.size(), before.size());
        for (size_t i = 0; i < after.size(); ++i) {
            auto other = after[i];
            // Statuses 128 to 159 are note-offs and note-ons on all channels. Only their note
            // numbers may differ, so those are copied from before, and every other field, key
            // pressure at 160 included, must match.
            if (song[other.index].status >= 128 && song[other.index].status <= 159) other.data1 = before[i].data1;
            EXPECT_EQ(other, before[i]);
        }
        EXPECT_EQ(song.Changed(), c.step);
        EXPECT_EQ(song.undoCaption, c.step ? "Undo transpose" : "");
        if (!c.step) continue;
        UndoLastAction(song);
        auto undone = Events(song);
        ASSERT_EQ(undone.size(), before.size());
        for (size_t i = 0; i < undone.size(); ++i) {
            undone[i].index = before[i].index;  // the snapshot's copies are new records
            EXPECT_EQ(undone[i], before[i]) << "Undo brings the notes back";
        }
    }
}

TEST(ConvertToGM, RemovesSystemExclusiveAndBankSelectsAndPutsGmOnFirst) {
    Song song;
    Append(song, 0, kSysExEvent, 0, 0, "F0 41 10 42 12 40 00 7F 00 41 F7");  // first in the song
    Append(song, 0, 176, 0, 1);   // bank select on channel 1, both bytes
    Append(song, 0, 176, 32, 0);
    const int32_t volume = Append(song, 0, 176, 7, 90);
    Append(song, 0, 177, 0, 8);   // and on channel 2
    Append(song, 0, 177, 32, 2);
    const int32_t program = Append(song, 0, 192, 5);
    Append(song, 10, kSysExEvent, 0, 0, "F0 43 10 4C 00 00 7E 00 F7");
    const int32_t note = Append(song, 20, 144, 60, 100);
    const int32_t modulation = Append(song, 30, 177, 1, 64);
    const int32_t lyric = Append(song, 40, kLyricEvent, 0, 0, "la");
    Append(song, 480, kSysExEvent, 0, 0, "F0 7E 7F 09 02 F7");  // last in the song
    song.header().tempoBpm = 90;

    ConvertToGM(song);

    const auto events = Events(song);
    // Of the 12 events, the 3 system exclusive messages and the 4 bank selects (controllers 0 and
    // 32 on channels 1 and 2) go, and one reset comes in: 12 - 7 + 1 = 6.
    ASSERT_EQ(events.size(), 6u);
    EXPECT_EQ(events[0].time, 0);
    EXPECT_EQ(events[0].status, kSysExEvent);
    EXPECT_EQ(events[0].text, "F0 7E 7F 09 01 F7");
    // The reset stands at tick 0 in track 1, with no data bytes and no partner.
    EXPECT_EQ(std::make_tuple(events[0].data1, events[0].data2, events[0].partner, events[0].track), std::make_tuple(0, 0, 0, 1));
    // The events that stay keep their records, so the mixer's volume event is still its own.
    const std::vector<int32_t> kept = {volume, program, note, modulation, lyric};
    // events[0] is the reset, so the kept events are compared from events[1] on.
    for (size_t i = 0; i < kept.size(); ++i) EXPECT_EQ(events[i + 1].index, kept[i]);
    EXPECT_EQ(song[volume].data2, 90);
    EXPECT_TRUE(song.Changed());
    EXPECT_EQ(song.undoCaption, "Undo convert to GM");

    UndoLastAction(song);
    // Undo brings back all 12 events, and the tempo, untouched by the conversion, is still 90.
    EXPECT_EQ(Events(song).size(), 12u);
    EXPECT_EQ(song.header().tempoBpm, 90);
}

TEST(ConvertToGM, AnEmptySongGetsTheResetAlone) {
    Song song;
    ConvertToGM(song);
    const auto events = Events(song);
    ASSERT_EQ(events.size(), 1u);
    EXPECT_EQ(events[0].text, "F0 7E 7F 09 01 F7");
}

TEST(ConvertToType0, ASongReadFromThreeTracksIsSavedAsOneTrack) {
    using namespace test;  // NOLINT
    // A format 1 file with three tracks: a conductor track with a tempo meta event, a melody track
    // with a lyric, and a drum track on channel 10.
    const Bytes three = Smf(1, 96,
                            {Track({Meta(0, 0x03, "Conductor"), Meta(0, 0x51, Bytes{0x07, 0xA1, 0x20}), EndOfTrack()}),
                             Track({Meta(0, 0x03, "Melody"), Ev(0, {0x90, 60, 100}), Meta(0, 0x05, "Row"),
                                    Ev(96, {0x80, 60, 0}), EndOfTrack()}),
                             Track({Ev(48, {0x99, 36, 100}), Ev(48, {0x89, 36, 0}), EndOfTrack()})});
    Song song;
    ScriptedPrompts prompts;
    ASSERT_TRUE(ReadSongBytes(song, "three.kar", three.data(), three.size(), prompts));
    ASSERT_EQ(song.trackCount, 3);
    const auto before = Events(song);

    ConvertToType0(song);
    EXPECT_TRUE(song.Changed());
    EXPECT_EQ(song.undoCaption, "Undo type 0");
    EXPECT_EQ(Events(song), before) << "the events keep their track numbers";

    const Bytes written = BuildSongFile(song);
    ASSERT_GE(written.size(), 14u);
    // Bytes 8 to 11 of a Standard MIDI File header hold the format and the track count, two bytes
    // each, big-endian.
    EXPECT_EQ(Bytes(written.begin() + 8, written.begin() + 12), (Bytes{0, 0, 0, 1})) << "format 0, one track";
    Song undone;
    ASSERT_TRUE(ReadSongBytes(undone, "three.kar", three.data(), three.size(), prompts));
    ConvertToType0(undone);
    UndoLastAction(undone);
    EXPECT_EQ(std::tie(undone.fileFormat, undone.trackCount), std::make_tuple(int16_t{1}, 3)) << "undo brings the tracks back";
    size_t chunks = 0;
    // Counts every 4-byte window equal to "MTrk". The bound i + 4 <= size keeps each window inside
    // the buffer.
    for (size_t i = 0; i + 4 <= written.size(); ++i) chunks += Bytes(written.begin() + static_cast<std::ptrdiff_t>(i),
                                                                     written.begin() + static_cast<std::ptrdiff_t>(i) + 4) == Text("MTrk");
    EXPECT_EQ(chunks, 1u);

    // Read back, the one track holds every event in song order, the first track's name at its start.
    Song reread;
    ASSERT_TRUE(ReadSongBytes(reread, "one.kar", written.data(), written.size(), prompts));
    // Reading the written file raises no prompt.
    EXPECT_TRUE(prompts.messages.empty());
    // trackNames is indexed from 1, and the single track takes the first track's name.
    EXPECT_EQ(reread.trackNames[1], "Conductor");
    const auto after = Events(reread);
    ASSERT_EQ(after.size(), before.size());
    for (size_t i = 0; i < after.size(); ++i) {
        EXPECT_EQ(std::tie(after[i].time, after[i].status, after[i].data1, after[i].data2, after[i].text),
                  std::tie(before[i].time, before[i].status, before[i].data1, before[i].data2, before[i].text));
        EXPECT_EQ(after[i].track, 1);
    }
}

}  // namespace
}  // namespace corvane
