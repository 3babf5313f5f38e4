/*
 * Shows the karaoke window's lyrics page and the editor strip that drives playback and lyric
 * timing. Buttons and spin boxes pass their values to the Player, scroll the Page, or relayout it
 * through the measurer. An app-wide event filter routes key presses to Form_KeyDown and handles
 * the in-place bar editor that covers lblTimeFrom. While a song plays, Ctrl taps the next syllable
 * or line into the song. The lyrics editor keeps its lines apart with LF, so every exchange with
 * the tapping and extraction code converts to and from CR LF and shifts positions by one for each
 * line break before them.
 */
#include "ui/karaoke/frm_sequencer.h"

#include <QApplication>
#include <QButtonGroup>
#include <QKeyEvent>
#include <QPainter>
#include <QResizeEvent>
#include <QScreen>
#include <QTextCursor>
#include <QTextDocument>

#include "core/common/text_encoding.h"
#include "core/editing/extract.h"
#include "core/page/page_scroll.h"
#include "core/playback/page_follower.h"
#include "core/playback/player.h"
#include "core/songstore/song.h"
#include "ui/common/background.h"
#include "ui/common/tiling.h"
#include "ui/common/twips.h"

namespace corvane {

namespace {

// Semitones with their sign: "+3", "0", "-2".
class KeySpinBox : public QSpinBox {
public:
    using QSpinBox::QSpinBox;

protected:
    // Only a positive value gets a sign added, so 3 shows "+3", 0 shows "0" and -2 shows "-2".
    QString textFromValue(int value) const override {
        return value > 0 ? "+" + QString::number(value) : QString::number(value);
    }
};

}  // namespace

frmSequencer::frmSequencer(Song& song, Page& page, Player& player, PageFollower& follower, QWidget* parent)
    : QWidget(parent), song_(song), page_(page), player_(player), follower_(follower), measure_(logicalDpiX()) {
    setObjectName("frmSequencer");
    SetBackground(this, QColor(207, 223, 239));

    EditorWindow = new QFrame(this);
    EditorWindow->setObjectName("EditorWindow");
    EditorWindow->setFrameShape(QFrame::Panel);
    EditorWindow->setFrameShadow(QFrame::Raised);
    PlaylistWindow = new QFrame(this);
    PlaylistWindow->setObjectName("PlaylistWindow");
    PlaylistWindow->setFrameShape(QFrame::Panel);
    // Exactly one of the two strips is shown at a time; see ShowEditorStrip.
    PlaylistWindow->hide();

    Picture1 = new QWidget(this);
    Picture1->setObjectName("Picture1");
    Lyrics = new LyricsPageWidget(song_, page_, Picture1);

    btnPlay = new QPushButton("Play", EditorWindow);
    btnPlay->setObjectName("btnPlay");
    auto* startFrom = new QLabel("start from", EditorWindow);
    startFrom->setAlignment(Qt::AlignCenter);
    lblTimeFrom = new QLabel(EditorWindow);
    lblTimeFrom->setObjectName("lblTimeFrom");
    lblTimeFrom->setFrameShape(QFrame::Panel);
    lblTimeFrom->setFrameShadow(QFrame::Sunken);
    lblTimeFrom->setAlignment(Qt::AlignCenter);
    lblTimeFrom->setToolTip("Click to enter the bar to start playing from.");
    SetBackground(lblTimeFrom, Qt::white);
    auto* barCaption = new QLabel("bar", EditorWindow);
    barCaption->setAlignment(Qt::AlignCenter);
    lblBar = new QLabel(EditorWindow);
    lblBar->setObjectName("lblBar");
    lblBar->setAlignment(Qt::AlignCenter);
    Text = new QLineEdit(EditorWindow);
    Text->setObjectName("Text");
    Text->setFrame(false);
    Text->setAlignment(Qt::AlignCenter);
    // The in-place editor stays hidden until TextEdit lays it over a label.
    Text->hide();
    chkHalfSpeed = new QCheckBox("Half speed", EditorWindow);
    chkHalfSpeed->setObjectName("chkHalfSpeed");
    auto* keyCaption = new QLabel("Key", EditorWindow);
    keyCaption->setObjectName("lblKey");
    spnKey = new KeySpinBox(EditorWindow);
    spnKey->setObjectName("spnKey");
    spnKey->setRange(Player::kMinKeyShift, Player::kMaxKeyShift);
    // The starting values are set before valueChanged is connected below, so filling the boxes
    // does not call back into the player.
    spnKey->setValue(player_.KeyShift());
    spnKey->setToolTip("Semitones up or down, as heard while the song plays; the song does not change.");
    keyCaption->setBuddy(spnKey);
    auto* tempoCaption = new QLabel("Tempo", EditorWindow);
    tempoCaption->setObjectName("lblTempo");
    spnTempo = new QSpinBox(EditorWindow);
    spnTempo->setObjectName("spnTempo");
    spnTempo->setRange(Player::kMinTempoPercent, Player::kMaxTempoPercent);
    spnTempo->setSingleStep(5);
    spnTempo->setSuffix(" %");
    spnTempo->setValue(player_.TempoPercent());
    spnTempo->setToolTip("The playing speed in per cent of the song's tempo; the song does not change.");
    tempoCaption->setBuddy(spnTempo);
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
    // Each button's id is its index in options, and Opt_Click stores that id as the page's display
    // mode. SelectDisplayMode indexes the same order.
    for (int mode = 0; mode < 4; ++mode) modes->addButton(options[mode], mode);
    connect(modes, &QButtonGroup::idClicked, this, [this](int mode) { Opt_Click(mode); });
    btnUp = new QPushButton("Scroll up", EditorWindow);
    btnUp->setObjectName("btnUp");
    btnDown = new QPushButton("Scroll down", EditorWindow);
    btnDown->setObjectName("btnDown");
    txtLyrics = new QPlainTextEdit(EditorWindow);
    txtLyrics->setObjectName("txtLyrics");
    txtLyrics->setFont(QFont("Courier", 10));
    txtLyrics->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);

