/*
 * Builds the karaoke window's widgets by hand. The editor strip's controls sit at fixed twips
 * offsets converted to pixels, while the four large areas take their rectangles from geometry_,
 * which is recomputed from the outer window size on every resize. Option clicks, SelectDisplayMode
 * and resizes all end in LayoutLyricsPage. It copies the viewport size into the shared Page,
 * refreshes the dpi and fonts in the measurer and the widget, lays the page out and resyncs the
 * widget. The constructor applies the geometry but lays no page out itself.
 */
#include "display/frm_sequencer.h"

#include <QButtonGroup>
#include <QResizeEvent>

#include "display/twips.h"
#include "songstore/song.h"

namespace corvane {

namespace {

// A plain widget paints the palette's Window colour only when it fills its background
// automatically.
void SetBackground(QWidget* w, const QColor& colour) {
    QPalette p = w->palette();
    p.setColor(QPalette::Window, colour);
    w->setPalette(p);
    w->setAutoFillBackground(true);
}

}  // namespace

frmSequencer::frmSequencer(Song& song, Page& page, QWidget* parent)
    : QWidget(parent), song_(song), page_(page), measure_(logicalDpiX()) {
    setObjectName("frmSequencer");
    SetBackground(this, QColor(207, 223, 239));

    EditorWindow = new QFrame(this);
    EditorWindow->setObjectName("EditorWindow");
    EditorWindow->setFrameShape(QFrame::Panel);
    EditorWindow->setFrameShadow(QFrame::Raised);
    PlaylistWindow = new QFrame(this);
    PlaylistWindow->setObjectName("PlaylistWindow");
    PlaylistWindow->setFrameShape(QFrame::Panel);
    // The playlist strip starts hidden; ShowEditorStrip keeps exactly one of the two strips
    // visible.
    PlaylistWindow->hide();

    Picture1 = new QWidget(this);
    Picture1->setObjectName("Picture1");
    // The page widget is a child of the viewport, so its position is relative to Picture1.
    Lyrics = new LyricsPageWidget(page_, Picture1);

    btnPlay = new QPushButton("Play", EditorWindow);
    btnPlay->setObjectName("btnPlay");
    auto* startFrom = new QLabel("start from", EditorWindow);
    startFrom->setAlignment(Qt::AlignCenter);
    lblTimeFrom = new QLabel(EditorWindow);
    lblTimeFrom->setObjectName("lblTimeFrom");
    lblTimeFrom->setFrameShape(QFrame::Panel);
    lblTimeFrom->setFrameShadow(QFrame::Sunken);
    lblTimeFrom->setAlignment(Qt::AlignCenter);
    SetBackground(lblTimeFrom, Qt::white);
    chkHalfSpeed = new QCheckBox("Half speed", EditorWindow);
    chkHalfSpeed->setObjectName("chkHalfSpeed");
    auto* modeCaption = new QLabel("Mode:", EditorWindow);
    OptWords = new QRadioButton("Words", EditorWindow);
    OptWords->setObjectName("OptWords");
    OptLines = new QRadioButton("Lines", EditorWindow);
    OptLines->setObjectName("OptLines");
    OptChords = new QRadioButton("Chords", EditorWindow);
    OptChords->setObjectName("OptChords");
    OptChordsAndLyrics = new QRadioButton("Chords and lyrics", EditorWindow);
    OptChordsAndLyrics->setObjectName("OptChordsAndLyrics");
    auto* modes = new QButtonGroup(this);
    QRadioButton* const options[] = {OptWords, OptLines, OptChords, OptChordsAndLyrics};
    // Button ids equal the mode numbers 0 to 3 in this order, the same order SelectDisplayMode
    // indexes.
    for (int mode = 0; mode < 4; ++mode) modes->addButton(options[mode], mode);
    // idClicked follows user clicks only, not setChecked, which is why SelectDisplayMode calls
    // Opt_Click itself.
    connect(modes, &QButtonGroup::idClicked, this, [this](int mode) { Opt_Click(mode); });
    btnUp = new QPushButton("Scroll up", EditorWindow);
    btnUp->setObjectName("btnUp");
    btnDown = new QPushButton("Scroll down", EditorWindow);
    btnDown->setObjectName("btnDown");
    txtLyrics = new QPlainTextEdit(EditorWindow);
    txtLyrics->setObjectName("txtLyrics");
    txtLyrics->setFont(QFont("Courier", 10));

    // Controls of the editor strip, in twips from its corner.
    Place(btnPlay, 170, 170, 1095, 495);
    Place(startFrom, 1385, 140, 975, 255);
    Place(lblTimeFrom, 1385, 395, 975, 300);
    Place(chkHalfSpeed, 170, 800, 1500, 300);
    Place(modeCaption, 2520, 140, 1000, 255);
    Place(OptWords, 2520, 420, 1100, 285);
    Place(OptLines, 2520, 720, 1100, 285);
    Place(OptChords, 3660, 420, 2100, 285);
    Place(OptChordsAndLyrics, 3660, 720, 2100, 285);
    Place(btnUp, 170, 1170, 1095, 375);
    Place(btnDown, 1385, 1170, 1095, 375);

    measure_.SetFonts(page_.lyricsFont, page_.chordsFont);
    Lyrics->SetFonts(page_.lyricsFont, page_.chordsFont);
    Lyrics->SetPageColour(QColor(255, 255, 224));
    ApplyGeometry();
}

void frmSequencer::Place(QWidget* w, const TwipsRect& r) {
    // Each field is converted to pixels separately.
    w->setGeometry(ToPixels(this, r.left), ToPixels(this, r.top), ToPixels(this, r.width), ToPixels(this, r.height));
}

void frmSequencer::ApplyGeometry() {
    Place(EditorWindow, geometry_.editorWindow);
    Place(PlaylistWindow, geometry_.playlistWindow);
    Place(Picture1, geometry_.picture1);
    Place(txtLyrics, geometry_.txtLyrics);
}

void frmSequencer::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    // The layout follows the top-level window's outer frame size, not this widget's own size.
    const QSize outer = window()->frameGeometry().size();
    ResizeKaraokeWindow(geometry_, ToTwips(this, outer.width()), ToTwips(this, outer.height()));
    ApplyGeometry();
    // Runs after ApplyGeometry so the viewport size copied into the page is the new one.
    LayoutLyricsPage();
}

