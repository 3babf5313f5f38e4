/*
 * Drives the main window's Edit menu against a two-track song loaded from a written MIDI file,
 * then checks the song's events. Each dialog test arranges WhenModal before it triggers the menu
 * entry, so the callback runs once the modal dialog is open and ends it with a button press. Notes
 * reads the song's linked event list. Changed and undoCaption show whether an undo step was
 * recorded. Transpose cases undo each change, so every case starts from the song as loaded.
 */
#include <gtest/gtest.h>

#include <QApplication>
#include <QKeyEvent>
#include <QLineEdit>

#include "core/songstore/song.h"
#include "tests/support/modal.h"
#include "tests/support/smf_builder.h"
#include "tests/support/window_fixture.h"
#include "ui/editing/frm_transpose.h"

namespace corvane {
namespace {

// Two tracks: a bank select, a system-exclusive message and a note on channel 1; a drum on channel 10.
test::Bytes TwoTracks() {
    using namespace test;  // NOLINT
    // Format 1 at 96 ticks a beat, with each note lasting 96 ticks; the merged list holds both
    // note-ons at time 0 before both note-offs at 96.
    return Smf(1, 96,
               {Track({Ev(0, {0xB0, 0x00, 0x01}), Ev(0, {0xF0, 0x05, 0x41, 0x10, 0x42, 0x12, 0xF7}),
                       Ev(0, {0x90, 60, 90}), Ev(96, {0x80, 60, 0}), EndOfTrack()}),
                Track({Ev(0, {0x99, 36, 90}), Ev(96, {0x89, 36, 0}), EndOfTrack()})});
}

class SongEditsWindowTest : public test::WindowTest {
protected:
    // Writes the file that SetUp then loads.
    void BeforeWindow() override { Write("two.mid", TwoTracks()); }
    void SetUp() override {
        WindowTest::SetUp();
        // ASSERT makes a failed load a fatal failure in SetUp, so the test body does not run
        // against an empty song.
        ASSERT_TRUE(Load("two.mid"));
    }