    // Controls of the editor strip, in twips from its corner.
    Place(btnPlay, 170, 170, 1095, 495);
    Place(startFrom, 1385, 140, 975, 255);
    Place(lblTimeFrom, 1385, 395, 975, 300);
    Place(barCaption, 1480, 760, 880, 255);
    Place(lblBar, 1480, 980, 880, 255);
    Place(chkHalfSpeed, 170, 800, 1300, 300);
    Place(modeCaption, 2520, 140, 1000, 255);
    Place(OptWords, 2520, 420, 1100, 285);
    Place(OptLines, 2520, 720, 1100, 285);
    Place(OptChords, 3660, 420, 2100, 285);
    Place(OptChordsAndLyrics, 3660, 720, 2100, 285);
    Place(btnUp, 170, 1170, 1095, 375);
    Place(btnDown, 1385, 1170, 1095, 375);
    Place(keyCaption, 2580, 1170, 390, 375);
    Place(spnKey, 2970, 1170, 840, 375);
    Place(tempoCaption, 3930, 1170, 630, 375);
    Place(spnTempo, 4560, 1170, 1200, 375);

    connect(btnPlay, &QPushButton::clicked, this, [this] { btnPlay_Click(); });
    connect(chkHalfSpeed, &QCheckBox::clicked, this, [this] { chkHalfSpeed_Click(); });
    connect(spnKey, &QSpinBox::valueChanged, this, [this] { spnKey_Change(); });
    connect(spnTempo, &QSpinBox::valueChanged, this, [this] { spnTempo_Change(); });
    connect(btnUp, &QPushButton::clicked, this, [this] {
        ScrollPageUp(page_);
        SyncPage();
    });
    connect(btnDown, &QPushButton::clicked, this, [this] {
        ScrollPageDown(page_);
        SyncPage();
    });
    // The window sees every key and mouse press first: the page keys work wherever the focus
    // is (but in the lyrics editor), and presses open and close the in-place editor.
    qApp->installEventFilter(this);

    // Fonts are set before the first layout so the page is measured in them.
    measure_.SetFonts(page_.lyricsFont, page_.chordsFont);
    Lyrics->SetFonts(page_.lyricsFont, page_.chordsFont);
    Lyrics->SetPageColour(QColor(255, 255, 224));
    ApplyGeometry();
}

// Removes the app-wide filter installed in the constructor.
frmSequencer::~frmSequencer() { qApp->removeEventFilter(this); }

void frmSequencer::Place(QWidget* w, const TwipsRect& r) { PlaceTwips(w, r.left, r.top, r.width, r.height); }

