#pragma once

#include <QDialog>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>

namespace corvane {

struct Settings;

// "Playlist delay in between songs": the seconds between the songs of nonstop play, or a stop
// after each song.
class frmSongDelay : public QDialog {
    Q_OBJECT
public:
    frmSongDelay(QWidget* mainWindow, Settings& settings);

    void btnOK_Click();
    void btnCancel_Click();

    QLineEdit* txtSongDelay;
    QRadioButton* optDelay;
    QRadioButton* optResume;
    QPushButton* btnOK;
    QPushButton* btnCancel;

protected:
    void showEvent(QShowEvent* event) override;

private:
    void Close();

    QWidget* mainWindow_;
    Settings& settings_;
};

}  // namespace corvane
