/*
 * Lays out and drives the playlist controls inside the playlist window. ShowList copies the
 * Playlist into File2 after each change, selection changes in File2 are sent back to the Playlist,
 * and the Play button and double clicks go to callbacks that the owner sets. The browser lists
 * arrive later through SetBrowser, so ApplyGeometry skips them until then and is run again at that
 * point. WaitOneSecond runs a nested event loop; StopWaiting, destruction or a hide not caused by
 * the window system ends it early.
 */
#include "ui/playlist/playlist_strip.h"

#include <QEventLoop>
#include <QHideEvent>
#include <QResizeEvent>
#include <QTimer>

#include "ui/common/twips.h"

namespace corvane {

namespace {

// Where the controls stand in the strip, in twips; `File1` and what follows it move with the
// strip's width.
constexpr int kTop = 120;
constexpr int kFile1Left = 2940;
constexpr int kListHeight = 1410;
constexpr int kButtonWidth = 850;
constexpr int kButtonHeight = 375;

}  // namespace

PlaylistStrip::PlaylistStrip(Playlist& playlist, QWidget* playlistWindow) : QWidget(playlistWindow), list(playlist) {
    setObjectName("PlaylistStrip");
    File2 = new QListWidget(this);
    File2->setObjectName("File2");
    btnPlayList = new QPushButton("Play", this);
    btnPlayList->setObjectName("btnPlayList");
    btnAdd = new QPushButton("Add", this);
    btnAdd->setObjectName("btnAdd");
    btnRemove = new QPushButton("Remove", this);
    btnRemove->setObjectName("btnRemove");
    lblSongDelay = new QLabel(this);
    lblSongDelay->setObjectName("lblSongDelay");
    lblSongDelay->setAlignment(Qt::AlignCenter);
    QFont big = lblSongDelay->font();
    big.setBold(true);
    lblSongDelay->setFont(big);

    connect(btnPlayList, &QPushButton::clicked, this, [this] {
        // The callbacks may be left empty, so each is checked before it is called.
        if (playListClicked) playListClicked();
    });
    connect(btnAdd, &QPushButton::clicked, this, [this] { btnAdd_Click(); });
    connect(btnRemove, &QPushButton::clicked, this, [this] { btnRemove_Click(); });
    connect(File2, &QListWidget::currentRowChanged, this, [this](int row) {
        // While ShowList clears and refills File2, currentRowChanged fires with -1 and other rows.
        // The showing_ flag keeps those from being written back into the Playlist's selection.
        if (!showing_) list.Select(row);
    });
    connect(File2, &QListWidget::itemDoubleClicked, this, [this](QListWidgetItem* item) {
        if (entryDoubleClicked) entryDoubleClicked(File2->row(item));
    });

    // Fills the playlist window's area once, at construction.
    if (playlistWindow != nullptr) setGeometry(playlistWindow->rect());
    ShowList();
}

// Ends a wait still in progress with result 1, so WaitOneSecond reports it as cut short.
PlaylistStrip::~PlaylistStrip() { StopWaiting(); }

void PlaylistStrip::SetBrowser(QComboBox* drive, QListWidget* dir, QListWidget* file,
                               std::function<QString()> folderOfFile1) {
    Drive1 = drive;
    Dir1 = dir;
    File1 = file;
    folderOfFile1_ = std::move(folderOfFile1);
    // A double click in File1 does the same as Add.
    connect(File1, &QListWidget::itemDoubleClicked, this, [this] { btnAdd_Click(); });
    ApplyGeometry();
}

void PlaylistStrip::ShowList() {
    showing_ = true;
    File2->clear();
    for (const PlaylistEntry& entry : list.File2()) File2->addItem(QString::fromStdString(entry.name));
    // A negative selection means none; row -1 leaves File2 with no current line.
    if (list.Selected() >= 0) {
        File2->setCurrentRow(list.Selected());
        File2->scrollToItem(File2->currentItem());
    } else {
        File2->setCurrentRow(-1);
    }
    showing_ = false;
}

void PlaylistStrip::btnAdd_Click() {
    if (File1 == nullptr) return;
    QListWidgetItem* chosen = File1->currentItem();
    // The current item must also be selected; a current but unselected line adds nothing.
    if (chosen == nullptr || !chosen->isSelected()) return;
    // The folder is an empty string when no folder function was given.
    list.Add(chosen->text().toStdString(), folderOfFile1_ ? folderOfFile1_().toStdString() : std::string());
    ShowList();
}

void PlaylistStrip::btnRemove_Click() {
    // File2 is redrawn only when RemoveSelected reports that something was removed.
    if (list.RemoveSelected()) ShowList();
}

bool PlaylistStrip::WaitOneSecond() {
    QEventLoop wait;
    waiting_ = &wait;
    // The timer belongs to the loop and exits it with 0, while StopWaiting exits with 1. A result
    // of 0 therefore means the whole second passed.
    QTimer::singleShot(1000, &wait, [&wait] { wait.exit(0); });
    const int result = wait.exec();
    // Cleared after the loop returns, so a later StopWaiting finds nothing to stop.
    waiting_ = nullptr;
    return result == 0;
}

void PlaylistStrip::StopWaiting() {
    if (waiting_ != nullptr) waiting_->exit(1);
}

void PlaylistStrip::hideEvent(QHideEvent* event) {
    QWidget::hideEvent(event);
    // Minimising the window is no reason to hurry the countdown.
    if (!event->spontaneous()) StopWaiting();
}

void PlaylistStrip::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    // The strip is 100 twips narrower than the main window; the lists share what is left.
    const int outerWidth = ToTwips(this, width()) + 100;
    // Each list gets half the width right of File1's left edge, less 1100. Example: outer width
    // 9000 gives (9000 - 2940) / 2 - 1100 = 1930. A result of zero or below, such as 5000 giving
    // -70, keeps the previous width.
    if ((outerWidth - kFile1Left) / 2 - 1100 > 0) file1Width_ = (outerWidth - kFile1Left) / 2 - 1100;
    ApplyGeometry();
}

void PlaylistStrip::ApplyGeometry() {
    if (Drive1 != nullptr) PlaceTwips(Drive1, 120, kTop, 2700, 315);
    if (Dir1 != nullptr) PlaceTwips(Dir1, 120, kTop + 360, 2700, kListHeight - 360);
    if (File1 != nullptr) PlaceTwips(File1, kFile1Left, kTop, file1Width_, kListHeight);
    // The buttons start 100 twips right of File1. Two columns of 850 with a 100-twip gap end 1900
    // past File1, and File2 starts at 2000, 100 twips further.
    const int buttons = kFile1Left + file1Width_ + 100;
    PlaceTwips(btnPlayList, buttons, kTop, kButtonWidth, kButtonHeight);
    PlaceTwips(btnAdd, buttons, kTop + 480, kButtonWidth, kButtonHeight);
    PlaceTwips(btnRemove, buttons + kButtonWidth + 100, kTop + 480, kButtonWidth, kButtonHeight);
    PlaceTwips(lblSongDelay, buttons + kButtonWidth + 100, kTop, kButtonWidth, kButtonHeight);
    PlaceTwips(File2, kFile1Left + file1Width_ + 2000, kTop, file1Width_, kListHeight);
}

}  // namespace corvane