void frmSequencer::LayoutLyricsPage() {
    // The viewport size is in twips, like all of geometry_.
    page_.viewportWidth = geometry_.picture1.width;
    page_.viewportHeight = geometry_.picture1.height;
    measure_.SetDpi(logicalDpiX());
    measure_.SetFonts(page_.lyricsFont, page_.chordsFont);
    Lyrics->SetFonts(page_.lyricsFont, page_.chordsFont);
    // The qualified name calls the free layout function, not this member of the same name.
    corvane::LayoutLyricsPage(song_, page_, measure_, isPlaying);
    Lyrics->SyncGeometry();
}

void frmSequencer::Opt_Click(int mode) {
    page_.displayMode = mode;
    LayoutLyricsPage();
    // The signal goes out only after the page has been laid out in the new mode.
    emit displayModeChanged(mode);
}

void frmSequencer::SelectDisplayMode(int mode) {
    QRadioButton* const options[] = {OptWords, OptLines, OptChords, OptChordsAndLyrics};
    // An out-of-range mode, for example 7, falls back to Words before the array is indexed.
    if (mode < 0 || mode > 3) mode = kModeWords;
    options[mode]->setChecked(true);
    // setChecked raises no idClicked, so the layout and the signal are triggered here directly.
    Opt_Click(mode);
}

void frmSequencer::ClearEditors() {
    txtLyrics->clear();
    lblTimeFrom->clear();
}

void frmSequencer::ShowEditorStrip(bool editor) {
    EditorWindow->setVisible(editor);
    PlaylistWindow->setVisible(!editor);
}

}  // namespace corvane
