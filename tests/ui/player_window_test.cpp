/*
 * Drives the player window over a forty-line karaoke song built in SetUp. It plays until a
 * fake-clock hook presses Stop, types values into the start-bar box, and scrolls the lyric page
 * with buttons and keys. The clock's onSleep hook runs while the player waits between events, so
 * the play test reads the window's state mid-song from inside that hook, and the click that
 * started play returns only after the hook has stopped it.
 */
#include <gtest/gtest.h>

#include <QApplication>
#include <QKeyEvent>
#include <QMenuBar>

#include "tests/support/window_fixture.h"
#include "ui/karaoke/frm_sequencer.h"
#include "ui/playback/frm_mixer.h"

namespace corvane {
namespace {

class PlayerWindowTest : public test::WindowTest {
protected:
    void SetUp() override {
        WindowTest::SetUp();
        window_->BuildMidiOutMenu();
        app_.song.NewSong();
        app_.patchNames[73] = "73=Flute";
        // Forty lines of two words, a bar each, with a flute on channel 1.
        Song& song = app_.song;
        // Each InsertEvent returns the new event, and the next one is linked after it, so the list
        // stays in time order. This program change picks patch 73 on channel 1, whose name is set
        // just above.
        int32_t at = song.InsertEvent(SONG_LIST, SONG_LIST, 0, 0xC1, 73, 0, {}, 0);
        for (int line = 0; line < 40; ++line) {
            // 1920 ticks a line: the second word at 960, and the note-off and the line break at
            // 1900.
            const int32_t t = line * 1920;
            at = song.InsertEvent(SONG_LIST, at, t, 0x91, 60 + line % 12, 90, {}, 0);
            at = song.InsertEvent(SONG_LIST, at, t, kLyricEvent, 0, 0, "Line" + std::to_string(line) + " ", 0);
            at = song.InsertEvent(SONG_LIST, at, t + 960, kLyricEvent, 0, 0, "word ", 0);
            at = song.InsertEvent(SONG_LIST, at, t + 1900, 0x91, 60 + line % 12, 0, {}, 0);
            at = song.InsertEvent(SONG_LIST, at, t + 1900, kLyricEvent, 0, 0, "\r", 0);
        }
        seq()->SelectDisplayMode(kModeWords);
    }
};

TEST_F(PlayerWindowTest, PlaysAndStopsWithTheButton) {
    bool menusOffWhilePlaying = false, mixerOnWhilePlaying = false;
    QString captionWhilePlaying, barWhilePlaying, flute;
    uint32_t redLabels = 0;
    // Called each time the player waits. The first call at 12500 or later while playing records
    // the state and presses Stop; calls after that return at once, as play has ended.
    clock_.onSleep = [&](uint32_t now) {
        if (now < 12500 || !app_.player.IsPlaying()) return;  // in bar 7: stop with the button, as a user would
        menusOffWhilePlaying = !Menu("mnuFilE")->menuAction()->isEnabled() && !Menu("mnuHelp")->menuAction()->isEnabled();
        mixerOnWhilePlaying = Entry("mnuMixer")->isEnabled();
        captionWhilePlaying = btnPlay()->text();
        barWhilePlaying = lblBar()->text();
        flute = window_->mixerWindow()->lblVoiceName[1]->text();
        // Counts the labels in the sung colour; each bool adds as 0 or 1.
        for (int32_t n = 1; n <= app_.page.labelsUsed; ++n) redLabels += app_.page.lblWord[n].colour == PageFollower::kSungColour;
        btnPlay()->click();
    };
    btnPlay()->click();

    EXPECT_EQ(captionWhilePlaying, "Stop");
    EXPECT_TRUE(menusOffWhilePlaying);
    EXPECT_TRUE(mixerOnWhilePlaying);
    EXPECT_EQ(barWhilePlaying, "7");
    EXPECT_EQ(flute, "Flute");
    EXPECT_EQ(redLabels, 13u) << "two words a bar for six bars, and the first of the seventh";
    EXPECT_FALSE(app_.player.IsPlaying());
    EXPECT_EQ(btnPlay()->text(), "Play");
    EXPECT_TRUE(Menu("mnuFilE")->menuAction()->isEnabled());
    EXPECT_EQ(lblBar()->text(), "");
    EXPECT_LT(app_.page.top, 0) << "the page shows where the song stopped";
    EXPECT_EQ(devices_.log.back(), Short(0xEF, 0, 64)) << "the stop silenced every channel";
    // Every word label goes back to colour 0 after Stop.
    for (int32_t n = 1; n <= app_.page.labelsUsed; ++n) EXPECT_EQ(app_.page.lblWord[n].colour, 0u);
}

TEST_F(PlayerWindowTest, TheStartBarBoxTakesAWholeNumberBetweenOneAnd9999) {
    struct Case {
        QString typed;
        int key;
        QString caption;
    } const cases[] = {
        {"3", Qt::Key_Return, "3"},  {"0", Qt::Key_Return, ""},       {"12000", Qt::Key_Return, "9999"},
        {"2.5x", Qt::Key_Return, "2.5"}, {"7", Qt::Key_Escape, "2.5"},  // Escape keeps the caption
    };
    // The cases run in order on one caption: the Escape case expects 2.5 because that is what the
    // case before it left.
    for (const Case& k : cases) {
        // A left click on the start-bar caption opens the edit box that the key is then sent to.
        seq()->lblTimeFrom_MouseDown(Qt::LeftButton);
        ASSERT_TRUE(Text()->isVisible());
        Text()->setText(k.typed);
        QKeyEvent press(QEvent::KeyPress, k.key, Qt::NoModifier);
        QApplication::sendEvent(Text(), &press);
        EXPECT_FALSE(Text()->isVisible()) << k.typed.toStdString();
        EXPECT_EQ(lblTimeFrom()->text(), k.caption) << k.typed.toStdString();
    }
}

TEST_F(PlayerWindowTest, PageKeysAndButtonsScrollThePage) {
    Page& page = app_.page;
    btnPlay()->setFocus();
    // One page step is the viewport less one line's height. top is the page's offset and goes
    // negative as the page scrolls down.
    const int32_t step = page.viewportHeight - page.lblWord[0].height;
    test::Named<QPushButton>(*window_, "btnDown")->click();
    EXPECT_EQ(page.top, -step);
    test::Named<QPushButton>(*window_, "btnUp")->click();
    EXPECT_EQ(page.top, 0);

    auto key = [&](int code) {
        QKeyEvent press(QEvent::KeyPress, code, Qt::NoModifier);
        // Keys go where a user's would: to the focused widget, or to the window when nothing has
        // focus.
        QApplication::sendEvent(window_->focusWidget() ? window_->focusWidget() : window_.get(), &press);
    };
    key(Qt::Key_PageDown);
    EXPECT_EQ(page.top, -step);
    key(Qt::Key_Down);
    EXPECT_EQ(page.top, -step - page.lblWord[0].height);
    key(Qt::Key_Up);
    key(Qt::Key_PageUp);
    // Trace: -step, then one line further, back to -step, then 0. This last Up is expected to
    // leave top at 0 rather than go above it.
    key(Qt::Key_Up);
    EXPECT_EQ(page.top, 0);

    // The focus moves to the lyrics editor, so the next key is sent to it.
    txtLyrics()->setFocus();
    key(Qt::Key_PageDown);
    EXPECT_EQ(page.top, 0) << "keys typed into the lyrics editor do not scroll";
}

}  // namespace
}  // namespace corvane