// geometry_ holds twips. Placing the editor strip, playlist strip, page area and lyrics editor
// converts them to pixels.
void frmSequencer::ApplyGeometry() {
    Place(EditorWindow, geometry_.editorWindow);
    Place(PlaylistWindow, geometry_.playlistWindow);
    Place(Picture1, geometry_.picture1);
    Place(txtLyrics, geometry_.txtLyrics);
}

void frmSequencer::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    // The outer frame size of the whole window is used, converted to twips, so geometry_ is
    // recomputed from the window's full size. ApplyGeometry and the relayout must follow, because
    // LayoutLyricsPage reads geometry_.picture1.
    const QSize outer = window()->frameGeometry().size();
    ResizeKaraokeWindow(geometry_, ToTwips(this, outer.width()), ToTwips(this, outer.height()));
    ApplyGeometry();
    LayoutLyricsPage();
}

// The page's viewport takes the page area's twips size. DPI, fonts and the song's text encoding
// are refreshed before layout so measurements match the current screen and song. Layout depends on
// whether the player is playing. SyncGeometry then shows the new layout, and pageLaidOut is
// emitted last.
void frmSequencer::LayoutLyricsPage() {
    page_.viewportWidth = geometry_.picture1.width;
    page_.viewportHeight = geometry_.picture1.height;
    measure_.SetDpi(logicalDpiX());
    measure_.SetFonts(page_.lyricsFont, page_.chordsFont);
    Lyrics->SetFonts(page_.lyricsFont, page_.chordsFont);
    measure_.SetTextEncoding(song_.textEncoding);
    corvane::LayoutLyricsPage(song_, page_, measure_, player_.IsPlaying());
    Lyrics->SyncGeometry();
    emit pageLaidOut();
}

void frmSequencer::btnPlay_Click() {
    if (btnPlay->text() == "Play") {
        // The label changes before PlaySong, so a press while playing goes to the stop branch.
        btnPlay->setText("Stop");
        player_.SetStartBar(StartBar());
        player_.PlaySong();
        // If the label still reads Stop after PlaySong returns, nothing set it back to Play while
        // the song played, so the player is stopped and the label reset here. Taps refused during
        // playing are reported once, at the end.
        if (btnPlay->text() == "Stop") {
            player_.StopPlaying();
            btnPlay->setText("Play");
        }
        ShowRefusedTaps();
    } else {
        // Pressed while the song plays: the player's loop sees the stop when this returns.
        btnPlay->setText("Play");
        player_.StopPlaying();
        follower_.ShowStopPosition(player_);
    }
}

// This is the label text as stored by Text_LostFocus, which is empty when no start bar is set.
std::string frmSequencer::StartBar() const { return lblTimeFrom->text().toStdString(); }

void frmSequencer::ClearStartBar() { lblTimeFrom->clear(); }

void frmSequencer::ShowPlayingBar(const QString& bar) {
    // The label is only written when the bar changes, so repeated calls with the same bar cause no
    // repaint.
    if (lblBar->text() != bar) lblBar->setText(bar);
}

void frmSequencer::ShowStopped() { btnPlay->setText("Play"); }

void frmSequencer::ResetKeyAndTempo() {
    // Setting the boxes fires valueChanged, so the player also gets key 0 and tempo 100, but only
    // when a value actually changes.
    spnKey->setValue(0);
    spnTempo->setValue(100);
}

void frmSequencer::FocusEditor() {
    if (EditorWindow->isVisible()) txtLyrics->setFocus();
}

void frmSequencer::chkHalfSpeed_Click() { player_.SetHalfSpeed(chkHalfSpeed->isChecked()); }

void frmSequencer::spnKey_Change() { player_.SetKeyShift(spnKey->value()); }

void frmSequencer::spnTempo_Change() { player_.SetTempoPercent(spnTempo->value()); }

void frmSequencer::lblTimeFrom_MouseDown(Qt::MouseButton button) {
    // Any open edit is committed first. A right click then leaves the editor closed, and any other
    // button opens it on the label.
    FinishText();
    if (button == Qt::RightButton) {
        Text->hide();
        return;
    }
    TextEdit(lblTimeFrom);
}

