#pragma once

#include <QDialog>
#include <QLineEdit>
#include <QPushButton>
#include <functional>
#include <string>

namespace corvane {

// The "Lyric" dialog: the word of one lyric event, changed as typed; the trailing space that
// ends the word is not shown and stays.
class frmLyricEvent : public QDialog {
    Q_OBJECT
public:
    // `text` is the event's text; `store` keeps the new text; it returns false, after telling the
    // user why, to keep the dialog open for a correction.
    frmLyricEvent(QWidget* mainWindow, const QString& text, std::function<bool(const QString&)> store);

    QLineEdit* txtLyric;
    QPushButton* btnOk;
    QPushButton* btnCancel;

private:
    void Form_Load(QWidget* mainWindow);
    void btnOK_Click();
    void btnCancel_Click();

    std::function<bool(const QString&)> store_;
    std::u16string text_;  // the event's text as it was
};

}  // namespace corvane
