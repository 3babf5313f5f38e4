/*
 * Checks the Qt-backed prompts against real message, font and colour dialogs. Each check registers
 * a WhenModal handler before the prompt call, since the call blocks in the dialog's own loop. The
 * handler runs while the dialog is open and answers it with a button or a key. The test then
 * checks what the prompt call returned.
 */
#include "ui/common/qt_prompts.h"

#include <gtest/gtest.h>

#include <QAbstractItemModel>
#include <QApplication>
#include <QColorDialog>
#include <QDialogButtonBox>
#include <QFontDialog>
#include <QKeyEvent>
#include <QListView>
#include <QMessageBox>
#include <QPushButton>

#include "tests/support/modal.h"

namespace corvane {
namespace {

// Escape on "save it?" must not be taken for No, which would discard the user's changes.
TEST(QtPrompts, AYesNoQuestionIsAnsweredOnlyByItsButtons) {
    QtPrompts prompts;
    bool stillOpenAfterEscape = false;
    test::WhenModal<QMessageBox>([&](QMessageBox* box) {
        QKeyEvent escape(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
        QApplication::sendEvent(box, &escape);
        // After Escape, a close request is tried as well, and the box is expected to stay open
        // through both.
        box->close();
        stillOpenAfterEscape = box->isVisible();
        // Only this click answers the box, so YesNo returns true.
        box->button(QMessageBox::Yes)->click();
    });
    EXPECT_TRUE(prompts.YesNo("File has been changed, save it?"));
    EXPECT_TRUE(stillOpenAfterEscape);

    test::WhenModal<QMessageBox>([](QMessageBox* box) {
        EXPECT_EQ(box->windowTitle(), "MIDI ERROR");
        EXPECT_EQ(box->text(), "Hardware not ready! ");
        box->button(QMessageBox::Ok)->click();
    });
    prompts.Message("Hardware not ready! ", Prompts::Icon::Exclamation, "MIDI ERROR");
}

// The save question's buttons give their answers, and Escape calls the action off rather than
// throwing the changes away.
TEST(QtPrompts, TheSaveQuestionAnswersSaveDiscardOrCancel) {
    QtPrompts prompts;
    struct Case {
        const char* name;
        QMessageBox::StandardButton button;  // NoButton: Escape
        Prompts::SaveAnswer answer;
    };
    const Case cases[] = {
        {"Save", QMessageBox::Save, Prompts::SaveAnswer::Save},
        {"Discard", QMessageBox::Discard, Prompts::SaveAnswer::Discard},
        {"Cancel", QMessageBox::Cancel, Prompts::SaveAnswer::Cancel},
        {"Escape", QMessageBox::NoButton, Prompts::SaveAnswer::Cancel},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        test::WhenModal<QMessageBox>([&c](QMessageBox* box) {
            EXPECT_EQ(box->text(), "File has been changed, save it?");
            if (c.button != QMessageBox::NoButton) {
                box->button(c.button)->click();
                // A button answers the box; the Escape case goes on to the key below.
                return;
            }
            QKeyEvent escape(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
            QApplication::sendEvent(box, &escape);
        });
        EXPECT_EQ(prompts.SaveDiscardCancel("File has been changed, save it?"), c.answer);
    }
}

// The font dialog opens with the set's font, offers only fixed-pitch families when asked, and
// gives back the font and the colour chosen with its "Colour..." button.
TEST(QtPrompts, TheFontDialogOffersTheSetsFontAndAColour) {
    QtPrompts prompts;
    struct Case {
        bool fixedPitchOnly;
        bool offersProportional;
    };
    // With fixed pitch only, the serif family is expected to be left out; without it, the serif
    // family is offered.
    for (const Case c : {Case{true, false}, Case{false, true}}) {
        SCOPED_TRACE(c.fixedPitchOnly);
        bool offersMono = false, offersProportional = false;
        test::WhenModal<QFontDialog>([&](QFontDialog* dialog) {
            const QFont preset = dialog->currentFont();
            EXPECT_EQ(preset.family(), "DejaVu Sans Mono");
            EXPECT_EQ(preset.pointSize(), 10);
            EXPECT_TRUE(preset.italic());
            // Family names are read from every list view in the dialog, so the test relies on no
            // inner widget's name.
            for (const QListView* list : dialog->findChildren<QListView*>()) {
                const QAbstractItemModel* model = list->model();
                for (int row = 0; row < model->rowCount(); ++row) {
                    const QString family = model->index(row, 0).data().toString();
                    offersMono |= family == "DejaVu Sans Mono";
                    offersProportional |= family == "DejaVu Serif";
                }
            }
            QFont chosen("DejaVu Sans Mono", 15);
            chosen.setBold(true);
            dialog->setCurrentFont(chosen);
            // Handler for the colour dialog that the Colour button opens, set before the click
            // because that dialog is modal too.
            test::WhenModal<QColorDialog>([](QColorDialog* colours) {
                colours->setCurrentColor(QColor(0x10, 0x20, 0x30));
                colours->accept();
            });
            auto* colourButton = dialog->findChild<QPushButton*>("colourButton");
            ASSERT_NE(colourButton, nullptr);
            colourButton->click();
            dialog->findChild<QDialogButtonBox*>()->button(QDialogButtonBox::Ok)->click();
        });
        ChosenFont chosen;
        // The set as filled here: family, point size 10, four flags of which the second matches
        // the preset's italic, and a colour. The last field asks for fixed-pitch families only.
        ASSERT_TRUE(prompts.ChooseFont({{"DejaVu Sans Mono", 10, false, true, false, false, 0xFF}, c.fixedPitchOnly}, chosen));
        EXPECT_TRUE(offersMono);
        EXPECT_EQ(offersProportional, c.offersProportional);
        EXPECT_EQ(chosen.name, "DejaVu Sans Mono");
        EXPECT_EQ(chosen.size, 15.0);
        EXPECT_TRUE(chosen.bold);
        EXPECT_FALSE(chosen.italic);
        // Red 0x10 lands in the low byte and blue 0x30 in the high one, giving 0x302010.
        EXPECT_EQ(chosen.colour, 0x302010u);
    }

    // Rejected: ChooseFont returns false and leaves the font it was given unchanged.
    test::WhenModal<QFontDialog>([](QFontDialog* dialog) { dialog->reject(); });
    ChosenFont untouched{"kept", 3, false, false, false, false, 7};
    EXPECT_FALSE(prompts.ChooseFont({}, untouched));
    EXPECT_EQ(untouched.name, "kept");
}

}  // namespace
}  // namespace corvane
