#pragma once

#include <QCheckBox>
#include <QFrame>
#include <QLabel>
#include <QLineEdit>
#include <QPixmap>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QWidget>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "core/lyrics/lyric_entry.h"
#include "core/lyrics/tapping.h"
#include "core/page/karaoke_window_geometry.h"
#include "core/page/page_layout.h"
#include "ui/karaoke/lyrics_page_widget.h"
#include "ui/karaoke/qt_text_measure.h"

namespace corvane {

class PageFollower;
class Player;
class Song;

// The karaoke window: the editor strip (or the playlist strip) above the viewport `Picture1`,
// which shows the page `Lyrics`.
class frmSequencer : public QWidget {
    Q_OBJECT
public:
    frmSequencer(Song& song, Page& page, Player& player, PageFollower& follower, QWidget* parent);
    ~frmSequencer() override;

    // Rebuilds the page for the current song, mode, fonts and viewport.
    void LayoutLyricsPage();
    // Selects a display mode's option button, which lays the page out.
    void SelectDisplayMode(int mode);
    // Empties the lyrics editor and the start bar.
    void ClearEditors();
    void ShowEditorStrip(bool editor);
    void SetPageColour(const QColor& colour) { Lyrics->SetPageColour(colour); }
    // Shows the page as the model has it: its place in the viewport and its label colours.
    void SyncPage() { Lyrics->SyncGeometry(); }

    void btnPlay_Click();
    void chkHalfSpeed_Click();
    // The key and tempo boxes: what is heard changes at once, the song does not.
    void spnKey_Change();
    void spnTempo_Change();
    void lblTimeFrom_MouseDown(Qt::MouseButton button);
    // The in-place editor over a label: the start bar box.
    void TextEdit(QLabel* label);
    void FinishText();
    // The window's keys: the tap key while the song plays, the playlist keys, and the page keys
    // (Page Up, Page Down, Up, Down) when the focus is not in the lyrics editor. True when the
    // key was used up.
    bool Form_KeyDown(int key);
    // One press of the tap key: the next syllable (or chord) of the editor, or the next line,
    // into the song at the current play position.
    void TapSyllable();
    void TapLine();
    // The lyric entry counters from the editor's caret, as playing starts.
    void SetInitialSkipLine();
    // The "start from" box's text, and emptying it.
    std::string StartBar() const;
    void ClearStartBar();
    // The bar being played in the "bar" box, or "" once playing has stopped.
    void ShowPlayingBar(const QString& bar);
    // The Play button's caption back to "Play".
    void ShowStopped();
    // Another song: the live key and tempo go back to 0 and 100 %.
    void ResetKeyAndTempo();
    // The lyrics editor takes the keyboard, when the editor strip shows.
    void FocusEditor();
    // Whether lyrics were tapped in since the window opened: each stop then lays the page out.
    bool LyricsInserted() const { return nLyricsInserted; }
    // The widgets other windows attach to: the page, the lyrics editor, the Play button and the
    // area the playlist strip goes into.
    LyricsPageWidget* PageWidget() const { return Lyrics; }
    QPlainTextEdit* Editor() const { return txtLyrics; }
    QPushButton* PlayButton() const { return btnPlay; }
    QFrame* PlaylistArea() const { return PlaylistWindow; }

    LyricEntryCounters lyricEntry;
    bool nLyricsInserted = false;
    // Shows a message with an OK button.
    std::function<void(const std::string&)> showMessage;
    // The playlist strip's Insert and Delete keys; empty until the playlist exists.
    std::function<void()> playlistAdd;
    std::function<void()> playlistRemove;

    // Sets the lyrics editor's font and text colour, each property on its own: a value the
    // system refuses (an empty name, a size out of range, a colour above 24 bits) is skipped.
    void ApplyEditorFont(const FontSetting& font);
    // Tiles the editor and playlist strips with the wallpaper picture, rows down to the editor
    // strip's height; a null picture leaves them plain.
    void SetWallpaper(const QPixmap& picture);
    // The lyrics editor's text with its lines ending CR LF, as extraction and text files have it.
    std::u16string EditorText() const;
    // Replaces the editor's text, or adds to its end; both can be undone in the editor.
    void SetEditorText(std::u16string_view text);
    void AppendEditorText(std::u16string_view text);
    // Edit > Extract: the song's lyrics, chords, or chord lines above lyric lines, added to the
    // end of the editor.
    void ExtractLyrics();
    void ExtractChords();
    void ExtractChordsAndLyrics();

signals:
    void displayModeChanged(int mode);
    // The page was laid out again: the song, its lyrics, the mode or the fonts may have changed.
    void pageLaidOut();

protected:
    void resizeEvent(QResizeEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    // The window's controls; other windows reach the few they need through the methods above.
    QFrame* EditorWindow;
    QFrame* PlaylistWindow;
    QWidget* Picture1;
    LyricsPageWidget* Lyrics;
    QPushButton* btnPlay;
    QLabel* lblTimeFrom;
    QLabel* lblBar;
    QLineEdit* Text;
    QCheckBox* chkHalfSpeed;
    QSpinBox* spnKey;    // semitones, -6 .. +6
    QSpinBox* spnTempo;  // per cent, 50 .. 150
    QRadioButton* OptWords;
    QRadioButton* OptLines;
    QRadioButton* OptChords;
    QRadioButton* OptChordsAndLyrics;
    QPushButton* btnUp;
    QPushButton* btnDown;
    QPlainTextEdit* txtLyrics;
    void ApplyGeometry();
    void Place(QWidget* w, const TwipsRect& r);
    void Place(QWidget* w, int left, int top, int width, int height) { Place(w, TwipsRect{left, top, width, height}); }
    void Opt_Click(int mode);
    void Text_LostFocus();
    void txtLyrics_KeyPress();
    // The editor as tapping reads it (lines ending CR LF), and the tap cursor put back into it.
    TapEditor EditorForTapping() const;
    void ShowTapOutcome(const TapEditor& editor, const TapOutcome& outcome);
    void FinishTap(const TapEditor& editor, const TapOutcome& outcome);
    void ShowRefusedTaps();

    Song& song_;
    Page& page_;
    Player& player_;
    PageFollower& follower_;
    QLabel* editedLabel_ = nullptr;
    bool editCancelled_ = false;
    bool keyPreview_ = true;
    std::vector<std::string> refusedTaps_;  // told when playing stops, not in the middle of a song
    KaraokeWindowGeometry geometry_;
    QtTextMeasure measure_;
};

}  // namespace corvane
