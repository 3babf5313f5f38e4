/*
 * Checks the MIDI-out menu and the mixer window through the shared window fixture. The menu test
 * triggers entries by position, then reads back which entry is checked, which devices the fake
 * opened and which messages were shown. The mixer test drives one volume knob through the press,
 * move and release handlers, then follows the song event the drag made through undo and a new
 * song.
 */
#include "ui/playback/frm_mixer.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QMenu>

#include "core/playback/midi_out.h"
#include "core/playback/mixer.h"
#include "core/songstore/song.h"
#include "tests/support/window_fixture.h"

namespace corvane {
namespace {

class SoundWindowsTest : public test::WindowTest {
protected:
    // Set before the window exists, so BuildMidiOutMenu in SetUp lists these two fake ports after
    // the fixed entries.
    void BeforeWindow() override { devices_.names = {"Synth Port A", "Synth Port B"}; }
    void SetUp() override {
        WindowTest::SetUp();
        window_->BuildMidiOutMenu();
        song_.NewSong();
    }

    // Menu texts in menu order; with checkedOnly, only the marked ones, so an empty list means
    // nothing is marked.
    QStringList Entries(bool checkedOnly) const {
        QStringList out;
        for (QAction* a : window_->OutEntries()) {
            if (!checkedOnly || a->isChecked()) out << a->text();
        }
        return out;
    }

    Song& song_ = app_.song;
    MidiOut& midiOut_ = app_.midiOut;
    Mixer& mixer_ = app_.mixer;
};

TEST_F(SoundWindowsTest, TheMidiOutMenuListsTheDevicesAndMarksTheChoice) {
    EXPECT_EQ(Entries(false), (QStringList{"Device not enabled", "Built-in synthesizer", "Synth Port A", "Synth Port B"}));
    EXPECT_EQ(Entries(true), QStringList{"Built-in synthesizer"});
    EXPECT_TRUE(midiOut_.IsOpen());

    // Two fixed entries come before the devices, so entry 3 is device 1. The -1 opened first is
    // the built-in synthesizer, checked at start.
    window_->OutEntries()[3]->trigger();
    EXPECT_EQ(Entries(true), QStringList{"Synth Port B"});
    EXPECT_EQ(devices_.opened, (std::vector<int>{-1, 1}));

    // Makes the next open of device 0 fail, so triggering entry 2 marks the refused port yet
    // leaves the output closed and shows one message.
    devices_.openResults[0] = kMidiNotReady;
    window_->OutEntries()[2]->trigger();
    EXPECT_EQ(Entries(true), QStringList{"Synth Port A"}) << "the mark stays on the refused choice";
    EXPECT_FALSE(midiOut_.IsOpen());
    EXPECT_EQ(prompts_.messages, std::vector<std::string>{"Hardware not ready! "});

    window_->OutEntries()[0]->trigger();
    EXPECT_EQ(Entries(true), QStringList{"Device not enabled"});
}

TEST_F(SoundWindowsTest, TheMixerShowsAndChangesChannelVolumes) {
    Entry("mnuMixer")->trigger();
    frmMixer* mixer = window_->mixerWindow();
    ASSERT_TRUE(mixer->isVisible());
    EXPECT_EQ(mixer->windowTitle(), "Mixer");
    EXPECT_EQ(mixer->lblVoiceName[9]->text(), "Drums");
    EXPECT_EQ(mixer->lblVolume[4]->text(), "100");
    EXPECT_DOUBLE_EQ(mixer->KnobLeft(4), Mixer::KnobLeftForValue(100));

    // Drag channel 4's knob far to the left, then a little to the right.
    mixer->lblVolume_MouseDown(4, 100);
    mixer->lblVolume_MouseMove(4, -5000);
    EXPECT_EQ(mixer->lblVolume[4]->text(), "0");
    ASSERT_NE(mixer_.channelVolumeEvent[4], 0);
    const int32_t event = mixer_.channelVolumeEvent[4];
    // The new volume event is linked in right after the list head.
    EXPECT_EQ(song_[SONG_LIST].next, event);
    // After the clamp at 0, a move 140 past the press point is expected to read 10, at 14 units a
    // step.
    mixer->lblVolume_MouseMove(4, 100 + 14 * 10);
    mixer->lblVolume_MouseUp();
    EXPECT_EQ(mixer_.channelVolumeEvent[4], event);
    EXPECT_EQ(song_[event].data2, 10);
    EXPECT_TRUE(song_.Changed());
    mixer->lblVolume_MouseMove(4, 5000);
    EXPECT_EQ(song_[event].data2, 10) << "moves after the button is up do nothing";
    // Control change 7 on channel 4, sent once for each value set. The release and the late move
    // add nothing.
    EXPECT_EQ(devices_.log, (std::vector<SentMessage>{Short(0xB4, 7, 0), Short(0xB4, 7, 10)}));

    // A second drag is a step of its own: Undo takes the drags back one at a time.
    mixer->lblVolume_MouseDown(4, 100);
    mixer->lblVolume_MouseMove(4, 100 + 14 * 5);
    mixer->lblVolume_MouseUp();
    EXPECT_EQ(song_[event].data2, 15);
    // The first Undo takes 15 back to 10 and the second removes the event itself. A third finds
    // nothing, since NewSong left no step to undo.
    ASSERT_TRUE(song_.Undo());
    EXPECT_EQ(song_[event].data2, 10);
    ASSERT_TRUE(song_.Undo());
    EXPECT_NE(song_[SONG_LIST].next, event) << "the first drag made the event";
    EXPECT_FALSE(song_.Undo());

    mixer->btnExit->click();
    EXPECT_FALSE(mixer->isVisible());

    // A new song forgets the volume events of the old one.
    song_.MarkSaved();
    window_->mnuFilNew_Click();
    EXPECT_EQ(mixer_.channelVolumeEvent[4], 0);
    EXPECT_EQ(mixer->lblVolume[4]->text(), "100");
}

}  // namespace
}  // namespace corvane