void frmSequencer::TextEdit(QLabel* label) {
    const QRect r = label->geometry();
    // The editor is inset 30 twips on each side so it sits inside the label's sunken frame. Both
    // widgets share the editor strip as parent, so the label's geometry can be used directly.
    const int inset = ToPixels(this, 30);
    Text->setGeometry(r.left() + inset, r.top() + inset, r.width() - 2 * inset, r.height() - 2 * inset);
    Text->setText(label->text());
    Text->selectAll();
    Text->show();
    Text->raise();
    Text->setFocus();
    editedLabel_ = label;
    // While the box is open, keyPreview_ is off so keys reach the box instead of Form_KeyDown.
    keyPreview_ = false;
}

void frmSequencer::Text_LostFocus() {
    // Escape sets editCancelled_, which keeps the label's old text. Otherwise the number is
    // clamped to a range. For example, 25000 becomes "9999", and 0 or a negative number clears the
    // label, which means no start bar.
    if (!editCancelled_ && editedLabel_ == lblTimeFrom) {
        const double value = LeadingNumber(Text->text().toStdString());
        if (value > 9999) {
            lblTimeFrom->setText("9999");
        } else if (value < 1) {
            lblTimeFrom->clear();
        } else {
            lblTimeFrom->setText(QString::fromStdString(PlainNumber(value)));
        }
    }
    // Both flags are reset on every close, so the next edit starts uncancelled and page keys work
    // again.
    editCancelled_ = false;
    keyPreview_ = true;
}

void frmSequencer::FinishText() {
    if (!Text->isVisible()) return;
    // The box is hidden before the commit. Its FocusOut then finds it hidden and does not call
    // FinishText a second time.
    Text->hide();
    Text_LostFocus();
}

bool frmSequencer::Form_KeyDown(int key) {
    // Insert and Delete go to the playlist callbacks only while the playlist strip is shown.
    if (PlaylistWindow->isVisible()) {
        if (key == Qt::Key_Insert && playlistAdd) playlistAdd();
        if (key == Qt::Key_Delete && playlistRemove) playlistRemove();
    }
    // Every key-down of the tap key counts, its repeats while held down included.
    if (key == Qt::Key_Control && !PlaylistWindow->isVisible() && player_.IsPlaying() && player_.PlayCursor() > 0) {
        if (page_.displayMode == kModeLines) {
            TapLine();
        } else {
            TapSyllable();
        }
    }
    // The arrows and page keys step the key and tempo boxes while they have the focus.
    const QWidget* focus = window()->focusWidget();
    if (!EditorWindow->isVisible() || focus == txtLyrics || focus == spnKey || focus == spnTempo) return false;
    const bool pageKey = key == Qt::Key_PageDown || key == Qt::Key_PageUp || key == Qt::Key_Down || key == Qt::Key_Up;
    if (key == Qt::Key_PageDown) ScrollPageDown(page_);
    if (key == Qt::Key_PageUp) ScrollPageUp(page_);
    if (key == Qt::Key_Down) ScrollLineDown(page_);
    if (key == Qt::Key_Up) ScrollLineUp(page_);
    // The page is clamped after each step so it cannot scroll past its ends.
    ClampPage(page_);
    // Only a change of the page's place shows: no repaint for the keys that move nothing.
    Lyrics->SyncGeometry(false);
    // Only the four page keys report true, which makes the event filter swallow them. Other keys
    // go on to their target.
    return pageKey;
}

TapEditor frmSequencer::EditorForTapping() const {
    // The editor keeps its lines apart with LF; tapping counts CR LF.
    const QString plain = txtLyrics->toPlainText();
    const QTextCursor cursor = txtLyrics->textCursor();
    const int start = cursor.selectionStart(), end = cursor.selectionEnd();
    TapEditor editor;
    // The extra eighth leaves room for the inserted CRs.
    editor.text.reserve(static_cast<size_t>(plain.size() + plain.size() / 8));
    int32_t tapStart = start, tapEnd = end;
    // Each LF becomes CR LF, and each one before a selection end moves that end one place right.
    // For example, in "ab\ncd" with the caret on "d" (4), the CR LF text "ab\r\ncd" has it at 5.
    for (int i = 0; i < plain.size(); ++i) {
        if (plain[i] == '\n') {
            editor.text += u"\r\n";
            if (i < start) ++tapStart;
            if (i < end) ++tapEnd;
        } else {
            editor.text += static_cast<char16_t>(plain[i].unicode());
        }
    }
    editor.selStart = tapStart;
    editor.selLength = tapEnd - tapStart;
    return editor;
}