    // The note numbers of the song's note-ons and note-offs, by channel (1 and 10).
    std::vector<std::pair<int, int>> Notes() const {
        std::vector<std::pair<int, int>> out;
        const Song& song = app_.song;
        // Follows next links from the SONG_LIST head until index 0, which ends the list.
        for (int32_t i = song[SONG_LIST].next; i != 0; i = song[i].next) {
            // Statuses 128 to 159 are note-offs and note-ons on any channel. The low four bits
            // plus one give the channel: for 0x99 = 153, 153 & 15 = 9, so channel 10.
            if (song[i].status >= 128 && song[i].status <= 159) out.push_back({(song[i].status & 15) + 1, song[i].data1});
        }
        return out;
    }
    // Sends a single key press, with no release, straight to the widget.
    static void Type(QWidget* widget, Qt::Key key, const QString& text) {
        QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier, text);
        QApplication::sendEvent(widget, &press);
    }
};

TEST_F(SongEditsWindowTest, TransposeFromTheMenuMovesAllButTheDrums) {
    const auto before = Notes();
    ASSERT_EQ(before, (std::vector<std::pair<int, int>>{{1, 60}, {10, 36}, {1, 60}, {10, 36}}));

    // Cancel first: nothing changes.
    bool shown = false;
    // Index 20 reads +8, and Cancel must throw it away.
    test::WhenModal<frmTranspose>([&](frmTranspose* dialog) {
        shown = true;
        dialog->Combo1->setCurrentIndex(20);
        dialog->Command2->click();
    });
    Entry("mnuEditTranspose")->trigger();
    ASSERT_TRUE(shown);
    EXPECT_EQ(Notes(), before);
    // Cancel records no undo step either, so the caption stays empty.
    EXPECT_FALSE(app_.song.Changed());
    EXPECT_EQ(app_.song.undoCaption, "");

    test::WhenModal<frmTranspose>([&](frmTranspose* dialog) {
        EXPECT_EQ(dialog->windowTitle(), "Transpose");
        EXPECT_EQ(dialog->Label1->text(), "Increase/decrease semitones");
        EXPECT_EQ(dialog->Label2->text(), "Apply to channels:");
        EXPECT_EQ(dialog->Command1->text(), "OK");
        EXPECT_EQ(dialog->Command2->text(), "Cancel");
        EXPECT_EQ(dialog->Combo1->toolTip(), "+ 12 is one octave higher. -12 is one octave lower.");
        // The 25 items run from -12 to +12, so index i reads i - 12 and index 12 is 0.
        ASSERT_EQ(dialog->Combo1->count(), 25);
        EXPECT_EQ(dialog->Combo1->itemText(0), "-12");
        EXPECT_EQ(dialog->Combo1->itemText(11), "-1");
        EXPECT_EQ(dialog->Combo1->itemText(13), "+1");
        EXPECT_EQ(dialog->Combo1->itemText(24), "+12");
        EXPECT_EQ(dialog->Combo1->currentText(), "0") << "each opening starts at no shift";

        // Four rows of four boxes, channel 10 alone unchecked.
        const QRect first = dialog->Channel[0]->geometry();
        for (size_t i = 0; i < 16; ++i) {
            const QCheckBox* box = dialog->Channel[i];
            EXPECT_EQ(box->text(), QString::number(i + 1));
            EXPECT_EQ(box->isChecked(), i != 9) << i;
            EXPECT_TRUE(box->isVisible()) << i;
            // Column is i % 4 and row is i / 4, each one box width or height from the first box.
            // Box 9, channel 10, sits in row 2, column 1.
            EXPECT_EQ(box->x(), first.x() + static_cast<int>(i % 4) * first.width()) << i;
            EXPECT_EQ(box->y(), first.y() + static_cast<int>(i / 4) * first.height()) << i;
        }

        // Choosing an item is kept; typing into the box is undone.
        dialog->Combo1->setCurrentIndex(15);
        // Index 15 is +3. Typing 7 after it makes text that matches no item, so the keystroke is
        // undone and index 15 stays.
        Type(dialog->Combo1->lineEdit(), Qt::Key_7, "7");
        EXPECT_EQ(dialog->Combo1->currentText(), "+3");
        EXPECT_EQ(dialog->Combo1->currentIndex(), 15);
        dialog->Command1->click();
    });
    Entry("mnuEditTranspose")->trigger();
    // Only channel 1 moves, 60 + 3 = 63; channel 10's unchecked box keeps the drum at 36.
    EXPECT_EQ(Notes(), (std::vector<std::pair<int, int>>{{1, 63}, {10, 36}, {1, 63}, {10, 36}}));
    EXPECT_TRUE(app_.song.Changed());
    EXPECT_EQ(app_.song.undoCaption, "Undo transpose");
}

TEST_F(SongEditsWindowTest, TransposeTakesTypedShiftsAndAnEmptyChoiceRecordsNoStep) {
    struct Case {
        const char* typed;   // keys typed into the emptied box
        bool noChannel;      // every channel box unchecked
        int note;            // channel 1's note afterwards (60 before)
        const char* shown;   // the box when OK is pressed
    } const cases[] = {
        {"2", false, 62, "+2"},  {"+2", false, 62, "+2"}, {"-5", false, 55, "-5"}, {"12", false, 72, "+12"},
        {"0", false, 60, "0"},   {"13", false, 61, "+1"},  // "13" is undone back to "1"
        {"3", true, 60, "+3"},   {"-", false, 60, "0"},    // a sign alone keeps the item there was
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.typed);
        QString shown;
        test::WhenModal<frmTranspose>([&](frmTranspose* dialog) {
            // The box is emptied so the typed keys alone make its text, each sent as its own key
            // press.
            dialog->Combo1->lineEdit()->clear();
            for (const char c : std::string(k.typed)) {
                QKeyEvent press(QEvent::KeyPress, Qt::Key_unknown, Qt::NoModifier, QString(QChar(c)));
                QApplication::sendEvent(dialog->Combo1->lineEdit(), &press);
            }
            // With no channel checked, a +3 shift moves nothing, so like 0 it must record no step.
            if (k.noChannel) {
                for (QCheckBox* box : dialog->Channel) box->setChecked(false);
            }
            dialog->Command1->click();
            shown = dialog->Combo1->currentText();
        });
        Entry("mnuEditTranspose")->trigger();
        EXPECT_EQ(shown, k.shown);
        EXPECT_EQ(Notes(), (std::vector<std::pair<int, int>>{{1, k.note}, {10, 36}, {1, k.note}, {10, 36}}));
        // Any note other than 60 shows the shift reached channel 1; for example, -5 gives 55.
        const bool moved = k.note != 60;
        EXPECT_EQ(app_.song.Changed(), moved);
        EXPECT_EQ(app_.song.undoCaption, moved ? "Undo transpose" : "") << "no step for a shift that moves nothing";
        if (moved) {
            // Undo returns the song to 60 for the next case. The ASSERT stops the loop if a step
            // is left over.
            Entry("mnuEditUndo")->trigger();
            EXPECT_FALSE(app_.song.Changed()) << "undone back to the song as loaded";
            ASSERT_EQ(app_.song.undoCaption, "");
        }
    }
}

TEST_F(SongEditsWindowTest, ConvertToGmAndToOneTrackFromTheMenu) {
    // Converting puts one system-exclusive event first. It drops the song's own system-exclusive
    // event and its bank select, controller 0 on status 176.
    Entry("mnuEditGM")->trigger();
    const Song& song = app_.song;
    const int32_t first = song[SONG_LIST].next;
    EXPECT_EQ(song[first].status, kSysExEvent);
    EXPECT_EQ(song[first].text, "F0 7E 7F 09 01 F7");
    int sysEx = 0, bankSelects = 0;
    // The count covers the whole list, so a second system-exclusive event or a leftover controller
    // 0 would show up.
    for (int32_t i = first; i != 0; i = song[i].next) {
        sysEx += song[i].status == kSysExEvent;
        bankSelects += song[i].status == 176 && song[i].data1 == 0;
    }
    EXPECT_EQ(sysEx, 1);
    EXPECT_EQ(bankSelects, 0);
    EXPECT_TRUE(song.Changed());
    EXPECT_EQ(song.undoCaption, "Undo convert to GM");

    // Marking the song saved here puts the saved point between the two steps, and the Undo below
    // returns to it.
    app_.song.MarkSaved();
    ASSERT_EQ(song.trackCount, 2);
    Entry("mnuEditType0")->trigger();
    // Format 0 has a single track, so the two tracks become one.
    EXPECT_EQ(song.fileFormat, 0);
    EXPECT_EQ(song.trackCount, 1);
    EXPECT_TRUE(song.Changed());
    EXPECT_EQ(song.undoCaption, "Undo type 0");
    // Calls the slot directly rather than the menu entry. Undo takes back only the newest step.
    window_->mnuEditUndo_Click();
    EXPECT_EQ(song.trackCount, 2);
    EXPECT_FALSE(song.Changed()) << "back to the song as saved";
    EXPECT_EQ(song.undoCaption, "Undo convert to GM") << "the step before is next";
}

}  // namespace
}  // namespace corvane
