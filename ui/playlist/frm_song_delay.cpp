/*
 * Dialog for two playlist settings: the delay in seconds between songs, and whether to stop after
 * each song instead. Each time it is shown, showEvent refills the controls from Settings. Only OK
 * writes them back, so a cancelled edit never reaches the settings. Both buttons call Close, which
 * reactivates the main window, before accept or reject ends the dialog.
 */
#include "ui/playlist/frm_song_delay.h"

#include <QLabel>

#include "core/common/settings.h"
#include "core/playlist/playlist.h"
#include "ui/common/twips.h"

namespace corvane {

frmSongDelay::frmSongDelay(QWidget* mainWindow, Settings& settings)
    : QDialog(mainWindow), mainWindow_(mainWindow), settings_(settings) {
    setObjectName("frmSongDelay");
    setWindowTitle("Playlist delay in between songs");
    setFixedSize(ToPixels(this, 5760), ToPixels(this, 2040));

    optDelay = new QRadioButton("Delay between songs in playlist:", this);
    optDelay->setObjectName("optDelay");
    PlaceTwips(optDelay, 240, 240, 3360, 300);
    txtSongDelay = new QLineEdit(this);
    txtSongDelay->setObjectName("txtSongDelay");
    PlaceTwips(txtSongDelay, 3660, 210, 780, 360);
    auto* seconds = new QLabel("seconds", this);
    PlaceTwips(seconds, 4560, 240, 960, 300);
    optResume = new QRadioButton("Stop and use play button to continue", this);
    optResume->setObjectName("optResume");
    PlaceTwips(optResume, 240, 720, 5280, 300);
    btnOK = new QPushButton("OK", this);
    btnOK->setObjectName("btnOK");
    btnOK->setDefault(true);
    PlaceTwips(btnOK, 3060, 1380, 1095, 375);
    btnCancel = new QPushButton("Cancel", this);
    btnCancel->setObjectName("btnCancel");
    PlaceTwips(btnCancel, 4380, 1380, 1095, 375);

    connect(btnOK, &QPushButton::clicked, this, [this] { btnOK_Click(); });
    connect(btnCancel, &QPushButton::clicked, this, [this] { btnCancel_Click(); });
}

void frmSongDelay::showEvent(QShowEvent* event) {
    // The base handler runs first; then the dialog is placed and refilled on every showing.
    QDialog::showEvent(event);
    // Centred across the main window, a quarter of the way down it.
    if (mainWindow_ != nullptr) {
        const QRect main = mainWindow_->frameGeometry();
        // Example: main top 0 and height 800 with a 200-pixel dialog gives 0 + 200 - 100 = 100.
        move(main.left() + main.width() / 2 - width() / 2, main.top() + main.height() / 4 - height() / 2);
    }
    // Refilled from Settings on each show, so text left over from a cancelled opening is replaced.
    txtSongDelay->setText(QString::number(settings_.songDelay));
    (settings_.stopBetweenSongs ? optResume : optDelay)->setChecked(true);
    txtSongDelay->setFocus();
}

void frmSongDelay::btnOK_Click() {
    // The text is converted by SongDelayFromText; any handling of unusable text is left to that
    // function.
    settings_.songDelay = SongDelayFromText(txtSongDelay->text().toStdString());
    // The two radio buttons share a parent and so exclude each other; only optResume's state is
    // stored.
    settings_.stopBetweenSongs = optResume->isChecked();
    Close();
    accept();
}

void frmSongDelay::btnCancel_Click() {
    Close();
    reject();
}

// Does not close the dialog; it only gives activation back to the main window, and accept or
// reject then ends the dialog.
void frmSongDelay::Close() {
    if (mainWindow_ != nullptr) mainWindow_->activateWindow();
}

}  // namespace corvane