void frmSequencer::ShowTapOutcome(const TapEditor& editor, const TapOutcome& outcome) {
    // A position of the CR LF text in the editor's own text: one less for each CR before it.
    auto inEditor = [&editor](int32_t position) {
        // This reverses EditorForTapping's shift. For example, position 5 in "ab\r\ncd" has one CR
        // before it and maps back to 4.
        int32_t crs = 0;
        for (int32_t i = 0; i < position && i < static_cast<int32_t>(editor.text.size()); ++i) crs += editor.text[static_cast<size_t>(i)] == u'\r';
        return position - crs;
    };
    QTextCursor selection = txtLyrics->textCursor();
    selection.setPosition(inEditor(editor.selStart));
    selection.setPosition(inEditor(editor.selStart + editor.selLength), QTextCursor::KeepAnchor);
    // The tapped line (below its chord line) comes to the top of the box: the caret goes to the
    // end of the text, then to that line, then the selection is put back.
    QTextCursor scroll = txtLyrics->textCursor();
    scroll.movePosition(QTextCursor::End);
    txtLyrics->setTextCursor(scroll);
    // A negative viewTop leaves the caret at the end, and only the selection is restored.
    if (outcome.viewTop >= 0) {
        scroll.setPosition(inEditor(outcome.viewTop));
        txtLyrics->setTextCursor(scroll);
    }
    txtLyrics->setTextCursor(selection);
}

void frmSequencer::TapSyllable() {
    // Focus moves to the editor so the selection set by the tap shows there.
    txtLyrics->setFocus();
    TapEditor editor = EditorForTapping();
    FinishTap(editor, Tap(song_, editor, lyricEntry, page_.displayMode, player_.PlayCursor(), player_.SongPosition(),
                          player_.Take()));
}

void frmSequencer::TapLine() {
    TapEditor editor = EditorForTapping();
    FinishTap(editor, Tap(song_, editor, lyricEntry, kModeLines, player_.PlayCursor(), player_.SongPosition(),
                          player_.Take()));
}

void frmSequencer::FinishTap(const TapEditor& editor, const TapOutcome& outcome) {
    // A press that finds nothing more leaves the editor as it is.
    if (!outcome.tapped) return;
    ShowTapOutcome(editor, outcome);
    // The flag records that taps changed the song.
    nLyricsInserted = true;
    if (!outcome.refused.empty()) {
        std::string text = "\"";
        text += QString::fromStdU16String(outcome.refused).toStdString();
        text += "\" was not put into the song: its text cannot hold the character ";
        text += DescribeCharacter(outcome.unencodable);
        text += ".";
        // Refused taps are collected rather than shown at once, so playing is not interrupted;
        // ShowRefusedTaps reports them after playing.
        refusedTaps_.push_back(std::move(text));
    }
}

void frmSequencer::ShowRefusedTaps() {
    if (refusedTaps_.empty()) return;
    std::string text;
    for (const std::string& line : refusedTaps_) text += line + "\n";
    // The last newline is removed. The list is cleared even when no showMessage is set, so old
    // messages do not build up.
    text.pop_back();
    refusedTaps_.clear();
    if (showMessage) showMessage(text);
}

void frmSequencer::txtLyrics_KeyPress() {
    // The warning appears only when the song has no MIDI file, and the key is typed as usual.
    if (song_.MidiFile.empty() && showMessage) {
        showMessage(
            "Load a MIDI or Karaoke file before you enter the lyrics. Loading a file will erase the lyics in the edit "
            "area.");
    }
}

void frmSequencer::SetInitialSkipLine() {
    // The editor's lines end in CR LF, as the lyric entry counts them.
    const QString plain = txtLyrics->toPlainText();
    const int caret = txtLyrics->textCursor().position();
    QString text;
    int caretInText = caret;
    // The caret is shifted by one for each LF before it, the same conversion as EditorForTapping.
    for (int i = 0; i < plain.size(); ++i) {
        if (plain[i] == '\n') {
            text += "\r\n";
            if (i < caret) ++caretInText;
        } else {
            text += plain[i];
        }
    }
    // The third argument tells the lyric entry whether the mode is chords and lyrics.
    lyricEntry = corvane::SetInitialSkipLine(text.toStdU16String(), caretInText, page_.displayMode == kModeChordsAndLyrics);
}

