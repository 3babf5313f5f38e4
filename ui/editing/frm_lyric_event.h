#pragma once

#include <QDialog>
#include <QLineEdit>
#include <QPushButton>
#include <functional>
#include <string>

namespace corvane {

// The "Lyric" dialog: the text of one lyric event, changed exactly as typed.
class frmLyricEvent : public QDialog {
    Q_OBJECT
public:
    // `store` keeps the text; it returns false, after telling the user why, to keep the dialog
    // open for a correction.
    frmLyricEvent(QWidget* mainWindow, const QString& text, std::function<bool(const QString&)> store);

    QLineEdit* txtLyric;
    QPushButton* btnOk;
    QPushButton* btnCancel;

private:
    void Form_Load(QWidget* mainWindow);
    void btnOK_Click();
    void btnCancel_Click();

    std::function<bool(const QString&)> store_;
};

}  // namespace corvane
