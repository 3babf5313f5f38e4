#pragma once

#include <QComboBox>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QWidget>
#include <functional>

#include "core/playlist/playlist.h"

class QEventLoop;

namespace corvane {

// The playlist strip's controls: the song browser (`Drive1`, `Dir1`, `File1`), the playlist
// `File2` with its buttons, and the countdown `lblSongDelay` between songs. It fills the
// karaoke window's `PlaylistWindow` and shows the list it holds.
class PlaylistStrip : public QWidget {
    Q_OBJECT
public:
    // Shows and edits `playlist`, which the session keeps.
    PlaylistStrip(Playlist& playlist, QWidget* playlistWindow);
    ~PlaylistStrip() override;

    // The browser's lists, made by the window that owns the browser controls; `folderOfFile1`
    // tells the folder `File1` shows.
    void SetBrowser(QComboBox* drive, QListWidget* dir, QListWidget* file, std::function<QString()> folderOfFile1);

    // Shows `list` in `File2`, with its selection.
    void ShowList();
    // "Add" (and a double click in `File1`): the file chosen in `File1` into the list.
    void btnAdd_Click();
    void btnRemove_Click();

    // Waits one second of the countdown while the windows go on working; false when it was cut
    // short by StopWaiting.
    bool WaitOneSecond();
    void StopWaiting();

    Playlist& list;  // the session's
    // "Play"/"Stop", and a double click on a line of `File2`.
    std::function<void()> playListClicked;
    std::function<void(int32_t)> entryDoubleClicked;

    QComboBox* Drive1 = nullptr;
    QListWidget* Dir1 = nullptr;
    QListWidget* File1 = nullptr;
    QListWidget* File2;
    QPushButton* btnPlayList;
    QPushButton* btnAdd;
    QPushButton* btnRemove;
    QLabel* lblSongDelay;

protected:
    void resizeEvent(QResizeEvent* event) override;
    // Closing the main window hides the strip: a countdown then ends at once.
    void hideEvent(QHideEvent* event) override;

private:
    void ApplyGeometry();

    std::function<QString()> folderOfFile1_;
    int file1Width_ = 3000;
    bool showing_ = false;
    QEventLoop* waiting_ = nullptr;
};

}  // namespace corvane
