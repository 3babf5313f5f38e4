/*
 * Full-screen view for the singer: a few rows of lyrics from the current line on, with the current
 * row wiped from white to the sung colour as the song plays and countdown dots before a line
 * starts. Frame runs on a timer while the view shows and the player plays, works out the song
 * time, and repaints only what changed: all rows on a new line, a thin strip where the wipe moved,
 * or the dots band. Each row is drawn once into images (white, sung, coming) in small time-boxed
 * steps, partly during painting and partly ahead in Frame, and those images are copied to the
 * screen. LayOut sizes the fonts for the window and forgets every image.
 */
#include "ui/karaoke/singer_view.h"

#include <QElapsedTimer>
#include <QFontMetricsF>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QPainter>
#include <QResizeEvent>
#include <QScreen>
#include <QtMath>
#include <algorithm>
#include <cmath>

#include "core/lyrics/display_mode.h"
#include "core/page/page_layout.h"
#include "core/playback/player.h"

namespace corvane {

namespace {

// Recoloured reads coverage from the green channel between kBackground and kUnsung, so these two
// must keep different greens.
const QColor kBackground(10, 14, 30);
const QColor kUnsung(245, 245, 245);
const QColor kSung(255, 190, 30);
const QColor kComing(150, 158, 178);
const QColor kChord(110, 200, 255);

// Heights in units of one lyric line: the band of dots, a chord line, the gap below a row.
constexpr double kDotsBand = 0.7;
// With chords a row takes 0.6 + 1 + 0.35 = 1.95 line units, without them 1.35.
constexpr double kChordLine = 0.6;
constexpr double kRowGap = 0.35;
constexpr double kWidthUsed = 0.94;
constexpr double kLetterHeight = 0.78;  // a font's pixel size against its line's height

}  // namespace

SingerView::SingerView(const Song& song, const Page& page, Player& player, QWidget* parent)
    : QWidget(parent, Qt::Window), song_(song), page_(page), player_(player) {
    // Both the start and the stop of playing restart the frame timer: a stop still gets one frame
    // that shows where the song halted.
    playing_.starting = [this](const Player&) { FollowPlayer(); };
    playing_.stopped = [this](const Player&) { FollowPlayer(); };
    player_.AddListener(playing_);
    setObjectName("SingerView");
    setWindowTitle("Singer's view");
    setAttribute(Qt::WA_OpaquePaintEvent);
    setFocusPolicy(Qt::StrongFocus);
    setCursor(Qt::BlankCursor);
    // About one frame per 16 ms until showEvent matches the screen's refresh rate.
    frames_.setTimerType(Qt::PreciseTimer);
    frames_.setInterval(16);
    connect(&frames_, &QTimer::timeout, this, [this] { Frame(); });
}

SingerView::~SingerView() { player_.RemoveListener(playing_); }

QColor SingerView::SungColour() { return kSung; }

void SingerView::Open(const QWidget* beside) {
    const QList<QScreen*> screens = QGuiApplication::screens();
    // The view goes on the first screen other than the one `beside` is on, or on that same screen
    // when there is only one.
    QScreen* own = beside != nullptr ? beside->screen() : QGuiApplication::primaryScreen();
    QScreen* target = own;
    for (QScreen* s : screens) {
        if (s != own) {
            target = s;
            break;
        }
    }
    if (target != nullptr) {
        setScreen(target);
        setGeometry(target->geometry());
    }
    showFullScreen();
    activateWindow();
}

void SingerView::Reload() {
    stale_ = true;
    if (isVisible()) Build();
}

void SingerView::Build() {
    // Lines are taken again from the song; with shownLine_ at -2, a value CurrentLine never gives,
    // the next Frame repaints everything.
    lines_ = SingerLines(song_, page_.displayMode == kModeChordsAndLyrics);
    stale_ = false;
    withChords_ = false;
    for (const SingerLine& line : lines_.Lines()) {
        for (const SingerSyllable& s : line.syllables) withChords_ = withChords_ || !s.chord.empty();
    }
    laidOutFor_ = QSize();
    shownLine_ = -2;
    frameMs_ = SongMs();
    update();
}

void SingerView::FollowPlayer() {
    if (isVisible() && !frames_.isActive()) frames_.start();
}

int64_t SingerView::SongMs() const {
    // While the song plays past its start the time follows the play position; otherwise it is the
    // time of the bar named in the start bar box, or of the empty name when no box is attached.
    if (player_.IsPlaying() && player_.PlayCursor() > 0) return lines_.MsAtTick(player_.SongPosition());
    return lines_.MsAtTick(player_.StartTick(startBar ? startBar() : std::string()));
}

SingerView::Showing SingerView::ShowingAt(int64_t ms) const {
    Showing showing;
    showing.current = lines_.CurrentLine(ms);
    if (showing.current < 0) return showing;
    const int count = static_cast<int>(lines_.Lines().size());
    // Rows beyond the last line stay empty.
    for (int r = 0; r < kRows && showing.current + r < count; ++r) {
        showing.rows[r] = QString::fromStdString(lines_.Lines()[static_cast<size_t>(showing.current + r)].Text());
    }
    showing.wipe = lines_.WipeAt(showing.current, ms);
    showing.dots = lines_.CountdownDots(ms);
    return showing;
}

void SingerView::LayOut() {
    laidOutFor_ = size();
    pixelRatio_ = devicePixelRatioF();
    pictures_.clear();
    shownLine_ = -2;
    const double rowUnits = (withChords_ ? kChordLine : 0) + 1 + kRowGap;
    const double total = kDotsBand + kRows * rowUnits - kRowGap;
    // The whole block of dots and rows is sized to 90 % of the window's height.
    const double tallest = height() * 0.9 / total;  // the rows fill the height

    lyricsFont_ = QFont(QString::fromStdString(page_.lyricsFont.name));
    lyricsFont_.setBold(true);
    lyricsFont_.setItalic(page_.lyricsFont.italic);
    lyricsFont_.setPixelSize(std::max(1, static_cast<int>(tallest * kLetterHeight)));
    // One size for the whole song, so that the letters do not grow and shrink from line to
    // line: nine lines in ten fit the width at it, and a longer one is drawn smaller.
    std::vector<std::pair<size_t, int>> lengths;  // characters of each line, and the line
    for (size_t l = 0; l < lines_.Lines().size(); ++l) {
        lengths.emplace_back(QString::fromStdString(lines_.Lines()[l].Text()).size(), static_cast<int>(l));
    }
    double scale = 1;
    if (!lengths.empty()) {
        // The line at nine tenths of the way up the sorted lengths: with 21 lines the 19th
        // shortest sets the size.
        const auto typical = lengths.begin() + static_cast<std::ptrdiff_t>((lengths.size() - 1) * 9 / 10);
        std::nth_element(lengths.begin(), typical, lengths.end());
        const QString text = QString::fromStdString(lines_.Lines()[static_cast<size_t>(typical->second)].Text());
        const double typicalWidth = QFontMetricsF(lyricsFont_).horizontalAdvance(text);
        if (typicalWidth > width() * kWidthUsed) scale = width() * kWidthUsed / typicalWidth;
    }
    unit_ = std::max(1, static_cast<int>(tallest * scale));
    lyricsHeight_ = unit_;
    chordsHeight_ = withChords_ ? static_cast<int>(unit_ * kChordLine) : 0;
    // The block of dots and rows is centred vertically in the window.
    top_ = (height() - static_cast<int>(total * unit_)) / 2;
    lyricsFont_.setPixelSize(std::max(1, static_cast<int>(unit_ * kLetterHeight)));
    chordsFont_ = QFont(QString::fromStdString(page_.chordsFont.name));
    chordsFont_.setBold(true);
    chordsFont_.setPixelSize(std::max(1, static_cast<int>(chordsHeight_ * kLetterHeight)));
    // Loading and shaping a font the first time takes milliseconds: done here, before the frames.
    QFontMetricsF(lyricsFont_).horizontalAdvance(QStringLiteral("Ag"));
    QFontMetricsF(chordsFont_).horizontalAdvance(QStringLiteral("Ag"));
}

QRect SingerView::DotsRect() const { return QRect(0, top_, width(), static_cast<int>(unit_ * kDotsBand)); }

QRect SingerView::RowRect(int row) const {
    // Rows are stacked below the dots band, each a chord line, a lyric line and a gap.
    const int rowHeight = chordsHeight_ + lyricsHeight_ + static_cast<int>(unit_ * kRowGap);
    return QRect(0, top_ + static_cast<int>(unit_ * kDotsBand) + row * rowHeight, width(), chordsHeight_ + lyricsHeight_);
}

// Lays out one line's syllables and keeps the result in pictures_, so each line is measured once
// per layout; its images are filled in later by DrawStep.
SingerView::RowPicture& SingerView::Measured(int line) {
    auto found = std::find_if(pictures_.begin(), pictures_.end(), [line](const RowPicture& p) { return p.line == line; });
    if (found != pictures_.end()) return *found;
    RowPicture& picture = pictures_.emplace_back();
    picture.line = line;
    const SingerLine& source = lines_.Lines()[static_cast<size_t>(line)];

    // A line too wide for the screen is drawn smaller, chords and all.
    picture.lyrics = lyricsFont_;
    picture.chords = chordsFont_;
    QString text;
    for (const SingerSyllable& s : source.syllables) {
        picture.syllables.push_back(QString::fromStdString(s.text));
        text += picture.syllables.back();
    }
    const double natural = QFontMetricsF(picture.lyrics).horizontalAdvance(text);
    const double room = width() * kWidthUsed;
    if (natural > room) {
        picture.lyrics.setPixelSize(std::max(1, static_cast<int>(picture.lyrics.pixelSize() * room / natural)));
        picture.chords.setPixelSize(std::max(1, static_cast<int>(picture.chords.pixelSize() * room / natural)));
    }
    const QFontMetricsF metrics(picture.lyrics);
    // Centred, but never starting left of the window's edge.
    picture.left = std::max(0.0, (width() - metrics.horizontalAdvance(text)) / 2);
    // The lyric text is centred vertically in its line, below the chord line.
    picture.baseline = chordsHeight_ + (lyricsHeight_ - metrics.height()) / 2 + metrics.ascent();
    QString before;
    for (const QString& s : picture.syllables) {
        picture.wipeFrom.push_back(picture.left + metrics.horizontalAdvance(before));
        QString inked = s;
        while (!inked.isEmpty() && inked.back() == ' ') inked.chop(1);
        // Measured in place, so that the pairs of letters across the syllable keep their spacing.
        picture.wipeWidth.push_back(metrics.horizontalAdvance(before + inked) - metrics.horizontalAdvance(before));
        before += s;
    }
    return picture;
}

namespace {

// Large letters are drawn as outlines, which takes time: this many letters make one step, and a
// frame begins no more steps after this many nanoseconds.
constexpr int kLettersPerStep = 4;
constexpr qint64 kDrawingPerFrameNs = 500000;

// The white letters on the background recoloured: each pixel keeps how much of it the letters
// cover (read from its green, which runs from the background's to white's) in the new colour.
// The chord lines above stay as they are.
QImage Recoloured(const QImage& white, int fromRow, const QColor& colour) {
    // One lookup per green value, then each pixel below fromRow is mapped through it: green 14
    // (the background's) keeps the background, green 245 (white's) gives the full new colour,
    // values between are mixed.
    QImage out = white;
    uint8_t red[256], green[256], blue[256];
    const int low = kBackground.green(), high = kUnsung.green();
    for (int g = 0; g < 256; ++g) {
        const double cover = std::clamp((g - low) / static_cast<double>(high - low), 0.0, 1.0);
        auto mix = [cover](int from, int to) { return static_cast<uint8_t>(std::lround(from + cover * (to - from))); };
        red[g] = mix(kBackground.red(), colour.red());
        green[g] = mix(kBackground.green(), colour.green());
        blue[g] = mix(kBackground.blue(), colour.blue());
    }
    for (int y = std::max(0, fromRow); y < out.height(); ++y) {
        auto* pixel = reinterpret_cast<QRgb*>(out.scanLine(y));
        for (int x = 0; x < out.width(); ++x) {
            const int g = qGreen(pixel[x]);
            pixel[x] = qRgb(red[g], green[g], blue[g]);
        }
    }
    return out;
}

}  // namespace

// One unit of drawing work on a row's images; true when it did any. The first call makes the white
// image at device pixels and draws every chord at once, later calls add syllables until at least
// four letters are drawn, and once the white image is complete one call makes the sung or coming
// copy.
bool SingerView::DrawStep(RowPicture& picture, Shade shade) {
    if (!picture.Complete()) {
        const SingerLine& source = lines_.Lines()[static_cast<size_t>(picture.line)];
        QPainter p;
        if (picture.unsung.isNull()) {
            picture.unsung = QImage(qCeil(width() * pixelRatio_), qCeil((chordsHeight_ + lyricsHeight_) * pixelRatio_),
                                    QImage::Format_RGB32);
            picture.unsung.setDevicePixelRatio(pixelRatio_);
            picture.unsung.fill(kBackground);
            p.begin(&picture.unsung);
            if (chordsHeight_ > 0) {
                p.setFont(picture.chords);
                p.setPen(kChord);
                const QFontMetricsF chordMetrics(picture.chords);
                const double chordBaseline = chordsHeight_ - chordMetrics.descent();
                double free = 0;  // a chord never covers the one before it
                for (size_t k = 0; k < source.syllables.size(); ++k) {
                    if (source.syllables[k].chord.empty()) continue;
                    const QString symbol = QString::fromStdString(source.syllables[k].chord);
                    // A chord starts at its syllable unless the chord before it, plus two spaces,
                    // reaches further.
                    const double x = std::max(picture.wipeFrom[k], free);
                    p.drawText(QPointF(x, chordBaseline), symbol);
                    free = x + chordMetrics.horizontalAdvance(symbol + "  ");
                }
            }
        } else {
            p.begin(&picture.unsung);
        }
        p.setFont(picture.lyrics);
        p.setPen(kUnsung);
        int letters = 0;
        while (picture.drawn < picture.syllables.size() && letters < kLettersPerStep) {
            const QString& syllable = picture.syllables[picture.drawn];
            p.drawText(QPointF(picture.wipeFrom[picture.drawn], picture.baseline), syllable);
            letters += static_cast<int>(syllable.size());
            ++picture.drawn;
        }
        return true;
    }
    QImage& image = shade == Shade::Coming ? picture.coming : picture.sung;
    // The white image is all an unsung row needs, so nothing is left to do for it.
    if (shade == Shade::Unsung || !image.isNull()) return false;
    // Recoloured from the chord line's bottom down, in device pixels, so the chords keep their own
    // colour.
    image = Recoloured(picture.unsung, qCeil(chordsHeight_ * pixelRatio_), shade == Shade::Coming ? kComing : kSung);
    return true;
}

bool SingerView::Ready(RowPicture& picture, Shade shade, const QElapsedTimer& frame) {
    for (;;) {
        // Ready means the white image is complete and, for the sung or coming shade, that copy
        // exists too.
        const bool ready = picture.Complete() && (shade == Shade::Unsung || !(shade == Shade::Coming ? picture.coming : picture.sung).isNull());
        if (ready) return true;
        // Past half a millisecond of the frame no further step starts, and the row stays unpainted
        // until the next paint.
        if (frame.nsecsElapsed() > kDrawingPerFrameNs) return false;
        DrawStep(picture, shade);
        // Marks that painting drew this frame, so PrepareAhead does no extra work in the same
        // frame.
        drewInPaint_ = true;
    }
}

void SingerView::LetGo(int current) {
    // Kept: the rows in view, and the line that comes into view next.
    std::erase_if(pictures_, [current](const RowPicture& p) { return p.line < current || p.line > current + kRows; });
}

bool SingerView::PrepareAhead(int64_t ms) {
    // While the rows in view are still being drawn, painting does that work; a frame that drew
    // some of them draws nothing ahead.
    const bool painterDrew = drewInPaint_;
    drewInPaint_ = false;
    // Work ahead waits until a paint drew every row, the painter drew nothing this frame, and the
    // layout matches the window.
    if (!paintedWhole_ || painterDrew || laidOutFor_ != size()) return false;
    const int current = lines_.CurrentLine(ms);
    if (current < 0) return false;
    LetGo(current);
    const int count = static_cast<int>(lines_.Lines().size());
    // What the view shows now first, then what it shows when the next line comes.
    const std::pair<int, Shade> wanted[] = {{current, Shade::Sung},     {current + 1, Shade::Coming},
                                            {current + 2, Shade::Coming}, {current + 1, Shade::Sung},
                                            {current + 3, Shade::Coming}};
    for (const auto& [line, shade] : wanted) {
        if (line < count && DrawStep(Measured(line), shade)) return true;
    }
    return false;
}

int SingerView::WipeX(const RowPicture& picture, const SingerWipe& wipe) const {
    // A syllable outside the line gives 0, so nothing of the sung copy is shown.
    if (wipe.syllable < 0 || static_cast<size_t>(wipe.syllable) >= picture.wipeFrom.size()) return 0;
    const size_t s = static_cast<size_t>(wipe.syllable);
    // For example a syllable starting at 100 pixels, 40 wide, half sung, puts the wipe at 120.
    return static_cast<int>(std::lround(picture.wipeFrom[s] + wipe.fraction * picture.wipeWidth[s]));
}

bool SingerView::PaintAt(QPainter& painter, const QRect& exposed, int64_t ms) {
    QElapsedTimer frame;
    frame.start();
    if (laidOutFor_ != size()) LayOut();
    painter.fillRect(exposed, kBackground);
    if (lines_.Lines().empty()) {
        painter.setFont(lyricsFont_);
        painter.setPen(kComing);
        painter.drawText(rect(), Qt::AlignCenter, "No lyrics");
        return true;
    }
    const int current = lines_.CurrentLine(ms);
    // Before the first line only the background shows.
    if (current < 0) return true;
    LetGo(current);
    const int count = static_cast<int>(lines_.Lines().size());
    auto copy = [&](const QRect& row, const QImage& image, int right) {
        // Each copy is clipped to the row, the exposed area and everything left of `right`.
        const QRect target = row.intersected(exposed).intersected(QRect(row.left(), row.top(), right - row.left(), row.height()));
        if (target.isEmpty()) return;
        // The images are in device pixels, so the source rectangle is scaled by the pixel ratio.
        const QRectF source(QPointF(target.topLeft() - row.topLeft()) * pixelRatio_, QSizeF(target.size()) * pixelRatio_);
        painter.drawImage(target, image, source);
    };
    bool complete = true;
    for (int r = 0; r < kRows && current + r < count; ++r) {
        const QRect row = RowRect(r);
        if (!row.intersects(exposed)) continue;
        // A row whose picture is not drawn yet stays empty for this frame: the next one goes on with it.
        RowPicture& picture = Measured(current + r);
        if (!Ready(picture, r == 0 ? Shade::Sung : Shade::Coming, frame)) {
            complete = false;
        } else if (r > 0) {
            copy(row, picture.coming, row.right() + 1);
        } else {
            // The white row goes down whole, then the sung copy over it up to the wipe's position.
            copy(row, picture.unsung, row.right() + 1);
            copy(row, picture.sung, WipeX(picture, lines_.WipeAt(current, ms)));
        }
    }
    const int dots = lines_.CountdownDots(ms);
    if (dots > 0 && DotsRect().intersects(exposed)) {
        const RowPicture& picture = Measured(current);
        const QRect band = DotsRect();
        const double size = unit_ * 0.3;
        const double step = unit_ * 0.55;
        // The dots start where the current line's first syllable starts, or at the centre for an
        // empty line.
        const double x = picture.wipeFrom.empty() ? width() / 2.0 : picture.wipeFrom.front();
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(Qt::NoPen);
        painter.setBrush(kSung);
        for (int d = 0; d < dots; ++d) {
            painter.drawEllipse(QRectF(x + d * step, band.center().y() - size / 2, size, size));
        }
    }
    // PrepareAhead reads this to know whether the painter still has rows to draw.
    paintedWhole_ = complete;
    return complete;
}

void SingerView::paintEvent(QPaintEvent* event) {
    QPainter painter(this);
    // An incomplete paint asks for another, which goes on with the rows left unfinished.
    if (!PaintAt(painter, event->rect(), frameMs_)) update();
}

void SingerView::Frame() {
    if (!isVisible()) {
        frames_.stop();
        return;
    }
    // PlayCursor above 0 is taken as the song having got past its start.
    const bool playing = player_.IsPlaying() && player_.PlayCursor() > 0;
    frameMs_ = SongMs();
    if (laidOutFor_ != size()) LayOut();
    const int current = lines_.CurrentLine(frameMs_);
    const int dots = lines_.CountdownDots(frameMs_);
    const int wipeX = current >= 0 ? WipeX(Measured(current), lines_.WipeAt(current, frameMs_)) : -1;
    // A new line shifts every row, so the whole window is repainted.
    if (current != shownLine_) {
        update();
    } else {
        if (wipeX != shownWipeX_) {
            const QRect row = RowRect(0);
            // Otherwise only the strip between the old and the new wipe position, one pixel wider
            // on each side, is repainted.
            const int from = std::min(wipeX, shownWipeX_) - 1, to = std::max(wipeX, shownWipeX_) + 1;
            update(QRect(from, row.top(), to - from, row.height()));
        }
        if (dots != shownDots_) update(DotsRect());
    }
    shownLine_ = current;
    shownWipeX_ = wipeX;
    shownDots_ = dots;
    if (playing) {
        PrepareAhead(frameMs_);
    } else {
        frames_.stop();
    }
}

void SingerView::keyPressEvent(QKeyEvent* event) {
    // Escape and F11 close the view; a held Space is not repeated as more play presses.
    if (event->key() == Qt::Key_Escape || event->key() == Qt::Key_F11) {
        close();
        return;
    }
    if (event->key() == Qt::Key_Space && !event->isAutoRepeat()) {
        emit playKeyPressed();
        return;
    }
    QWidget::keyPressEvent(event);
}

void SingerView::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    if (const QScreen* s = screen(); s != nullptr && s->refreshRate() >= 20) {
        // The frame interval follows the screen: 60 Hz gives 17 ms, kept between 8 and 50 ms.
        frames_.setInterval(std::clamp(static_cast<int>(std::lround(1000.0 / s->refreshRate())), 8, 50));
    }
    // Lines loaded while hidden were only marked stale; they are built now.
    if (stale_) Build();
    shownLine_ = -2;
    frameMs_ = SongMs();
    update();
    FollowPlayer();
}

void SingerView::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    // The fonts are made for the new size now, not in the middle of a frame.
    if (isVisible()) LayOut();
}

void SingerView::hideEvent(QHideEvent* event) {
    // No frames run while the view is hidden; showEvent and the player's listeners start them
    // again.
    frames_.stop();
    QWidget::hideEvent(event);
}

}  // namespace corvane
