/*
 * Drives the karaoke editor window through lyric entry. A song is loaded from a generated melody,
 * syllables are tapped in from the lyrics editor while a fake clock runs playback, and words and
 * chords are then edited through the page's popup menu. Each test reads results back through the
 * song's event list, walked by WordsAndChords, and through the page's labels, found by caption
 * with LabelOf. Playback runs inside btnPlay()->click(): the clock's onSleep hook is where a test
 * acts at a given millisecond, and a second click on Play stops it. A modal dialog is answered by
 * a handler registered with WhenModal before the call that opens it.
 */
#include <gtest/gtest.h>

#include <QApplication>
#include <QKeyEvent>
#include <QTest>

#include "core/lyrics/chords.h"
#include "core/playback/player.h"
#include "core/songstore/song.h"
#include "tests/support/modal.h"
#include "tests/support/smf_builder.h"
#include "tests/support/window_fixture.h"
#include "ui/editing/frm_chord_event.h"
#include "ui/editing/frm_lyric_event.h"
#include "ui/karaoke/frm_sequencer.h"

namespace corvane {
namespace {

// A melody without words: eight notes of half a second each (96 ticks a beat at 120).
test::Bytes Melody() {
    using namespace test;  // NOLINT
    Bytes track;
    // Each note-on has delta 0 after the previous note-off's 96, so note n sounds from tick 96n to
    // 96n+96 with no gap and no overlap.
    for (uint8_t n = 0; n < 8; ++n) track = track + Ev(0, {0x90, static_cast<uint8_t>(60 + n), 90}) + Ev(96, {0x80, static_cast<uint8_t>(60 + n), 0});
    // Format 0 with 96 ticks a quarter note and no tempo event; the tests below count 192 ticks a
    // second.
    return Smf(0, 96, {Track({track, EndOfTrack()})});
}

class LyricEntryWindowTest : public test::WindowTest {
protected:
    // Runs before the window is built, so the melody file is on disk when a test calls Load.
    void BeforeWindow() override { Write("melody.kar", Melody()); }
    void SetUp() override {
        // The base SetUp runs first, as the calls below use window_ and seq(); each test then
        // starts from an empty song shown in Words mode.
        WindowTest::SetUp();
        window_->BuildMidiOutMenu();
        app_.song.NewSong();
        seq()->SelectDisplayMode(kModeWords);
    }
    // Presses the tap key where the keyboard is, as a singer would.
    void PressTapKey() {
        // Control with the Control modifier is the tap key; it goes to the focused widget, or to
        // the window when nothing has focus.
        QKeyEvent press(QEvent::KeyPress, Qt::Key_Control, Qt::ControlModifier);
        QApplication::sendEvent(QApplication::focusWidget() ? QApplication::focusWidget() : window_.get(), &press);
    }
    // Labels are numbered from 1 to labelsUsed; the caption must match exactly, trailing space
    // included. Returns 0 when none matches, and with duplicate captions only the lowest number is
    // found.
    int32_t LabelOf(const std::string& caption) const {
        for (int32_t n = 1; n <= app_.page.labelsUsed; ++n) {
            if (app_.page.lblWord[n].caption == caption) return n;
        }
        return 0;
    }
    // Follows next links from the SONG_LIST head until 0, giving a (tick, text) pair for each
    // lyric event and a (tick, chord symbol) pair for each chord event, in list order; a line
    // break shows as a "\r" entry.
    std::vector<std::pair<int32_t, std::string>> WordsAndChords() const {
        std::vector<std::pair<int32_t, std::string>> out;
        const Song& song = app_.song;
        for (int32_t i = song[SONG_LIST].next; i != 0; i = song[i].next) {
            if (song[i].status == kLyricEvent) out.push_back({song[i].time, song[i].text.str()});
            if (IsChordEvent(song[i])) out.push_back({song[i].time, ChordSymbol(song[i].text)});
        }
        return out;
    }

