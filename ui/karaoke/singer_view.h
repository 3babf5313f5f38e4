#pragma once

#include <QColor>
#include <QFont>
#include <QImage>
#include <QString>
#include <QTimer>
#include <QWidget>
#include <vector>

#include "core/playback/singer_lines.h"

namespace corvane {

class Page;
class Player;
class Song;

// The singer's view: a full-screen window with the line being sung and the two after it in
// large letters, a colour wipe across each syllable as it is sung, the chords above it in
// "Chords and lyrics" mode and dots counting down to a line after a long gap. It follows the
// player's position frame by frame while the song plays, and rests otherwise.
class SingerView : public QWidget {
    Q_OBJECT
public:
    static constexpr int kRows = 3;  // the current line and the two after it

    SingerView(const Song& song, const Page& page, const Player& player, QWidget* parent);

    // Shows the view full screen: on a screen other than `beside`'s when there is one.
    void Open(const QWidget* beside);
    // Takes the song's lines again (a new song, a display mode, an edit of the lyrics).
    void Reload();
    // Playing may have started or stopped: frames run only while it plays and the view shows.
    void FollowPlayer();

    // Where the song is now, in milliseconds as SingerLines counts them: the player's position
    // while it plays, else the bar playing starts from.
    int64_t SongMs() const;
    const SingerLines& Lines() const { return lines_; }
    // What the view shows at a song time.
    struct Showing {
        int current = -1;
        QString rows[kRows];  // the texts of the rows, top down
        SingerWipe wipe;
        int dots = 0;
    };
    Showing ShowingAt(int64_t ms) const;
    // Paints the view as it is at song time `ms`, within `exposed` (the whole view for a frame).
    void PaintAt(QPainter& painter, const QRect& exposed, int64_t ms);
    bool Animating() const { return frames_.isActive(); }
    // The colour the wipe gives the sung part of a line.
    static QColor SungColour();

signals:
    // Space in the view: play or stop, as in the main window.
    void playKeyPressed();

protected:
    void paintEvent(QPaintEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private:
    // One line drawn once, unsung and sung, for the frames to copy.
    struct RowPicture {
        int line = -1;
        QImage unsung, sung;  // the sung picture only for the row being sung
        std::vector<double> wipeFrom, wipeWidth;  // each syllable's inked span, in pixels of the picture
    };
    void Build();
    void LayOut();
    const RowPicture& Picture(int line, bool current);
    QRect RowRect(int row) const;
    QRect DotsRect() const;
    // The x (in the view) to which the current line is coloured.
    int WipeX(const RowPicture& picture, const SingerWipe& wipe) const;
    void Frame();

    const Song& song_;
    const Page& page_;
    const Player& player_;
    SingerLines lines_;
    QTimer frames_;
    bool withChords_ = false;

    // The layout for the view's size.
    QSize laidOutFor_;
    qreal pixelRatio_ = 1;
    QFont lyricsFont_, chordsFont_;
    int unit_ = 0;
    int chordsHeight_ = 0;
    int lyricsHeight_ = 0;
    int top_ = 0;
    std::vector<RowPicture> pictures_;

    bool stale_ = true;  // the song's lines are taken again when the view next shows
    // The song time painted, and what the last frame showed, so that a frame repaints only
    // what moved.
    int64_t frameMs_ = 0;
    int shownLine_ = -2;
    int shownWipeX_ = -1;
    int shownDots_ = -1;
};

}  // namespace corvane
