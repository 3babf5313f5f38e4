#pragma once

#include <QComboBox>
#include <QDialog>
#include <QLineEdit>
#include <QPushButton>
#include <functional>
#include <string>

#include "ui/files/file_lists.h"

namespace corvane {

// The program's own open/save window. The caller sets FileName, InitDir, Filter, FilterIndex
// and Action, shows it modally and reads FileName back: the chosen path, empty when cancelled.
class frmDialog : public QDialog {
    Q_OBJECT
public:
    explicit frmDialog(QWidget* mainWindow);

    QString FileName;
    QString InitDir;
    QString Filter;
    QString FilterIndex = "1";
    int Action = 1;  // 1 open, 2 save
    // Shows a message through the window's prompts (OK with an empty name); every caller sets it.
    std::function<void(const std::string&)> showMessage;

    int exec() override;

    DriveList* Drive1;
    FolderList* Dir1;
    FileList* File1;
    QLineEdit* txtFileName;
    QComboBox* comboFileType;
    QPushButton* btnOK;
    QPushButton* btnCancel;

private:
    void Form_Activate();
    void btnOK_Click();
    void btnCancel_Click();

    QWidget* mainWindow_;
};

}  // namespace corvane
