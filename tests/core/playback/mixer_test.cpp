/*
 * Checks the mixer's volume sliders: the arithmetic from knob position to volume, and how moving a
 * slider edits the song. The first move on a channel inserts a controller 7 event at time 0 and
 * keeps its index in channelVolumeEvent. Later moves change that event's value. Each move also
 * sends the volume when a device is open. BeginDrag marks where one undo step begins, so every
 * move until the next BeginDrag is undone together.
 */
#include "core/playback/mixer.h"

#include <gtest/gtest.h>

#include "core/playback/midi_out.h"
#include "core/songstore/song.h"
#include "tests/support/recording_midi_device.h"
#include "tests/support/scripted_prompts.h"

namespace corvane {
namespace {

TEST(Mixer, KnobPlaceAndValue) {
    struct Case {
        double knobLeft;
        int value;
    } const cases[] = {
        {2257.5, 0},     // the knob's centre at the track's left end
        {1000, 0},       // dragged past the end
        {4072.5, 127},   // at the right end: 1815 / 14 is 129, limited to 127
        {9000, 127},
        {2400 - 142.5 + 14 * 50, 50},
        {2400 - 142.5 + 14 * 50 - 10, 49},
    };
    // The cases place the knob's centre 142.5 to the right of its left edge and the track's zero
    // at 2400. The value is (left + 142.5 - 2400) / 14 cut to a whole number and held to 0..127:
    // 2957.5 gives 50, and 10 less gives 49.28 and so 49.
    for (const Case& k : cases) EXPECT_EQ(Mixer::ValueOfKnob(Mixer::ClampKnobLeft(k.knobLeft)), k.value) << k.knobLeft;
    EXPECT_DOUBLE_EQ(Mixer::KnobLeftForValue(0), 2257.5);
    EXPECT_DOUBLE_EQ(Mixer::KnobLeftForValue(127), 4072.5);
    EXPECT_DOUBLE_EQ(Mixer::ClampKnobLeft(3000.4), 3000);
}

TEST(Mixer, TheFirstMoveCreatesAVolumeEventAtTheStartLaterMovesChangeIt) {
    RecordingDeviceLayer devices;
    test::ScriptedPrompts prompts;
    MidiOut out(devices, prompts);
    out.BuildMidiOutMenu();
    Song song;
    // The note is inserted right after the list head at time 0, so the song has one event before
    // the first slider move.
    const int32_t note = song.InsertEvent(SONG_LIST, SONG_LIST, 0, 0x93, 60, 100, {}, 0);
    Mixer mixer;
    // A channel without a volume event reads as 100.
    EXPECT_EQ(mixer.ChannelVolume(song, 3), 100) << "a channel without a volume event";

    // The move inserts a new event ahead of the note, sends controller 7 on channel 3 (status
    // 0xB3), and remembers the event in channelVolumeEvent[3].
    mixer.SetChannelVolume(song, out, 3, 80);
    const int32_t volume = mixer.channelVolumeEvent[3];
    ASSERT_NE(volume, 0);
    EXPECT_EQ(song[SONG_LIST].next, volume) << "the very first event of the song";
    EXPECT_EQ(song[volume].next, note);
    EXPECT_EQ(song[volume].time, 0);
    EXPECT_EQ(song[volume].status, 0xB3);
    EXPECT_EQ(song[volume].data1, 7);
    EXPECT_EQ(song[volume].data2, 80);
    EXPECT_TRUE(song.Changed()) << "a new event changes the song too";
    EXPECT_EQ(mixer.ChannelVolume(song, 3), 80);

    // Marking the song saved first shows that merely editing the existing event marks it changed
    // again.
    song.MarkSaved();
    mixer.SetChannelVolume(song, out, 3, 0);
    EXPECT_EQ(mixer.channelVolumeEvent[3], volume) << "later moves change the same event";
    EXPECT_EQ(song[volume].data2, 0);
    EXPECT_TRUE(song.Changed());
    EXPECT_EQ(devices.log, (std::vector<SentMessage>{Short(0xB3, 7, 80), Short(0xB3, 7, 0)}));

    devices.log.clear();
    // SendChannelVolumes resends every channel that has a volume event, in channel order: 3, then
    // 9, after the 9 just sent by the move itself.
    mixer.SetChannelVolume(song, out, 9, 127);
    mixer.SendChannelVolumes(song, out);
    EXPECT_EQ(devices.log,
              (std::vector<SentMessage>{Short(0xB9, 7, 127), Short(0xB3, 7, 0), Short(0xB9, 7, 127)}));
}

TEST(Mixer, WithoutADeviceTheSongStillChanges) {
    RecordingDeviceLayer devices;
    test::ScriptedPrompts prompts;
    MidiOut out(devices, prompts);
    // Entry 0 is saved, so building the menu opens no device and the slider edits only the song.
    out.nPortout = 0;
    out.BuildMidiOutMenu();
    Song song;
    Mixer mixer;
    mixer.SetChannelVolume(song, out, 0, 64);
    EXPECT_EQ(song[mixer.channelVolumeEvent[0]].data2, 64);
    EXPECT_TRUE(devices.log.empty());
}

TEST(Mixer, EachDragOfASliderIsOneUndoStep) {
    RecordingDeviceLayer devices;
    test::ScriptedPrompts prompts;
    MidiOut out(devices, prompts);
    Song song;
    Mixer mixer;
    mixer.BeginDrag();
    // The three moves on channel 2 form one drag and so one undo step, however many values it
    // passes through.
    for (const int value : {90, 80, 70}) mixer.SetChannelVolume(song, out, 2, value);
    mixer.BeginDrag();  // the same slider again, right after
    for (const int value : {60, 50}) mixer.SetChannelVolume(song, out, 2, value);
    mixer.BeginDrag();
    mixer.SetChannelVolume(song, out, 5, 30);

    const int32_t event = mixer.channelVolumeEvent[2];
    // Undo runs from the latest drag back: channel 5's drag first, then the second drag on channel
    // 2 back to 70.
    ASSERT_TRUE(song.Undo());
    EXPECT_EQ(song[event].data2, 50) << "the other slider's drag";
    ASSERT_TRUE(song.Undo());
    EXPECT_EQ(song[event].data2, 70) << "the second drag as a whole";
    EXPECT_EQ(song.redoCaption, "Redo volume");
    ASSERT_TRUE(song.Undo());
    // Undoing the first drag removes the event it created and leaves the song empty. One more Undo
    // finds nothing and returns false.
    EXPECT_EQ(song[SONG_LIST].next, 0) << "the first drag made the event";
    EXPECT_FALSE(song.Undo());
}

}  // namespace
}  // namespace corvane
