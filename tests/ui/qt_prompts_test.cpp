#include "ui/common/qt_prompts.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QKeyEvent>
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
        box->close();
        stillOpenAfterEscape = box->isVisible();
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

}  // namespace
}  // namespace corvane