// As an app-wide filter, this sees events for every object in the application, so each branch
// checks its target first.
bool frmSequencer::eventFilter(QObject* watched, QEvent* event) {
    if (watched == lblTimeFrom && event->type() == QEvent::MouseButtonPress) {
        lblTimeFrom_MouseDown(static_cast<QMouseEvent*>(event)->button());
        // The press is consumed so the label itself does not act on it.
        return true;
    }
    // When the Play button gets focus, any open bar edit is committed first, so the click plays
    // from the bar just typed.
    if (watched == btnPlay && event->type() == QEvent::FocusIn) FinishText();
    // A press on the window's or the editor strip's background closes the in-place editor.
    if ((watched == this || watched == EditorWindow) && event->type() == QEvent::MouseButtonPress) FinishText();
    if (watched == Text && event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent*>(event)->key();
        if (key == Qt::Key_Return || key == Qt::Key_Enter || key == Qt::Key_Escape) {
            editCancelled_ = key == Qt::Key_Escape;
            FinishText();
            return true;
        }
    }
    if (watched == Text && event->type() == QEvent::FocusOut && Text->isVisible()) FinishText();
    // Ctrl+Z and Ctrl+Shift+Z in the lyrics editor undo its typing; with none to undo or redo
    // they pass to the window, whose Edit > Undo and Redo act on the song.
    if (watched == txtLyrics && event->type() == QEvent::ShortcutOverride) {
        const auto* key = static_cast<QKeyEvent*>(event);
        const QTextDocument* typing = txtLyrics->document();
        if ((key->matches(QKeySequence::Undo) && !typing->isUndoAvailable()) ||
            (key->matches(QKeySequence::Redo) && !typing->isRedoAvailable())) {
            // Ignoring the override lets the window's shortcut take the key.
            event->ignore();
            return true;
        }
    }
    // A key that types into the lyrics editor (the key is still typed).
    if (watched == txtLyrics && event->type() == QEvent::KeyPress && !static_cast<QKeyEvent*>(event)->text().isEmpty()) {
        txtLyrics_KeyPress();
    }
    // An unhandled key event is delivered again to each parent, so this check compares the target
    // with the focus widget, or with the window when nothing has focus. Only widgets inside this
    // one, or the window itself, count.
    if (event->type() == QEvent::KeyPress && keyPreview_ && isVisible()) {
        // Only the first delivery of a key counts, not its way up through the parents.
        auto* target = qobject_cast<QWidget*>(watched);
        const QWidget* focus = window()->focusWidget();
        const bool first = focus != nullptr ? target == focus : target == window();
        if (first && (target == this || isAncestorOf(target) || target == window())) {
            if (Form_KeyDown(static_cast<QKeyEvent*>(event)->key())) return true;
        }
    }
    return QWidget::eventFilter(watched, event);
}

// The page is laid out again because the mode changes what it shows.
void frmSequencer::Opt_Click(int mode) {
    page_.displayMode = mode;
    LayoutLyricsPage();
    emit displayModeChanged(mode);
}

void frmSequencer::SelectDisplayMode(int mode) {
    QRadioButton* const options[] = {OptWords, OptLines, OptChords, OptChordsAndLyrics};
    // A mode outside 0 to 3 falls back to words.
    if (mode < 0 || mode > 3) mode = kModeWords;
    // setChecked does not emit idClicked, so Opt_Click is called directly.
    options[mode]->setChecked(true);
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

namespace {

// The wallpaper tiles of a strip: one layer under the strip's controls, painted inside its frame.
class WallpaperTiles : public QWidget {
public:
    // The layer reaches one tile past the limits, so partial tiles cover the edges. Its "BG" name
    // is how SetWallpaper finds it again, and lower() keeps it under the strip's controls.
    WallpaperTiles(const QPixmap& picture, int widthLimit, int heightLimit, QWidget* strip, std::function<void()> pressed)
        : QWidget(strip), picture_(picture), widthLimit_(widthLimit), heightLimit_(heightLimit),
          pressed_(std::move(pressed)) {
        setObjectName("BG");
        setGeometry(0, 0, widthLimit + picture.width(), heightLimit + picture.height());
        lower();
        show();
    }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        // Clipping to the frame's contents keeps the tiles off the panel border.
        if (auto* frame = qobject_cast<QFrame*>(parentWidget())) painter.setClipRect(frame->contentsRect());
        PaintTiles(painter, picture_, widthLimit_, heightLimit_);
    }
    void mousePressEvent(QMouseEvent* event) override {
        // The press callback runs before normal handling.
        if (pressed_) pressed_();
        QWidget::mousePressEvent(event);
    }

private:
    QPixmap picture_;
    int widthLimit_;
    int heightLimit_;
    std::function<void()> pressed_;
};

QColor TextColourOf(uint32_t bgr) {
    // The low byte is red, the next is green and the third is blue. For example 0x0000FF gives
    // red, and 0xFF0000 gives blue.
    return QColor(static_cast<int>(bgr & 0xFF), static_cast<int>((bgr >> 8) & 0xFF), static_cast<int>((bgr >> 16) & 0xFF));
}

}  // namespace

