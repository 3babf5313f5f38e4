#pragma once

#include <QDialog>
#include <QLineEdit>
#include <QPushButton>
#include <functional>
#include <string>

namespace corvane {

// The dialogs of the bar clipboard. Each asks for bar numbers, checks them and hands them over;
// a check that fails shows its message and keeps the dialog open.
class BarsDialog : public QDialog {
    Q_OBJECT
public:
    QPushButton* btnOK;
    QPushButton* btnCancel;

protected:
    explicit BarsDialog(QWidget* mainWindow);
    void showEvent(QShowEvent* event) override;
    // OK: true when the dialog may close.
    virtual bool Accept() = 0;
    virtual QLineEdit* FirstBox() const = 0;

    QWidget* mainWindow_;

private:
    void btnOK_Click();
    void btnCancel_Click();
};

// "From" and "Thru" bars, for Copy and Cut.
class frmCopy : public BarsDialog {
    Q_OBJECT
public:
    // `act` copies (or cuts) the range; `message` shows a check's message.
    frmCopy(QWidget* mainWindow, std::function<void(int32_t, int32_t)> act, std::function<void(const std::string&)> message,
            const QString& title = "Copy");

    QLineEdit* txtBarFrom;
    QLineEdit* txtBarThru;

protected:
    bool Accept() override;
    QLineEdit* FirstBox() const override { return txtBarFrom; }

private:
    std::function<void(int32_t, int32_t)> act_;
    std::function<void(const std::string&)> message_;
};

class frmCut : public frmCopy {
    Q_OBJECT
public:
    frmCut(QWidget* mainWindow, std::function<void(int32_t, int32_t)> act, std::function<void(const std::string&)> message);
};

// "Insert at bar:", for Paste.
class frmPaste : public BarsDialog {
    Q_OBJECT
public:
    frmPaste(QWidget* mainWindow, std::function<bool(int32_t)> act, std::function<void(const std::string&)> message);

    QLineEdit* txtBarDestiny;

protected:
    bool Accept() override;
    QLineEdit* FirstBox() const override { return txtBarDestiny; }

private:
    std::function<bool(int32_t)> act_;
    std::function<void(const std::string&)> message_;
};

}  // namespace corvane
