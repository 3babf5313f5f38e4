/*
 * Drives the main window's bar clipboard through the Edit menu: the Copy, Cut and Paste dialogs,
 * and the Undo and Redo entries, whose texts name the step they would take. Each test starts from
 * a new song of four notes and counts the song's events to see what a step changed. A modal dialog
 * is answered by a handler registered with WhenModal before the menu call that opens it. The paste
 * window opens without blocking, so the tests drive it directly once the call returns.
 */
#include <gtest/gtest.h>

#include <QApplication>

#include "core/songstore/song.h"
#include "tests/support/modal.h"
#include "tests/support/window_fixture.h"
#include "ui/editing/frm_bars.h"

namespace corvane {
namespace {

class BarClipboardWindowTest : public test::WindowTest {
protected:
    void SetUp() override {
        WindowTest::SetUp();
        app_.song.NewSong();
        int32_t at = SONG_LIST;
        // InsertEvent returns the new event's index, so each note goes after the one before it:
        // keys 60 to 63 at ticks 0, 1920, 3840 and 5760.
        for (int bar = 0; bar < 4; ++bar) at = app_.song.InsertEvent(SONG_LIST, at, bar * 1920, 0x90, 60 + bar, 100, {}, 0);
    }
    int Events() const {
        // Walks the song list from its head until the next index is 0.
        int n = 0;
        for (int32_t i = app_.song[SONG_LIST].next; i != 0; i = app_.song[i].next) ++n;
        return n;
    }
};

// All typed pairs go through one run of the dialog. The messages are cleared before each OK, so
// each step records only its own, and visibility after OK tells whether the dialog stayed open.
// Only the last pair, bars 2 to 3, closes it and fills the clipboard.
TEST_F(BarClipboardWindowTest, TheCopyDialogSaysWhatIsWrongAndStaysOpen) {
    EXPECT_FALSE(Entry("mnuEditPaste")->isEnabled()) << "nothing to paste yet";
    struct Typed {
        QString from, thru;
        std::vector<std::string> messages;
        bool open;
    } const steps[] = {
        {"3", "2", {"Invalid range"}, true},
        {"", "2", {"Bar from invalid"}, true},
        {"10000", "2", {}, true},  // nothing happens at all
        {"2", "3", {}, false},
    };
    std::vector<std::vector<std::string>> shown;
    std::vector<bool> open;
    // Registered before mnuEditCopy_Click so that it answers the modal dialog that call opens.
    test::WhenModal<frmCopy>([&](frmCopy* d) {
        EXPECT_EQ(d->txtBarFrom->toolTip(), "First bar in the range.");
        EXPECT_EQ(d->txtBarThru->toolTip(), "Last bar in the range");
        for (const Typed& t : steps) {
            prompts_.messages.clear();
            d->txtBarFrom->setText(t.from);
            d->txtBarThru->setText(t.thru);
            d->btnOK->click();
            shown.push_back(prompts_.messages);
            open.push_back(d->isVisible());
        }
    });
    window_->mnuEditCopy_Click();
    for (size_t i = 0; i < std::size(steps); ++i) {
        EXPECT_EQ(shown[i], steps[i].messages) << i;
        EXPECT_EQ(open[i], steps[i].open) << i;
    }
    EXPECT_TRUE(Entry("mnuEditPaste")->isEnabled());
    EXPECT_FALSE(Entry("mnuEditUndo")->isEnabled()) << "a copy leaves nothing to undo";
    EXPECT_FALSE(app_.song.Changed());
}

TEST_F(BarClipboardWindowTest, CutPasteAndUndo) {
    test::WhenModal<frmCut>([](frmCut* d) {
        d->txtBarFrom->setText("2");
        d->txtBarThru->setText("2");
        d->btnOK->click();
    });
    window_->mnuEditCut_Click();
    EXPECT_EQ(Entry("mnuEditUndo")->text(), "Undo cut");
    EXPECT_TRUE(app_.song.Changed());
    // Cutting bar 2 leaves three of the four notes, plus 16 other events.
    EXPECT_EQ(Events(), 3 + 16);

    window_->mnuEditPaste_Click();  // shown without waiting
    frmPaste* paste = window_->pasteWindow();
    ASSERT_NE(paste, nullptr);
    EXPECT_TRUE(paste->isVisible());
    paste->txtBarDestiny->setText("0");
    prompts_.messages.clear();
    paste->btnOK->click();
    // Bar 0 is refused, and the window stays open for the second try at bar 1.
    EXPECT_EQ(prompts_.messages, std::vector<std::string>{"Bar invalid"});
    paste->txtBarDestiny->setText("1");
    paste->btnOK->click();
    EXPECT_FALSE(paste->isVisible());
    EXPECT_EQ(Entry("mnuEditUndo")->text(), "Undo paste");
    EXPECT_EQ(Events(), 4 + 16 * 3);

    // Marks the song saved first, so the Changed check below can only pass if the undo itself
    // marks the song changed.
    app_.song.MarkSaved();
    window_->mnuEditUndo_Click();
    EXPECT_EQ(Events(), 3 + 16) << "the song as it was before the paste";
    EXPECT_EQ(Entry("mnuEditUndo")->text(), "Undo cut") << "the step before is next";
    EXPECT_EQ(Entry("mnuEditRedo")->text(), "Redo paste");
    EXPECT_TRUE(app_.song.Changed()) << "an undo changes what would be saved";
    window_->mnuEditUndo_Click();
    EXPECT_EQ(Events(), 4) << "the song as it was loaded";
    EXPECT_EQ(Entry("mnuEditUndo")->text(), "Undo");
    EXPECT_FALSE(Entry("mnuEditUndo")->isEnabled());
    EXPECT_TRUE(Entry("mnuEditPaste")->isEnabled()) << "the cut bars stay on the clipboard";
}

// What was copied belongs to its song: New or loading another song lets it go, and a paste the
// song cannot hold is refused with a message, the dialog left open for another bar.
TEST_F(BarClipboardWindowTest, TheClipboardGoesWithItsSongAndAPasteTooLongIsRefused) {
    app_.song.header() = {32767, 4, 1, 120};  // bars of 524272 ticks: 4096 fit in a song
    auto copy = [this](const char* thru) {
        test::WhenModal<frmCopy>([thru](frmCopy* d) {
            d->txtBarFrom->setText("1");
            d->txtBarThru->setText(thru);
            d->btnOK->click();
        });
        window_->mnuEditCopy_Click();
    };
    // 5000 bars reach past the 4096 that fit, so the paste below must be refused.
    copy("5000");
    ASSERT_TRUE(Entry("mnuEditPaste")->isEnabled());
    window_->mnuEditPaste_Click();
    frmPaste* paste = window_->pasteWindow();
    paste->txtBarDestiny->setText("1");
    prompts_.messages.clear();
    paste->btnOK->click();
    EXPECT_EQ(prompts_.messages,
              std::vector<std::string>{"The bars cannot be pasted at bar 1: the song would be longer than a MIDI file can hold."});
    EXPECT_TRUE(paste->isVisible());
    EXPECT_EQ(Events(), 4);
    EXPECT_FALSE(app_.song.Changed());
    EXPECT_FALSE(Entry("mnuEditUndo")->isEnabled());

    // A second copy replaces the clipboard while the paste window is still open. NewSong then
    // empties the clipboard, disables Paste and hides that window.
    copy("1");
    paste->txtBarDestiny->setText("2");
    app_.song.NewSong();
    EXPECT_FALSE(Entry("mnuEditPaste")->isEnabled()) << "nothing of the old song to paste";
    EXPECT_FALSE(paste->isVisible());
    EXPECT_TRUE(app_.song.clipboard.empty());
}

// A change too large for the undo history is made all the same, and the Undo entry says why
// it cannot be taken back.
TEST_F(BarClipboardWindowTest, TheUndoEntrySaysWhenAChangeWasTooLargeToKeep) {
    app_.song.undoHistory().SetLimit(400);  // a step of a few records at most
    // A type 0 conversion fits under the limit, so Undo names it.
    window_->mnuEditType0_Click();
    EXPECT_EQ(Entry("mnuEditUndo")->text(), "Undo type 0");
    window_->mnuEditGM_Click();  // a General MIDI reset goes in front of all four notes: too large here
    EXPECT_EQ(Events(), 5);
    EXPECT_EQ(Entry("mnuEditUndo")->text(), "Undo unavailable: the change was too large to keep");
    EXPECT_FALSE(Entry("mnuEditUndo")->isEnabled());
    // A change that fits again makes Undo available once more.
    window_->mnuEditType0_Click();
    EXPECT_EQ(Entry("mnuEditUndo")->text(), "Undo type 0");
    EXPECT_TRUE(Entry("mnuEditUndo")->isEnabled());
}

// Edit > Redo names and brings back each step undone, until a new change; New clears both.
TEST_F(BarClipboardWindowTest, RedoBringsBackWhatUndoTookUntilANewChange) {
    test::WhenModal<frmCut>([](frmCut* d) {
        d->txtBarFrom->setText("2");
        d->txtBarThru->setText("2");
        d->btnOK->click();
    });
    // The cut and paste of CutPasteAndUndo, both undone, leave two steps to redo. The table then
    // redoes them in order and checks the event count and both entry texts each time.
    window_->mnuEditCut_Click();
    window_->mnuEditPaste_Click();
    window_->pasteWindow()->txtBarDestiny->setText("1");
    window_->pasteWindow()->btnOK->click();
    window_->mnuEditUndo_Click();
    window_->mnuEditUndo_Click();
    EXPECT_EQ(Events(), 4);
    EXPECT_EQ(Entry("mnuEditRedo")->text(), "Redo cut");
    EXPECT_TRUE(Entry("mnuEditRedo")->isEnabled());

    struct Step {
        int events;
        QString undo, redo;
    } const redone[] = {{3 + 16, "Undo cut", "Redo paste"}, {4 + 16 * 3, "Undo paste", "Redo"}};
    for (const Step& step : redone) {
        window_->mnuEditRedo_Click();
        EXPECT_EQ(Events(), step.events);
        EXPECT_EQ(Entry("mnuEditUndo")->text(), step.undo);
        EXPECT_EQ(Entry("mnuEditRedo")->text(), step.redo);
    }
    EXPECT_FALSE(Entry("mnuEditRedo")->isEnabled());

    // Undoing the paste and then making a new change drops the paste from Redo.
    window_->mnuEditUndo_Click();
    EXPECT_EQ(Entry("mnuEditRedo")->text(), "Redo paste");
    window_->mnuEditGM_Click();
    EXPECT_EQ(Entry("mnuEditUndo")->text(), "Undo convert to GM");
    EXPECT_EQ(Entry("mnuEditRedo")->text(), "Redo") << "a new change clears Redo";
    EXPECT_FALSE(Entry("mnuEditRedo")->isEnabled());

    window_->mnuEditUndo_Click();
    EXPECT_EQ(Entry("mnuEditRedo")->text(), "Redo convert to GM");
    app_.song.NewSong();
    EXPECT_FALSE(Entry("mnuEditUndo")->isEnabled());
    EXPECT_FALSE(Entry("mnuEditRedo")->isEnabled());
}

}  // namespace
}  // namespace corvane
