#include "ui/karaoke/singer_view.h"

#include <QFontMetricsF>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QPainter>
#include <QScreen>
#include <QtMath>
#include <algorithm>
#include <cmath>

#include "core/lyrics/display_mode.h"
#include "core/page/page_layout.h"
#include "core/playback/player.h"

namespace corvane {

namespace {

const QColor kBackground(10, 14, 30);
const QColor kUnsung(245, 245, 245);
const QColor kSung(255, 190, 30);
const QColor kComing(150, 158, 178);
const QColor kChord(110, 200, 255);

// Heights in units of one lyric line: the band of dots, a chord line, the gap below a row.
constexpr double kDotsBand = 0.7;
constexpr double kChordLine = 0.6;
constexpr double kRowGap = 0.35;
constexpr double kWidthUsed = 0.94;

}  // namespace

SingerView::SingerView(const Song& song, const Page& page, const Player& player, QWidget* parent)
    : QWidget(parent, Qt::Window), song_(song), page_(page), player_(player) {
    setObjectName("SingerView");
    setWindowTitle("Singer's view");
    setAttribute(Qt::WA_OpaquePaintEvent);
    setFocusPolicy(Qt::StrongFocus);
    setCursor(Qt::BlankCursor);
    frames_.setTimerType(Qt::PreciseTimer);
    frames_.setInterval(16);
    connect(&frames_, &QTimer::timeout, this, [this] { Frame(); });
}

QColor SingerView::SungColour() { return kSung; }

void SingerView::Open(const QWidget* beside) {
    const QList<QScreen*> screens = QGuiApplication::screens();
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
    if (player_.IsPlaying() && player_.PlayCursor() > 0) return lines_.MsAtTick(player_.SongPosition());
    return lines_.MsAtTick(player_.StartTick(player_.hooks.startBar ? player_.hooks.startBar() : std::string()));
}

SingerView::Showing SingerView::ShowingAt(int64_t ms) const {
    Showing showing;
    showing.current = lines_.CurrentLine(ms);
    if (showing.current < 0) return showing;
    const int count = static_cast<int>(lines_.Lines().size());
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
    unit_ = std::max(1, static_cast<int>(height() * 0.9 / total));
    lyricsHeight_ = unit_;
    chordsHeight_ = withChords_ ? static_cast<int>(unit_ * kChordLine) : 0;
    top_ = (height() - static_cast<int>(total * unit_)) / 2;

    lyricsFont_ = QFont(QString::fromStdString(page_.lyricsFont.name));
    lyricsFont_.setPixelSize(std::max(1, static_cast<int>(unit_ * 0.78)));
    lyricsFont_.setBold(true);
    lyricsFont_.setItalic(page_.lyricsFont.italic);
    chordsFont_ = QFont(QString::fromStdString(page_.chordsFont.name));
    chordsFont_.setPixelSize(std::max(1, static_cast<int>(chordsHeight_ * 0.8)));
    chordsFont_.setBold(true);
}

QRect SingerView::DotsRect() const { return QRect(0, top_, width(), static_cast<int>(unit_ * kDotsBand)); }

QRect SingerView::RowRect(int row) const {
    const int rowHeight = chordsHeight_ + lyricsHeight_ + static_cast<int>(unit_ * kRowGap);
    return QRect(0, top_ + static_cast<int>(unit_ * kDotsBand) + row * rowHeight, width(), chordsHeight_ + lyricsHeight_);
}

const SingerView::RowPicture& SingerView::Picture(int line, bool current) {
    auto found = std::find_if(pictures_.begin(), pictures_.end(), [line](const RowPicture& p) { return p.line == line; });
    if (found != pictures_.end() && (!current || !found->sung.isNull())) return *found;
    if (found == pictures_.end()) found = pictures_.insert(pictures_.end(), RowPicture{});
    RowPicture& picture = *found;
    picture.line = line;
    const SingerLine& source = lines_.Lines()[static_cast<size_t>(line)];

    // A line too wide for the screen is drawn smaller, chords and all.
    QFont lyrics = lyricsFont_, chords = chordsFont_;
    QString text;
    std::vector<QString> syllables;
    for (const SingerSyllable& s : source.syllables) {
        syllables.push_back(QString::fromStdString(s.text));
        text += syllables.back();
    }
    const double natural = QFontMetricsF(lyrics).horizontalAdvance(text);
    const double room = width() * kWidthUsed;
    if (natural > room) {
        lyrics.setPixelSize(std::max(1, static_cast<int>(lyrics.pixelSize() * room / natural)));
        chords.setPixelSize(std::max(1, static_cast<int>(chords.pixelSize() * room / natural)));
    }
    const QFontMetricsF metrics(lyrics);
    const double lineWidth = metrics.horizontalAdvance(text);
    const double left = std::max(0.0, (width() - lineWidth) / 2);
    picture.wipeFrom.clear();
    picture.wipeWidth.clear();
    QString before;
    for (const QString& s : syllables) {
        picture.wipeFrom.push_back(left + metrics.horizontalAdvance(before));
        QString inked = s;
        while (!inked.isEmpty() && inked.back() == ' ') inked.chop(1);
        // Measured in place, so that the pairs of letters across the syllable keep their spacing.
        picture.wipeWidth.push_back(metrics.horizontalAdvance(before + inked) - metrics.horizontalAdvance(before));
        before += s;
    }

    const QSize pixels(qCeil(width() * pixelRatio_), qCeil((chordsHeight_ + lyricsHeight_) * pixelRatio_));
    auto draw = [&](const QColor& colour) {
        QImage image(pixels, QImage::Format_RGB32);
        image.setDevicePixelRatio(pixelRatio_);
        image.fill(kBackground);
        QPainter p(&image);
        p.setRenderHint(QPainter::TextAntialiasing);
        if (chordsHeight_ > 0) {
            p.setFont(chords);
            p.setPen(kChord);
            const QFontMetricsF chordMetrics(chords);
            double free = 0;  // a chord never covers the one before it
            for (size_t k = 0; k < source.syllables.size(); ++k) {
                if (source.syllables[k].chord.empty()) continue;
                const QString symbol = QString::fromStdString(source.syllables[k].chord);
                const double x = std::max(picture.wipeFrom[k], free);
                p.drawText(QRectF(x, 0, chordMetrics.horizontalAdvance(symbol) + 2, chordsHeight_),
                           Qt::AlignLeft | Qt::AlignBottom, symbol);
                free = x + chordMetrics.horizontalAdvance(symbol + "  ");
            }
        }
        p.setFont(lyrics);
        p.setPen(colour);
        p.drawText(QRectF(left, chordsHeight_, lineWidth + 2, lyricsHeight_), Qt::AlignLeft | Qt::AlignVCenter, text);
        return image;
    };
    picture.unsung = draw(current ? kUnsung : kComing);
    if (current) {
        picture.sung = draw(kSung);
    } else {
        picture.sung = QImage();
    }
    return picture;
}

int SingerView::WipeX(const RowPicture& picture, const SingerWipe& wipe) const {
    if (wipe.syllable < 0 || static_cast<size_t>(wipe.syllable) >= picture.wipeFrom.size()) return 0;
    const size_t s = static_cast<size_t>(wipe.syllable);
    return static_cast<int>(std::lround(picture.wipeFrom[s] + wipe.fraction * picture.wipeWidth[s]));
}

void SingerView::PaintAt(QPainter& painter, const QRect& exposed, int64_t ms) {
    if (laidOutFor_ != size()) LayOut();
    painter.fillRect(exposed, kBackground);
    if (lines_.Lines().empty()) {
        painter.setFont(lyricsFont_);
        painter.setPen(kComing);
        painter.drawText(rect(), Qt::AlignCenter, "No lyrics");
        return;
    }
    const int current = lines_.CurrentLine(ms);
    if (current < 0) return;
    // Lines gone by are let go; the ones in view stay drawn.
    std::erase_if(pictures_, [current](const RowPicture& p) { return p.line < current || p.line >= current + kRows; });
    const int count = static_cast<int>(lines_.Lines().size());
    auto copy = [&](const QRect& row, const QImage& image, int right) {
        const QRect target = row.intersected(exposed).intersected(QRect(row.left(), row.top(), right - row.left(), row.height()));
        if (target.isEmpty()) return;
        const QRectF source(QPointF(target.topLeft() - row.topLeft()) * pixelRatio_, QSizeF(target.size()) * pixelRatio_);
        painter.drawImage(target, image, source);
    };
    for (int r = 0; r < kRows && current + r < count; ++r) {
        const QRect row = RowRect(r);
        if (!row.intersects(exposed)) continue;
        const RowPicture& picture = Picture(current + r, r == 0);
        copy(row, picture.unsung, row.right() + 1);
        if (r == 0) copy(row, picture.sung, WipeX(picture, lines_.WipeAt(current, ms)));
    }
    const int dots = lines_.CountdownDots(ms);
    if (dots > 0 && DotsRect().intersects(exposed)) {
        const RowPicture& picture = Picture(current, true);
        const QRect band = DotsRect();
        const double size = unit_ * 0.3;
        const double step = unit_ * 0.55;
        const double x = picture.wipeFrom.empty() ? width() / 2.0 : picture.wipeFrom.front();
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(Qt::NoPen);
        painter.setBrush(kSung);
        for (int d = 0; d < dots; ++d) {
            painter.drawEllipse(QRectF(x + d * step, band.center().y() - size / 2, size, size));
        }
    }
}

void SingerView::paintEvent(QPaintEvent* event) {
    QPainter painter(this);
    PaintAt(painter, event->rect(), frameMs_);
}

void SingerView::Frame() {
    if (!isVisible()) {
        frames_.stop();
        return;
    }
    const bool playing = player_.IsPlaying() && player_.PlayCursor() > 0;
    frameMs_ = SongMs();
    if (laidOutFor_ != size()) LayOut();
    const int current = lines_.CurrentLine(frameMs_);
    const int dots = lines_.CountdownDots(frameMs_);
    const int wipeX = current >= 0 ? WipeX(Picture(current, true), lines_.WipeAt(current, frameMs_)) : -1;
    if (current != shownLine_) {
        update();
    } else {
        if (wipeX != shownWipeX_) {
            const QRect row = RowRect(0);
            const int from = std::min(wipeX, shownWipeX_) - 1, to = std::max(wipeX, shownWipeX_) + 1;
            update(QRect(from, row.top(), to - from, row.height()));
        }
        if (dots != shownDots_) update(DotsRect());
    }
    shownLine_ = current;
    shownWipeX_ = wipeX;
    shownDots_ = dots;
    if (!playing) frames_.stop();
}

void SingerView::keyPressEvent(QKeyEvent* event) {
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
        frames_.setInterval(std::clamp(static_cast<int>(std::lround(1000.0 / s->refreshRate())), 8, 50));
    }
    if (stale_) Build();
    shownLine_ = -2;
    frameMs_ = SongMs();
    update();
    FollowPlayer();
}

void SingerView::hideEvent(QHideEvent* event) {
    frames_.stop();
    QWidget::hideEvent(event);
}

}  // namespace corvane
