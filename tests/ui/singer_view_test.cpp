/*
 * Tests the full-screen singer's view of the main window: how it is opened and closed, what it
 * shows while the player runs, how much of the line its wipe colours, and chords in
 * chords-and-lyrics mode. The fixture builds a two-line song straight into the song's event list
 * and selects words mode. While the player runs, the tests sample the view through the test
 * clock's sleep callback. With no song playing, they paint frames at chosen times and count pixels
 * of the sung colour.
 */
#include "ui/karaoke/singer_view.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QMenu>
#include <QPainter>
#include <QTest>
#include <map>

#include "core/lyrics/chords.h"
#include "tests/support/window_fixture.h"
#include "ui/karaoke/frm_sequencer.h"

namespace corvane {
namespace {

class SingerViewTest : public test::WindowTest {
protected:
    void SetUp() override {
        WindowTest::SetUp();
        window_->BuildMidiOutMenu();
        app_.song.NewSong();
        // 500 ticks a beat at 120: a tick is a millisecond of the song. Two lines, 4.5 s apart,
        // with a note under each syllable and a note-off at each moment looked at.
        Song& song = app_.song;
        // With a division of 500, each event time below is also its millisecond in the song.
        song.header().division = 500;
        struct E {
            int32_t time;
            int status;
            std::string text;
        } const events[] = {{2000, 0x90, "Row "}, {2250, 0x80, ""},  {2500, 0x90, "row "},    {3000, 0x90, "row "},
                            {3500, 0x90, "your "}, {4000, 0x90, "boat"}, {4500, 0x80, ""},       {5000, 0x90, "\r"},
                            {6000, 0x80, ""},      {8000, 0x80, ""},     {9000, 0x80, ""},       {9400, 0x80, ""},
                            {9500, 0x90, "Gent"},  {10000, 0x90, "ly "}, {10500, 0x90, "down"}, {11000, 0x80, ""}};
        // Each InsertEvent result is passed back as the next insertion point, so the events stay
        // in time order, each lyric right after its note.
        int32_t at = SONG_LIST;
        for (const E& e : events) {
            at = song.InsertEvent(SONG_LIST, at, e.time, e.status, 60, e.status == 0x90 ? 90 : 0, {}, 0);
            // The "\r" lyric at 5000 ends the first line, so "Gently down" starts the second.
            if (!e.text.empty()) at = song.InsertEvent(SONG_LIST, at, e.time, kLyricEvent, 0, 0, e.text, 0);
        }
        seq()->SelectDisplayMode(kModeWords);
        window_->activateWindow();
        // The key clicks of the tests need the window to be active.
        ASSERT_TRUE(QTest::qWaitForWindowActive(window_.get()));
    }
    SingerView* view() const { return window_->singerView(); }
    void PressInMainWindow(Qt::Key key) {
        // Falls back to the window itself when nothing inside it has focus.
        QWidget* focus = window_->focusWidget() != nullptr ? window_->focusWidget() : window_.get();
        QTest::keyClick(focus, key);
    }
    // Pixels of the sung colour in the view painted at `ms`.
    int SungPixels(int64_t ms) {
        QImage frame(view()->size(), QImage::Format_RGB32);
        // The first frames draw the line pictures a few syllables at a time.
        for (int frames = 0; frames < 100; ++frames) {
            QPainter painter(&frame);
            if (view()->PaintAt(painter, view()->rect(), ms)) break;
        }
        int sung = 0;
        const QRgb colour = SingerView::SungColour().rgb();
        for (int y = 0; y < frame.height(); ++y) {
            const QRgb* line = reinterpret_cast<const QRgb*>(frame.constScanLine(y));
            // Only the low 24 bits are compared, which leaves out the unused top byte of
            // Format_RGB32.
            for (int x = 0; x < frame.width(); ++x) sung += (line[x] & 0xFFFFFF) == (colour & 0xFFFFFF);
        }
        return sung;
    }
};

TEST_F(SingerViewTest, F11AndTheViewMenuOpenItEscapeAndF11CloseIt) {
    QAction* entry = Menu("mnuView")->findChild<QAction*>("mnuViewSinger");
    ASSERT_NE(entry, nullptr);
    EXPECT_EQ(entry->text(), "Singer's view");
    EXPECT_EQ(entry->shortcut(), QKeySequence(Qt::Key_F11));

    PressInMainWindow(Qt::Key_F11);
    ASSERT_NE(view(), nullptr);
    EXPECT_TRUE(view()->isVisible());
    EXPECT_TRUE(view()->windowState() & Qt::WindowFullScreen);
    QTest::keyClick(view(), Qt::Key_Escape);
    EXPECT_FALSE(view()->isVisible());

    entry->trigger();
    EXPECT_TRUE(view()->isVisible());
    QTest::keyClick(view(), Qt::Key_F11);
    EXPECT_FALSE(view()->isVisible());
}

TEST_F(SingerViewTest, FollowsThePlayersPositionWhilePlaying) {
    struct Expect {
        int current;
        QString row0, row1;
        int syllable;
        double fraction;
        int dots;
    };
    // "Row " runs from 2000 to the next syllable at 2500, so 2250 is half way (0.5). "boat" runs
    // from 4000 to 5000, so 4500 is half way. From 6000 the second line is current, with the dots
    // counting down to "Gent" at 9500.
    const std::map<uint32_t, Expect> expected = {
        {2000, {0, "Row row row your boat", "Gently down", 0, 0, 0}},
        {2250, {0, "Row row row your boat", "Gently down", 0, 0.5, 0}},
        {4500, {0, "Row row row your boat", "Gently down", 4, 0.5, 0}},
        {6000, {1, "Gently down", "", -1, 0, 0}},  // 3.5 s to go: no dots yet
        {8000, {1, "Gently down", "", -1, 0, 3}},  // a countdown after the gap
        {9400, {1, "Gently down", "", -1, 0, 1}},
        {11000, {1, "Gently down", "", 2, 0.5, 0}},
    };
    std::map<uint32_t, SingerView::Showing> seen;
    bool animating = false, openedWhilePlaying = false;
    clock_.onSleep = [&](uint32_t now) {
        if (!app_.player.IsPlaying()) return;
        // Opens the view once 1000 ms have played, by key, since the menus are off during play.
        if (now >= 1000 && view() == nullptr) {
            PressInMainWindow(Qt::Key_F11);  // the menus are off while playing; F11 still works
            openedWhilePlaying = view() != nullptr && view()->isVisible();
            QApplication::processEvents();
        }
        // Each expected moment is recorded once, which needs the test clock to sleep at exactly
        // those milliseconds.
        if (expected.count(now) && !seen.count(now) && view() != nullptr) {
            seen[now] = view()->ShowingAt(view()->SongMs());
            animating = animating || view()->Animating();
        }
    };
    btnPlay()->click();

    EXPECT_TRUE(openedWhilePlaying);
    EXPECT_TRUE(animating) << "frames run while the song plays";
    for (const auto& [ms, e] : expected) EXPECT_TRUE(seen.count(ms)) << ms;
    ASSERT_EQ(seen.size(), expected.size());
    for (const auto& [ms, e] : expected) {
        SCOPED_TRACE(ms);
        const SingerView::Showing& s = seen[ms];
        EXPECT_EQ(s.current, e.current);
        EXPECT_EQ(s.rows[0], e.row0);
        EXPECT_EQ(s.rows[1], e.row1);
        EXPECT_EQ(s.wipe.syllable, e.syllable);
        EXPECT_DOUBLE_EQ(s.wipe.fraction, e.fraction);
        EXPECT_EQ(s.dots, e.dots);
    }
    // The next frame sees the song stopped; on a busy machine it may come late.
    EXPECT_TRUE(QTest::qWaitFor([this] { return !view()->Animating(); }, 5000)) << "no frames once the song has stopped";
}

TEST_F(SingerViewTest, TheWipeColoursMoreOfTheLineAsTheSongGoesOn) {
    window_->mnuViewSinger_Click();
    ASSERT_TRUE(view()->isVisible());
    // With the song stopped, the view has to settle before frames are painted by hand.
    EXPECT_TRUE(QTest::qWaitFor([this] { return !view()->Animating(); }, 5000)) << "at rest while the song does not play";
    const int before = SungPixels(2000), partway = SungPixels(2250), later = SungPixels(4500);
    EXPECT_EQ(before, 0);
    EXPECT_GT(partway, 0);
    // At 4500 the wipe has reached "boat", the fifth syllable, so far more pixels are coloured
    // than half way through the first one.
    EXPECT_GT(later, partway * 4);
    EXPECT_GT(SungPixels(8000), 0) << "the countdown dots";
}

TEST_F(SingerViewTest, ShowsTheChordsInChordsAndLyricsMode) {
    window_->mnuViewSinger_Click();
    Song& song = app_.song;
    // A chord at 1900, just before the first syllable at 2000, is expected on syllable 0.
    song.InsertEvent(SONG_LIST, SONG_LIST, 1900, kSequencerEvent, 0, 0, ChordDataFromSymbol("D"), 0);
    seq()->SelectDisplayMode(kModeChordsAndLyrics);
    ASSERT_FALSE(view()->Lines().Lines().empty());
    EXPECT_EQ(view()->Lines().Lines()[0].syllables[0].chord, "D");
    seq()->SelectDisplayMode(kModeWords);
    EXPECT_EQ(view()->Lines().Lines()[0].syllables[0].chord, "") << "the view follows the mode";
}

}  // namespace
}  // namespace corvane
