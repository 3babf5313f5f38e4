#pragma once

#include <QDialog>

namespace corvane {

// "About Corvane": the program's name and version, placed over the main window.
class AboutBox : public QDialog {
    Q_OBJECT
public:
    explicit AboutBox(QWidget* mainWindow);
};

}  // namespace corvane
