/*
 * Drives the sequencer window's font entries, its editor-font applier and the wallpaper window
 * through the WindowTest fixture, then checks what reaches the settings and what is painted on
 * screen. BeforeWindow seeds the wallpaper, background colour and page fonts. SetUp loads a
 * five-word song with one chord, shown as chords above lyrics, so the page has labels to lay out.
 * Font tests queue dialog answers in prompts_, trigger menu actions by object name, and compare
 * stored settings with the labels' measured heights and colours or with the editor's live font.
 * Wallpaper tests grab pixels and compare them with the tiled pictures, and fake mouse drags on
 * the colour boxes.
 */
#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QMouseEvent>
#include <deque>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <tuple>
#include <vector>

#include "core/lyrics/chords.h"
#include "core/songstore/song.h"
#include "tests/support/modal.h"
#include "tests/support/window_fixture.h"
#include "ui/common/twips.h"
#include "ui/karaoke/frm_sequencer.h"
#include "ui/karaoke/qt_text_measure.h"
#include "ui/wallpaper/frm_wallpaper.h"
#include "ui/wallpaper/wallpaper_pictures.h"

namespace corvane {
namespace {

// The question text is compared word for word with what prompts_ records, so it must match the
// window's wording exactly.
constexpr char kRestartQuestion[] = "Restart program to effectuate changed wallpaper?";

// Grabs the whole widget into an image and reads one pixel, so the colour is what is painted, with
// children and tiling included.
QColor PixelOf(QWidget* w, const QPoint& at) { return w->grab().toImage().pixelColor(at); }
// The page's colour where no label is: its bottom right corner.
QColor PageColourShown(QWidget* page) { return PixelOf(page, QPoint(page->width() - 2, page->height() - 2)); }

// Presses, moves and releases the mouse on a widget, at heights in pixels.
void Mouse(QWidget* w, QEvent::Type type, int y, Qt::MouseButtons held) {
    // Only the height varies; x stays at 5 pixels inside the widget. The global position is mapped
    // from the widget so both coordinates of the event agree.
    const QPointF at(5, y);
    // The button that changed is always the left one, while held gives the buttons still down
    // after the event: LeftButton for a press or drag, NoButton for a release or a hover.
    QMouseEvent event(type, at, w->mapToGlobal(at), Qt::LeftButton, held, Qt::NoModifier);
    QApplication::sendEvent(w, &event);
}

// A press and release at the same point near the widget's top left corner, sent synchronously, so
// its effects are visible as soon as Click returns.
void Click(QWidget* w) {
    Mouse(w, QEvent::MouseButtonPress, 5, Qt::LeftButton);
    Mouse(w, QEvent::MouseButtonRelease, 5, Qt::NoButton);
}

class FontsWindowTest : public test::WindowTest {
protected:
    // Wallpaper 2 and background (255, 255, 224) are the values that
    // OkStoresTheWallpaperAndRestartsOnlyWhenAskedTo resets to before each case and expects to
    // survive a Cancel.
    void BeforeWindow() override {
        app_.settings.wallpaperIndex = 2;
        app_.settings.backgroundRed = 255;
        app_.settings.backgroundGreen = 255;
        app_.settings.backgroundBlue = 224;
        // The fields run name, size, bold, italic, underline, strike-out, colour, the order
        // EditorFontOf fills them in. The chords font is bold and has colour 0xFF0000, so the two
        // roles differ in both height and colour.
        app_.page.lyricsFont = {"DejaVu Sans", 28, false, false, false, false, 0};
        app_.page.chordsFont = {"DejaVu Sans", 28, true, false, false, false, 0xFF0000};
    }
    void SetUp() override {
        WindowTest::SetUp();
        // A short song with words and a chord, shown as chords above the lyrics.
        Song& song = app_.song;
        song.MidiFile = "song.kar";
        // InsertEvent returns the new record's index, and each insert goes after the one returned
        // before, so the chord and the five words end up in order after the list head SONG_LIST.
        int32_t at = SONG_LIST;
        at = song.InsertEvent(SONG_LIST, at, 0, kSequencerEvent, 0, 0, ChordDataFromSymbol("Am"), 0);
        for (const char* word : {"Row ", "row ", "row ", "your ", "boat "}) {
            at = song.InsertEvent(SONG_LIST, at, at * 96, kLyricEvent, 0, 0, word, 0);
        }
        // Chords-and-lyrics mode gives the page labels of both roles, so
        // ExpectLaidOutWithPageFonts checks both fonts.
        seq()->SelectDisplayMode(kModeChordsAndLyrics);
    }
    // A missing or disabled action fails the test and returns here before trigger, because
    // ASSERT_* only returns from the current function.
    void Trigger(const char* entry) {
        QAction* action = Entry(entry);
        ASSERT_NE(action, nullptr) << entry;
        ASSERT_TRUE(action->isEnabled()) << entry;
        action->trigger();
    }
    // The page's labels as (caption, role, colour, height), in order.
    std::vector<std::tuple<std::string, FontRole, uint32_t, int32_t>> Labels() const {
        std::vector<std::tuple<std::string, FontRole, uint32_t, int32_t>> out;
        for (int32_t n = 1; n <= app_.page.labelsUsed; ++n) {
            const PageLabel& l = app_.page.lblWord[n];
            out.emplace_back(l.caption, l.role, l.colour, l.height);
        }
        return out;
    }
    // Every label has the height and colour of its font as the page's fonts now are.
    void ExpectLaidOutWithPageFonts() const {
        // The measure uses the window's horizontal DPI and the fonts currently stored, so a label
        // still laid out with the old font fails the height check.
        QtTextMeasure measure(seq()->logicalDpiX());
        measure.SetFonts(app_.page.lyricsFont, app_.page.chordsFont);
        ASSERT_GT(app_.page.labelsUsed, 0);
        for (int32_t n = 1; n <= app_.page.labelsUsed; ++n) {
            const PageLabel& l = app_.page.lblWord[n];
            // Each label takes its colour from its role's font, chords or lyrics, not from the
            // label text.
            const FontSetting& font = l.role == FontRole::Chords ? app_.page.chordsFont : app_.page.lyricsFont;
            EXPECT_EQ(l.height, measure.Measure(l.caption, l.role).height) << l.caption;
            EXPECT_EQ(l.colour, font.colour) << l.caption;
        }
    }
    // The editor's font and text colour as the user sees them.
    static FontSetting EditorFontOf(const QPlainTextEdit* editor) {
        // These are read back from the widget itself rather than from settings, so the check
        // covers what the editor actually applied.
        const QFont f = editor->font();
        const QColor c = editor->palette().color(QPalette::Text);
        // The colour is packed with red in the low byte, green in the next and blue in the third.
        // For example, QColor(0x10, 0x50, 0xA0) gives 0xA05010, the colour used in the font
        // answers below.
        return {f.family().toStdString(), f.pointSize(), f.bold(), f.italic(), f.underline(), f.strikeOut(),
                static_cast<uint32_t>(c.red() | c.green() << 8 | c.blue() << 16)};
    }
};

// Each font entry opens the dialog preset with its set, stores the chosen font with the size in
// whole points (a half to the even neighbour) and shows it at once.
TEST_F(FontsWindowTest, AChosenFontIsStoredInWholePointsAndShownAtOnce) {
    struct Case {
        const char* entry;
        bool fixedPitchOnly;
        double chosenSize;
        int storedSize;
    };
    // These cases round half to even: 13.5 is stored as 14, 12.5 as 12, 11.5 as 12, 20.49 as 20
    // and 9.6 as 10. A choice of 0.3 is stored as 1, not 0. Only the fixed-pitch editor entry asks
    // the dialog to limit itself to fixed-pitch fonts.
    const Case cases[] = {
        {"mnuSetMainFont", false, 13.5, 14},      {"mnuSetMainFont", false, 12.5, 12},
        {"mnuSetChordsFont", false, 9.6, 10},     {"mnuSetChordsFont", false, 20.49, 20},
        {"mnuSetEditorFontFixed", true, 11.5, 12}, {"mnuSetEditorFontAll", false, 0.3, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.entry) + " " + std::to_string(c.chosenSize));
        const std::string entry = c.entry;
        // Binds to the one setting the entry should change. Both editor entries write the same
        // editorFont.
        FontSetting& set = entry == "mnuSetMainFont"     ? app_.page.lyricsFont
                           : entry == "mnuSetChordsFont" ? app_.page.chordsFont
                                                         : app_.settings.editorFont;
        // Taken before the trigger so the dialog can be checked to open preset with the old font,
        // not the chosen one.
        const FontSetting before = set;
        prompts_.fontRequests.clear();
        // Exactly one answer is queued and the request log is cleared, so the size check below
        // proves the dialog opened once per trigger.
        prompts_.fontAnswers = {ChosenFont{"DejaVu Serif", c.chosenSize, false, true, true, false, 0x00A05010}};
        Trigger(c.entry);

        ASSERT_EQ(prompts_.fontRequests.size(), 1u);
        EXPECT_EQ(prompts_.fontRequests[0].font, before) << "the dialog opens with the set's font";
        EXPECT_EQ(prompts_.fontRequests[0].fixedPitchOnly, c.fixedPitchOnly);
        const FontSetting stored{"DejaVu Serif", c.storedSize, false, true, true, false, 0x00A05010};
        EXPECT_EQ(set, stored);
        // The editor entries must change the live editor widget. The page entries must lay the
        // page out again with the new font.
        if (entry.starts_with("mnuSetEditorFont")) {
            EXPECT_EQ(EditorFontOf(txtLyrics()), stored);
        } else {
            ExpectLaidOutWithPageFonts();
        }
    }
}

// A cancelled dialog must leave the three fonts, the page's labels and the editor's shown font as
// they were, for each of the four entries, and must raise no message or question.
TEST_F(FontsWindowTest, CancelledFontDialogsChangeNothing) {
    const auto labels = Labels();
    const FontSetting lyrics = app_.page.lyricsFont, chords = app_.page.chordsFont, editor = app_.settings.editorFont;
    const FontSetting shownInEditor = EditorFontOf(txtLyrics());
    for (const char* entry : {"mnuSetMainFont", "mnuSetChordsFont", "mnuSetEditorFontFixed", "mnuSetEditorFontAll"}) {
        SCOPED_TRACE(entry);
        // A nullopt answer stands for the user cancelling the dialog.
        prompts_.fontAnswers = {std::nullopt};
        Trigger(entry);
        // The queued answer being used up proves the dialog really opened, so the unchanged state
        // below comes from the cancel and not from a skipped dialog.
        EXPECT_TRUE(prompts_.fontAnswers.empty()) << "the dialog was shown";
        EXPECT_EQ(app_.page.lyricsFont, lyrics);
        EXPECT_EQ(app_.page.chordsFont, chords);
        EXPECT_EQ(app_.settings.editorFont, editor);
        EXPECT_EQ(Labels(), labels);
        EXPECT_EQ(EditorFontOf(txtLyrics()), shownInEditor);
    }
    EXPECT_TRUE(prompts_.messages.empty());
    EXPECT_TRUE(prompts_.questions.empty());
}

// A value the editor cannot take is skipped; every other property is still set.
TEST_F(FontsWindowTest, TheEditorFontIsAppliedPropertyByProperty) {
    // Each case first applies this font, so a value the editor skips shows as the start value: the
    // family DejaVu Sans Mono and size 10.
    const FontSetting start{"DejaVu Sans Mono", 10, false, false, false, false, 0x000000};
    struct Case {
        FontSetting applied;
        FontSetting shown;
    };
    // These cases skip bad values one by one: an empty name keeps the family, and sizes of 0, -3
    // and 100000 keep 10. A colour with high bits set (0x80000000) shows as 0, and every other
    // property in the same call is still applied.
    const Case cases[] = {
        {{"DejaVu Serif", 14, true, true, true, true, 0x0000FF}, {"DejaVu Serif", 14, true, true, true, true, 0x0000FF}},
        {{"", 16, true, false, false, false, 0x00FF00}, {"DejaVu Sans Mono", 16, true, false, false, false, 0x00FF00}},
        {{"DejaVu Serif", 0, false, true, false, false, 0xFF0000}, {"DejaVu Serif", 10, false, true, false, false, 0xFF0000}},
        {{"DejaVu Serif", -3, false, false, true, false, 0}, {"DejaVu Serif", 10, false, false, true, false, 0}},
        {{"DejaVu Serif", 100000, false, false, false, true, 0}, {"DejaVu Serif", 10, false, false, false, true, 0}},
        {{"DejaVu Serif", 12, true, false, false, false, 0x80000000}, {"DejaVu Serif", 12, true, false, false, false, 0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.applied.name + " " + std::to_string(c.applied.size) + " " + std::to_string(c.applied.colour));
        // Resets the editor before each case, so a value skipped in one case cannot be hidden by
        // what the case before it set.
        seq()->ApplyEditorFont(start);
        seq()->ApplyEditorFont(c.applied);
        EXPECT_EQ(EditorFontOf(txtLyrics()), c.shown);
    }
}

TEST_F(FontsWindowTest, TheStripsAreTiledWithTheWallpaperAndAPressOnATileClosesTheInPlaceEditor) {
    const QImage picture = WallpaperPicture(2).toImage();
    // A point 60 twips in from the corner, which lies within the first tile, so the window's pixel
    // must equal the picture's pixel at the same coordinates.
    const QPoint inside(ToPixels(seq(), 60), ToPixels(seq(), 60));
    EXPECT_EQ(PixelOf(EditorWindow(), inside), picture.pixelColor(inside));
    // The playlist frame is tiled with the same picture. Switching back to the editor view
    // afterwards restores the state the click checks below need.
    window_->mnuWindowPLaylist_Click();
    EXPECT_EQ(PixelOf(test::Named<QFrame>(*window_, "PlaylistWindow"), inside), picture.pixelColor(inside));
    window_->mnuWindowEditor_Click();

    // A click on the time label opens the in-place editor Text(). The press that follows on the
    // tiled area must close it again.
    Click(lblTimeFrom());
    ASSERT_TRUE(Text()->isVisible());
    // The widget under the test point is the tile itself, so the click goes to the tiles and not
    // to a label.
    QWidget* tiles = EditorWindow()->childAt(inside);
    ASSERT_NE(tiles, nullptr);
    Click(tiles);
    EXPECT_FALSE(Text()->isVisible());

    // Without a wallpaper the strips keep their plain colour.
    seq()->SetWallpaper(QPixmap());
    EXPECT_EQ(PixelOf(EditorWindow(), inside), EditorWindow()->palette().color(QPalette::Window));
}

// Dragging a colour value: 30 twips up is one step, the remainder dropped, limited to 0..255;
// the panel shows the new colour only when the button is released.
TEST_F(FontsWindowTest, TheColourDragStaysWithinItsLimitsAndPaintsThePanelOnRelease) {
    // At 96 DPI a pixel is 1440 / 96 = 15 twips, so each upTwips value below is a whole number of
    // pixels.
    ASSERT_EQ(seq()->logicalDpiY(), 96) << "the moves below are whole pixels of 15 twips";
    struct Case {
        int colour;
        int start;
        int upTwips;  // negative: down
        int value;
    };
    // Worked through: 300 twips up is 20 px and 10 steps, so 100 becomes 110. 15 twips is half a
    // step and is dropped, leaving 100. 45 down is 1.5 steps and becomes -1, giving 99. 12000
    // twips from 250 would reach 650 but stops at 255, and the same distance down from 5 stops at
    // 0.
    const Case cases[] = {
        {frmWallPaper::kRed, 100, 300, 110},   {frmWallPaper::kRed, 100, 15, 100},
        {frmWallPaper::kGreen, 100, -45, 99},   {frmWallPaper::kGreen, 250, 30 * 400, 255},
        {frmWallPaper::kBlue, 5, -30 * 400, 0}, {frmWallPaper::kBlue, 0, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.colour) + " " + std::to_string(c.start) + " " + std::to_string(c.upTwips));
        // The other two channels are set to 128, so the expected panel colour differs from grey
        // only in the dragged channel.
        int* values[] = {&app_.settings.backgroundRed, &app_.settings.backgroundGreen, &app_.settings.backgroundBlue};
        app_.settings.backgroundRed = app_.settings.backgroundGreen = app_.settings.backgroundBlue = 128;
        *values[c.colour] = c.start;
        frmWallPaper window(nullptr, app_.settings, prompts_);
        window.show();
        QLabel* box = c.colour == frmWallPaper::kRed ? window.lblRed : c.colour == frmWallPaper::kGreen ? window.lblGreen : window.lblBlue;
        EXPECT_EQ(box->text().toStdString(), std::to_string(c.start));
        // A point inside the PlainColor panel, 120 twips from its left edge and 2400 twips down,
        // whose colour shows the current background.
        const QPoint empty(ToPixels(&window, 120), ToPixels(&window, 2400));
        const QColor before = PixelOf(window.PlainColor, empty);

        const int pressY = 200;
        Mouse(box, QEvent::MouseButtonPress, pressY, Qt::LeftButton);
        // Screen y grows downward, so moving up means a smaller y. The integer division turns
        // twips into whole pixels.
        Mouse(box, QEvent::MouseMove, pressY - c.upTwips / 15, Qt::LeftButton);
        EXPECT_EQ(box->text().toStdString(), std::to_string(c.value));
        // The box text updates during the drag, but the panel must still show the old colour until
        // the release.
        EXPECT_EQ(PixelOf(window.PlainColor, empty), before) << "not before the release";
        Mouse(box, QEvent::MouseButtonRelease, pressY - c.upTwips / 15, Qt::NoButton);
        QColor after(128, 128, 128);
        if (c.colour == frmWallPaper::kRed) after.setRed(c.value);
        if (c.colour == frmWallPaper::kGreen) after.setGreen(c.value);
        if (c.colour == frmWallPaper::kBlue) after.setBlue(c.value);
        EXPECT_EQ(PixelOf(window.PlainColor, empty), after);

        // A move with no button held after the release changes nothing.
        Mouse(box, QEvent::MouseMove, pressY - 100, Qt::NoButton);
        EXPECT_EQ(box->text().toStdString(), std::to_string(c.value));
    }
}

// OK stores the choice and asks to restart: No keeps the old look until the next start, Yes
// empties the song and restarts. Cancel stores nothing.
TEST_F(FontsWindowTest, OkStoresTheWallpaperAndRestartsOnlyWhenAskedTo) {
    struct Case {
        const char* name;
        bool ok;
        bool changed;  // the song has unsaved changes
        std::deque<bool> answers;  // restart?
        std::deque<Prompts::SaveAnswer> saveAnswers;  // then: save the changed song?
        std::vector<std::string> questions;
        bool stored;
        bool restarted;
    };
    const std::string save = "File has been changed, save it?";
    // The restart question comes first. The save question follows only if Yes was answered and the
    // song has unsaved changes. A Cancel on the save question calls the restart off, but the new
    // wallpaper stays stored.
    const Case cases[] = {
        {"Cancel", false, false, {}, {}, {}, false, false},
        {"OK, No", true, false, {false}, {}, {kRestartQuestion}, true, false},
        {"OK, Yes with a changed song, restart called off", true, true, {true}, {Prompts::SaveAnswer::Cancel},
         {kRestartQuestion, save}, true, false},
        {"OK, Yes", true, false, {true}, {}, {kRestartQuestion}, true, true},
        {"OK, Yes with a changed song, discarded", true, true, {true}, {Prompts::SaveAnswer::Discard},
         {kRestartQuestion, save}, true, true},
    };
    // Wallpaper 2 is the picture the window was built with. Until a restart the strips must keep
    // showing it, even after OK stores 7.
    const QImage oldPicture = WallpaperPicture(2).toImage();
    const QPoint inside(ToPixels(seq(), 60), ToPixels(seq(), 60));
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case starts from the same stored wallpaper and colour, because the case before it
        // may have stored 7 and red 245.
        app_.settings.wallpaperIndex = 2;
        app_.settings.backgroundRed = 255;
        app_.settings.backgroundGreen = 255;
        app_.settings.backgroundBlue = 224;
        if (c.changed) {
            app_.song.MarkUnsaved();
        } else {
            app_.song.MarkSaved();
        }
        prompts_.questions.clear();
        prompts_.answers = c.answers;
        prompts_.saveAnswers = c.saveAnswers;
        const QColor oldPage = PageColourShown(Lyrics());
        std::optional<bool> songEmptyAtRestart;
        int restarts = 0;
        // Replaces the real restart. It counts the calls and records whether the song was already
        // emptied, with no file, no records and no labels, at the moment of the restart.
        window_->restartProgram = [&] {
            ++restarts;
            songEmptyAtRestart = app_.song.MidiFile.empty() && app_.song[SONG_LIST].next == 0 && app_.page.labelsUsed == 0;
        };

        // Armed before the trigger, because the window runs modally inside Trigger. The callback
        // picks sample 7, drags red and then closes with OK or Cancel.
        test::WhenModal<frmWallPaper>([&c](frmWallPaper* w) {
            EXPECT_EQ(w->windowTitle(), "Wallpaper");
            Click(w->BG[7]);
            Mouse(w->lblRed, QEvent::MouseButtonPress, 100, Qt::LeftButton);
            // Moving from 100 to 120 is 20 px down, which is 300 twips or 10 steps, so red goes
            // from 255 to 245.
            Mouse(w->lblRed, QEvent::MouseMove, 120, Qt::LeftButton);  // 300 twips down: 10 less
            Mouse(w->lblRed, QEvent::MouseButtonRelease, 120, Qt::NoButton);
            (c.ok ? w->btnOK : w->btnCancel)->click();
        });
        Trigger("mnuSetWallpaper");

        EXPECT_EQ(prompts_.questions, c.questions);
        EXPECT_EQ(app_.settings.wallpaperIndex, c.stored ? 7 : 2);
        EXPECT_EQ(app_.settings.backgroundRed, c.stored ? 245 : 255);
        EXPECT_EQ(app_.settings.backgroundGreen, 255);
        EXPECT_EQ(restarts, c.restarted ? 1 : 0);
        if (c.restarted) {
            EXPECT_TRUE(songEmptyAtRestart.value_or(false)) << "the song is gone before the restart";
            // After a restart the song is already gone, so the checks below apply only to cases
            // that did not restart.
            continue;
        }
        // Until the program starts again the strips and the page look as they did.
        EXPECT_EQ(app_.song.MidiFile, "song.kar");
        EXPECT_GT(app_.page.labelsUsed, 0);
        EXPECT_EQ(PixelOf(EditorWindow(), inside), oldPicture.pixelColor(inside));
        // The page background is unchanged, so the new colour is not applied before the next
        // start.
        EXPECT_EQ(PageColourShown(Lyrics()), oldPage);
    }
}