    // Puts words into the loaded song at the given ticks.
    void AddWords(const std::vector<std::pair<int32_t, std::string>>& words) {
        Song& song = app_.song;
        // Each word goes where FindInsertPosition puts its tick; the page is laid out once after
        // all inserts so that LabelOf can find the new labels.
        for (const auto& [tick, text] : words) {
            song.InsertEvent(SONG_LIST, song.FindInsertPosition(tick, SONG_LIST), tick, kLyricEvent, 0, 0, text, 0);
        }
        seq()->LayoutLyricsPage();
    }
    bool Sung(const std::string& caption) const {
        // True only when the label exists and has the colour the follower gives a word already
        // sung.
        const int32_t n = LabelOf(caption);
        return n != 0 && app_.page.lblWord[n].colour == PageFollower::kSungColour;
    }
};

TEST_F(LyricEntryWindowTest, TapCorrectAttachSaveAndReopen) {
    // Loading a song asks about the typed lyrics; they are given up here.
    prompts_.defaultSaveAnswer = Prompts::SaveAnswer::Discard;
    // Text put in by code raises no message; only the typed key below, with no song loaded, makes
    // the editor guard speak.
    txtLyrics()->insertPlainText("x");
    ASSERT_EQ(prompts_.messages.size(), 0u);
    QKeyEvent typed(QEvent::KeyPress, Qt::Key_X, Qt::NoModifier, "x");
    QApplication::sendEvent(txtLyrics(), &typed);
    ASSERT_EQ(prompts_.messages.size(), 1u) << "no song yet: the editor guard speaks";
    EXPECT_EQ(prompts_.messages[0], "Load a MIDI or Karaoke file before you enter the lyrics. Loading a file will erase "
                                    "the lyics in the edit area.");

    ASSERT_TRUE(Load("melody.kar"));
    EXPECT_TRUE(txtLyrics()->toPlainText().isEmpty()) << "loading a song empties the editor";
    // Seven syllables: hyphens split words and the line break ends the first line. The caret at 0
    // makes the first tap take "Twin".
    txtLyrics()->setPlainText("Twin-kle twin-kle\nlit-tle star");
    QTextCursor caret = txtLyrics()->textCursor();
    caret.setPosition(0);
    txtLyrics()->setTextCursor(caret);

    // Taps at 0.1, 0.6, ... seconds: one syllable a note; then Stop at 3 s.
    const std::vector<uint32_t> taps = {100, 600, 1100, 1600, 2100, 2600, 2700};
    size_t next = 0;
    // The clock calls this while playback sleeps. Every tap whose time has passed is pressed once,
    // in order, so a late wake still presses them all; from 3000 ms a Play click stops playback.
    clock_.onSleep = [&](uint32_t now) {
        while (next < taps.size() && now >= taps[next]) {
            PressTapKey();
            ++next;
        }
        if (now >= 3000 && app_.player.IsPlaying()) btnPlay()->click();
    };
    // Returns only once playback has stopped, so all taps are done by the next line.
    btnPlay()->click();
    EXPECT_EQ(next, taps.size());
    EXPECT_EQ(txtLyrics()->textCursor().selectedText(), "star") << "the tap cursor is on the last syllable";
    EXPECT_TRUE(app_.song.Changed());

    // At 192 ticks a second (96 a beat, two beats a second), ticks(600) = 115200 / 1000 = 115,
    // rounded down by integer division.
    auto ticks = [](int ms) { return ms * 192 / 1000; };
    // A hyphen is dropped and a word end gets a trailing space. The line break becomes a "\r" at
    // the tick of the syllable after it, 2100 ms.
    const std::vector<std::pair<int32_t, std::string>> tapped = {
        {ticks(100), "Twin"},  {ticks(600), "kle "},  {ticks(1100), "twin"}, {ticks(1600), "kle "},
        {ticks(2100), "\r"},   {ticks(2100), "lit"},  {ticks(2600), "tle "}, {ticks(2700), "star "},
    };
    EXPECT_EQ(WordsAndChords(), tapped);
    ASSERT_NE(LabelOf("Twin"), 0) << "the page shows the tapped words after the stop";

    // Correct a word and attach a chord through the page's popup menu.
    window_->lblWord_MouseDown(LabelOf("star "), QPoint());
    test::WhenModal<frmLyricEvent>([](frmLyricEvent* d) {
        EXPECT_EQ(d->windowTitle(), "Lyric");
        EXPECT_EQ(d->txtLyric->text(), "star") << "the word, without the space that ends it";
        d->txtLyric->setText("stars");
        d->btnOk->click();
    });
    window_->mnuWordEdit_Click();
    window_->lblWord_MouseDown(LabelOf("lit"), QPoint());
    EXPECT_TRUE(Entry("mnuWordAddChord")->isVisible());
    test::WhenModal<frmChordEvent>([](frmChordEvent* d) {
        EXPECT_EQ(d->comboRoot->currentText(), "C");
        EXPECT_EQ(d->comboType->currentText(), "Maj");
        // The saved list below shows these picks read back as G7.
        d->comboRoot->setCurrentIndex(7);
        d->comboType->setCurrentIndex(19);
        d->btnOk->click();
    });
    window_->mnuWordAddChord_Click();
    // LabelOf finds the first "kle ", the one tapped at 600 ms, so the newline puts a "\r" at its
    // tick right after it.
    window_->lblWord_MouseDown(LabelOf("kle "), QPoint());
    window_->mnuWordNewline_Click();

    ASSERT_TRUE(window_->mnuFilSave_Click());
    EXPECT_FALSE(app_.song.Changed());
    // Reloading from disk checks what was written, not what is in memory.
    ASSERT_TRUE(Load("melody.kar"));
    // The chord follows "lit" at the same tick, and "stars " keeps the space the dialog did not
    // show.
    const std::vector<std::pair<int32_t, std::string>> saved = {
        {ticks(100), "Twin"},  {ticks(600), "kle "}, {ticks(600), "\r"},  {ticks(1100), "twin"}, {ticks(1600), "kle "},
        {ticks(2100), "\r"},   {ticks(2100), "lit"}, {ticks(2100), "G7"}, {ticks(2600), "tle "}, {ticks(2700), "stars "},
    };
    EXPECT_EQ(WordsAndChords(), saved);
}

TEST_F(LyricEntryWindowTest, ChordLabelsOfferDeleteAndEditOnlyAndDeletingTheNextEventWhilePlayingIsSafe) {
    ASSERT_TRUE(Load("melody.kar"));
    Song& song = app_.song;
    // InsertEvent returns the new event's index. It is used both as the position for the chord, so
    // the chord follows the word at tick 200, and to spot this word under the play cursor.
    const int32_t la = song.InsertEvent(SONG_LIST, song.FindInsertPosition(200, SONG_LIST), 200, kLyricEvent, 0, 0, "la ", 0);
    // The Chord dialog below reads this event as root F#, type m7 and bass E.
    song.InsertEvent(SONG_LIST, la, 200, 127, 0, 0, "43 7B 01 44 0A 33 7F ", 0);  // F#m7/E
    song.InsertEvent(SONG_LIST, song.FindInsertPosition(400, SONG_LIST), 400, kLyricEvent, 0, 0, "lo ", 0);
    seq()->SelectDisplayMode(kModeChordsAndLyrics);
    int32_t chordLabel = 0;
    // Keeps the last label with the Chords role; the song holds only this one chord.
    for (int32_t n = 1; n <= app_.page.labelsUsed; ++n) {
        if (app_.page.lblWord[n].role == FontRole::Chords) chordLabel = n;
    }
    ASSERT_NE(chordLabel, 0);
    // A chord label's popup hides Newline and Attach chord. The menu is then hidden by hand before
    // the edit dialog opens.
    window_->lblWord_MouseDown(chordLabel, QPoint());
    EXPECT_FALSE(Entry("mnuWordNewline")->isVisible());
    EXPECT_FALSE(Entry("mnuWordAddChord")->isVisible());
    Menu("mnuWordClick")->hide();
    test::WhenModal<frmChordEvent>([](frmChordEvent* d) {
        EXPECT_EQ(d->comboRoot->currentText(), "F#");
        EXPECT_EQ(d->comboType->currentText(), "m7");
        EXPECT_EQ(d->comboBass->currentText(), "E");
        d->btnCancel->click();
    });
    window_->mnuWordEdit_Click();
    EXPECT_FALSE(song.Changed()) << "Cancel changes nothing";

    // While the song plays, delete the word the player handles next: it goes on past it.
    bool deleted = false;
    clock_.onSleep = [&](uint32_t now) {
        // Acts once, on the first sleep at or after 100 ms while la is the player's next event.
        // The word is deleted under the cursor, and playback must still carry on to the stop from
        // 1500 ms.
        if (!deleted && now >= 100 && app_.player.PlayCursor() == la) {
            window_->lblWord_MouseDown(LabelOf("la "), QPoint());
            window_->mnuWordDelete_Click();
            deleted = true;
        }
        if (now >= 1500 && app_.player.IsPlaying()) btnPlay()->click();
    };
    btnPlay()->click();
    EXPECT_TRUE(deleted);
    EXPECT_EQ(LabelOf("la "), 0);
    EXPECT_TRUE(song.Changed());
}

// The Lyric dialog edits the word, not the space that ends it; a chord attached to the last
// word shows above it.
TEST_F(LyricEntryWindowTest, EditAWordAndAttachAChordToTheLastOne) {
    ASSERT_TRUE(Load("melody.kar"));
    // Ticks 200, 300 and 400 are about 1, 1.6 and 2.1 s into the song.
    AddWords({{200, "scale "}, {300, "we "}, {400, "go "}});
    seq()->SelectDisplayMode(kModeChordsAndLyrics);

    window_->lblWord_MouseDown(LabelOf("scale "), QPoint());
    Menu("mnuWordClick")->hide();
    test::WhenModal<frmLyricEvent>([](frmLyricEvent* d) {
        EXPECT_EQ(d->txtLyric->text(), "scale");
        d->txtLyric->setText("scales");
        // Return accepts the dialog as OK does.
        QTest::keyClick(d->txtLyric, Qt::Key_Return);
    });
    window_->mnuWordEdit_Click();
    EXPECT_NE(LabelOf("scales "), 0) << "the word keeps the space that ends it";
    EXPECT_NE(LabelOf("we "), 0);

    window_->lblWord_MouseDown(LabelOf("go "), QPoint());
    Menu("mnuWordClick")->hide();
    test::WhenModal<frmChordEvent>([](frmChordEvent* d) {
        // Only the root is set; the type stays at its default, so the label reads "G  ".
        d->comboRoot->setCurrentIndex(7);
        d->btnOk->click();
    });
    window_->mnuWordAddChord_Click();
    // The undo caption names the last edit step.
    EXPECT_EQ(app_.song.undoCaption, "Undo chord");
    const int32_t chord = LabelOf("G  ");
    ASSERT_NE(chord, 0) << "the chord shows on the page";
    const PageLabel& c = app_.page.lblWord[chord];
    const PageLabel& word = app_.page.lblWord[LabelOf("go ")];
    EXPECT_TRUE(c.visible);
    EXPECT_EQ(c.role, FontRole::Chords);
    EXPECT_EQ(c.left, word.left);
    // Same left edge, and the chord's bottom meets the word's top.
    EXPECT_EQ(c.top, word.top - c.height) << "above the last word";
}

// While the song plays, Delete and Newline lay the page out again: the words already sung stay
// coloured. The popup acts on the word it was opened on, though the page is laid out again
// (with the tapped lyrics, as the song ends) before an entry is chosen.
TEST_F(LyricEntryWindowTest, ThePageChangingUnderThePopupWhileTheSongPlays) {
    ASSERT_TRUE(Load("melody.kar"));
    AddWords({{192, "w1 "}, {288, "w2 "}, {384, "w3 "}, {480, "w4 "}});  // 1, 1.5, 2 and 2.5 s
    // The editor holds one syllable, so a tap during playback enters "x".
    txtLyrics()->setPlainText("x");
    QTextCursor caret = txtLyrics()->textCursor();
    caret.setPosition(0);
    txtLyrics()->setTextCursor(caret);
    int step = 0;
    // Each step acts once, on the first sleep past its time, and only after the step before it.
    clock_.onSleep = [&](uint32_t now) {
        if (step == 0 && now >= 1700) {
            ++step;
            // By 1700 ms, w1 (1 s) and w2 (1.5 s) have been reached but w3 (2 s) has not.
            ASSERT_TRUE(Sung("w1 ") && Sung("w2 "));
            window_->lblWord_MouseDown(LabelOf("w1 "), QPoint());
            Menu("mnuWordClick")->hide();
            window_->mnuWordDelete_Click();
            EXPECT_EQ(LabelOf("w1 "), 0);
            EXPECT_TRUE(Sung("w2 ")) << "after a delete";
            EXPECT_FALSE(Sung("w3 "));
        } else if (step == 1 && now >= 1750) {
            ++step;
            window_->lblWord_MouseDown(LabelOf("w2 "), QPoint());
            Menu("mnuWordClick")->hide();
            // Puts a "\r" at w2's tick, 288.
            window_->mnuWordNewline_Click();
            EXPECT_TRUE(Sung("w2 ")) << "after a newline";
            EXPECT_FALSE(Sung("w3 "));
        } else if (step == 2 && now >= 1800) {
            ++step;
            window_->lblWord_MouseDown(LabelOf("w4 "), QPoint());  // the user leaves the menu open
            Menu("mnuWordClick")->hide();
            Lyrics()->setFocus();  // as the right click left it
        } else if (step == 3 && now >= 1900) {
            ++step;
            // The menu gone, the key goes to the page, which has the keyboard.
            QKeyEvent press(QEvent::KeyPress, Qt::Key_Control, Qt::ControlModifier);
            QApplication::sendEvent(window_->focusWidget(), &press);
        }
    };
    // There is no stop click in this test, so this returns once playback has run out.
    btnPlay()->click();
    ASSERT_EQ(step, 4);
    EXPECT_NE(LabelOf("x "), 0) << "the page was laid out again with the tapped word";
    // Acts on w4, the word the popup was opened on at step 2, even though the page has been laid
    // out again since then.
    window_->mnuWordDelete_Click();
    // w1 is gone, a "\r" follows w2, and the tapped "x " is recorded at tick 384.
    const std::vector<std::pair<int32_t, std::string>> left = {{288, "w2 "}, {288, "\r"}, {384, "w3 "}, {384, "x "}};
    EXPECT_EQ(WordsAndChords(), left) << "w4 deleted, the word the menu was opened on";
}

TEST_F(LyricEntryWindowTest, ExportLrcWritesTheLinesWithTheirTimes) {
    ASSERT_TRUE(Load("melody.kar"));
    Song& song = app_.song;
    int32_t at = song.FindInsertPosition(0, SONG_LIST);
    // "Hel" and "lo " make one word, "Hello ", stamped with the time of its first syllable.
    at = song.InsertEvent(SONG_LIST, at, 0, kLyricEvent, 0, 0, "Hel", 0);
    at = song.InsertEvent(SONG_LIST, song.FindInsertPosition(96, SONG_LIST), 96, kLyricEvent, 0, 0, "lo ", 0);
    song.InsertEvent(SONG_LIST, song.FindInsertPosition(192, SONG_LIST), 192, kLyricEvent, 0, 0, "world ", 0);
    ChooseInFileDialog(Path("melody"));
    // True answers the question that asks for word times, which puts a <mm:ss.xx> stamp before
    // each word.
    prompts_.answers = {true};  // the time of every word
    window_->mnuFilExportLrc_Click();
    // Tick 192 is 1 s at 192 ticks a second, hence <00:01.00> for "world".
    EXPECT_EQ(Read(Path("melody.lrc")), "[00:00.00]<00:00.00>Hello <00:01.00>world\n")
        << "a name without a dot gets .lrc";
}

}  // namespace
}  // namespace corvane
