#pragma once

#include <QColor>
#include <QElapsedTimer>
#include <QFont>
#include <QImage>
#include <QString>
#include <QTimer>
#include <QWidget>
#include <functional>
#include <string>
#include <vector>

#include "core/playback/player.h"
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

    SingerView(const Song& song, const Page& page, Player& player, QWidget* parent);
    ~SingerView() override;

    // The "start from" box's text: where the view rests while nothing plays.
    std::function<std::string()> startBar;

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
    // False when a row was left empty because its picture is still being drawn: the view is
    // painted again at once.
    bool PaintAt(QPainter& painter, const QRect& exposed, int64_t ms);
    bool Animating() const { return frames_.isActive(); }
    // Draws at most one line picture that the coming frames will need, so that no frame has
    // to draw many at once when the lines move up; false when all are ready.
    bool PrepareAhead(int64_t ms);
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
    void resizeEvent(QResizeEvent* event) override;

private:
    // One line drawn for the frames to copy: its letters in white as the row being sung shows
    // them, drawn a few syllables at a time, and from them the same letters in the colour of a
    // line to come and in the sung colour.
    enum class Shade { Unsung, Coming, Sung };
    struct RowPicture {
        int line = -1;
        QFont lyrics, chords;  // smaller than the view's for a line too wide
        std::vector<QString> syllables;
        double left = 0, baseline = 0;
        std::vector<double> wipeFrom, wipeWidth;  // each syllable's inked span, in pixels of the view
        QImage unsung, coming, sung;
        size_t drawn = 0;  // syllables drawn into `unsung` so far
        bool Complete() const { return !unsung.isNull() && drawn == syllables.size(); }
    };
    void Build();
    void LayOut();
    // A line's picture, measured but perhaps not drawn yet.
    RowPicture& Measured(int line);
    // One step of drawing a shade of the picture, small enough for a frame; false when that
    // shade was drawn already.
    bool DrawStep(RowPicture& picture, Shade shade);
    // Draws the shade to its end unless the frame, begun at `frame`, has no time left for it.
    bool Ready(RowPicture& picture, Shade shade, const QElapsedTimer& frame);
    // Lets go of the pictures of lines gone by.
    void LetGo(int current);
    QRect RowRect(int row) const;
    QRect DotsRect() const;
    // The x (in the view) to which the current line is coloured.
    int WipeX(const RowPicture& picture, const SingerWipe& wipe) const;
    void Frame();

    const Song& song_;
    const Page& page_;
    Player& player_;
    PlayerCallbacks playing_;  // starts the frames when playing starts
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
    bool paintedWhole_ = false;  // the last frame showed every row
    bool drewInPaint_ = false;   // and drew some line picture for it

    bool stale_ = true;  // the song's lines are taken again when the view next shows
    // The song time painted, and what the last frame showed, so that a frame repaints only
    // what moved.
    int64_t frameMs_ = 0;
    int shownLine_ = -2;
    int shownWipeX_ = -1;
    int shownDots_ = -1;
};

}  // namespace corvane