// The window as opened: the saved picture tiled over it, the saved colour in the panel and its boxes.
TEST_F(FontsWindowTest, TheWallpaperWindowOpensWithTheSavedChoiceAndPreviewsASampleWhenClicked) {
    app_.settings.backgroundRed = 10;
    app_.settings.backgroundGreen = 20;
    app_.settings.backgroundBlue = 30;
    frmWallPaper window(nullptr, app_.settings, prompts_);
    window.show();
    // The window size and the geometry of sample 12 are given in twips and converted with the
    // window's DPI.
    EXPECT_EQ(window.size(), QSize(ToPixels(&window, 10980), ToPixels(&window, 2760)));
    ASSERT_EQ(window.BG.size(), 13u);
    for (QWidget* sample : window.BG) EXPECT_EQ(sample->toolTip(), "Click here to select this wallpaper.");
    EXPECT_EQ(window.BG[12]->geometry(), QRect(ToPixels(&window, 5040), ToPixels(&window, 2040),
                                               ToPixels(&window, 2535), ToPixels(&window, 735)));
    EXPECT_EQ(window.lblRed->text(), "10");
    EXPECT_EQ(window.lblGreen->text(), "20");
    EXPECT_EQ(window.lblBlue->text(), "30");
    const QPoint panel(ToPixels(&window, 120), ToPixels(&window, 2400));
    EXPECT_EQ(PixelOf(window.PlainColor, panel), QColor(10, 20, 30));

    // The preview: a point of the window between the samples shows the picture tiled from the corner.
    const QPoint between(ToPixels(&window, 3000), ToPixels(&window, 300));
    // Tiling starts at the window's corner, so the pixel at a point is the picture's pixel at that
    // point taken modulo its width and height.
    const auto previewAt = [&](int index) {
        const QImage picture = WallpaperPicture(index).toImage();
        return picture.pixelColor(between.x() % picture.width(), between.y() % picture.height());
    };
    EXPECT_EQ(PixelOf(&window, between), previewAt(2));
    Click(window.BG[11]);
    EXPECT_EQ(PixelOf(&window, between), previewAt(11));
    // A click on a sample only changes the preview; the setting changes only when OK is pressed.
    EXPECT_EQ(app_.settings.wallpaperIndex, 2) << "stored only by OK";
}

}  // namespace
}  // namespace corvane