// The text uses CR LF line breaks and is the same text tapping sees.
std::u16string frmSequencer::EditorText() const { return EditorForTapping().text; }

namespace {

// The editor keeps its lines apart with LF alone.
QString EditorForm(std::u16string_view text) {
    QString out = QString::fromUtf16(text.data(), static_cast<qsizetype>(text.size()));
    out.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    return out;
}

}  // namespace

void frmSequencer::ApplyEditorFont(const FontSetting& setting) {
    QFont font = txtLyrics->font();
    if (!setting.name.empty()) font.setFamily(QString::fromStdString(setting.name));
    // A size outside 1 to kLargestFontSize keeps the current size, and an empty name keeps the
    // family.
    if (setting.size >= 1 && setting.size <= kLargestFontSize) font.setPointSize(setting.size);
    font.setBold(setting.bold);
    font.setItalic(setting.italic);
    font.setUnderline(setting.underline);
    font.setStrikeOut(setting.strikethrough);
    txtLyrics->setFont(font);
    // A colour above 0xFFFFFF leaves the text colour as it is.
    if (setting.colour <= 0xFFFFFF) {
        QPalette palette = txtLyrics->palette();
        palette.setColor(QPalette::Text, TextColourOf(setting.colour));
        txtLyrics->setPalette(palette);
    }
}

void frmSequencer::SetWallpaper(const QPixmap& picture) {
    for (QFrame* strip : {EditorWindow, PlaylistWindow}) {
        // Any earlier wallpaper layer is deleted first, so a null picture only removes the
        // wallpaper.
        delete strip->findChild<QWidget*>("BG", Qt::FindDirectChildrenOnly);
    }
    if (picture.isNull()) return;
    // Tiles reach the screen's width so a wider window stays covered. Both strips use the editor
    // strip's height.
    const int screenWidth = screen() != nullptr ? screen()->geometry().width() : width();
    const int rows = EditorWindow->height();
    // A press on the editor strip's wallpaper closes the in-place editor, as one on its background does.
    new WallpaperTiles(picture, screenWidth, rows, EditorWindow, [this] { FinishText(); });
    new WallpaperTiles(picture, screenWidth, rows, PlaylistWindow, nullptr);
}

void frmSequencer::SetEditorText(std::u16string_view text) {
    // Replacing the text through a cursor keeps it on the editor's undo stack, whereas
    // setPlainText would clear that history.
    QTextCursor cursor(txtLyrics->document());
    cursor.select(QTextCursor::Document);
    cursor.insertText(EditorForm(text));
}

void frmSequencer::AppendEditorText(std::u16string_view text) {
    if (text.empty()) return;
    QTextCursor cursor(txtLyrics->document());
    cursor.movePosition(QTextCursor::End);
    cursor.insertText(EditorForm(text));
}

void frmSequencer::ExtractLyrics() {
    std::u16string text = EditorText();
    const size_t before = text.size();
    corvane::ExtractLyrics(song_, text);
    // Only the part past the old length is appended, so the editor's existing text and its undo
    // history are left alone.
    AppendEditorText(std::u16string_view(text).substr(before));
}

void frmSequencer::ExtractChords() {
    std::u16string text = EditorText();
    const size_t before = text.size();
    corvane::ExtractChords(song_, text);
    AppendEditorText(std::u16string_view(text).substr(before));
}

void frmSequencer::ExtractChordsAndLyrics() {
    std::u16string text = EditorText();
    const size_t before = text.size();
    corvane::ExtractChordsAndLyrics(song_, text);
    AppendEditorText(std::u16string_view(text).substr(before));
}

}  // namespace corvane
