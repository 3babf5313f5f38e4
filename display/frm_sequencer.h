#pragma once

#include <QCheckBox>
#include <QFrame>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QWidget>

#include "display/karaoke_window_geometry.h"
#include "display/lyrics_page_widget.h"
#include "display/page_layout.h"
#include "display/qt_text_measure.h"

namespace corvane {

class Song;

// The karaoke window: the editor strip (or the playlist strip) above the viewport `Picture1`,
// which shows the page `Lyrics`.
class frmSequencer : public QWidget {
    Q_OBJECT
public:
    frmSequencer(Song& song, Page& page, QWidget* parent);

    // Rebuilds the page for the current song, mode, fonts and viewport.
    void LayoutLyricsPage();
    // Selects a display mode's option button, which lays the page out.
    void SelectDisplayMode(int mode);
    // Empties the lyrics editor and the start bar.
    void ClearEditors();
    void ShowEditorStrip(bool editor);
    void SetPageColour(const QColor& colour) { Lyrics->SetPageColour(colour); }

    bool isPlaying = false;

    QFrame* EditorWindow;
    QFrame* PlaylistWindow;
    QWidget* Picture1;
    LyricsPageWidget* Lyrics;
    QPushButton* btnPlay;
    QLabel* lblTimeFrom;
    QCheckBox* chkHalfSpeed;
    QRadioButton* OptWords;
    QRadioButton* OptLines;
    QRadioButton* OptChords;
    QRadioButton* OptChordsAndLyrics;
    QPushButton* btnUp;
    QPushButton* btnDown;
    QPlainTextEdit* txtLyrics;

signals:
    void displayModeChanged(int mode);

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    void ApplyGeometry();
    void Place(QWidget* w, const TwipsRect& r);
    void Place(QWidget* w, int left, int top, int width, int height) { Place(w, TwipsRect{left, top, width, height}); }
    void Opt_Click(int mode);

    Song& song_;
    Page& page_;
    KaraokeWindowGeometry geometry_;
    QtTextMeasure measure_;
};

}  // namespace corvane
