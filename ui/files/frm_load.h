#pragma once

#include <QDialog>
#include <QPushButton>
#include <functional>

#include "ui/files/file_lists.h"

namespace corvane {

// The "File loader": lists the songs of a folder and loads the one the user double-clicks.
// It is hidden, not closed, so its folder and selection are there again next time.
class frmLoad : public QDialog {
    Q_OBJECT
public:
    // `load` loads a song given its folder and file name; false when the user called it off.
    frmLoad(QWidget* mainWindow, const QString& startFolder, std::function<bool(const QString&, const QString&)> load);

    int exec() override;

    DriveList* Drive1;
    FolderList* Dir1;
    FileList* File1;
    QPushButton* btnExit;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void Form_Activate();
    void File1_DblClick(QListWidgetItem* item);

    QWidget* mainWindow_;
    std::function<bool(const QString&, const QString&)> load_;
};

}  // namespace corvane
