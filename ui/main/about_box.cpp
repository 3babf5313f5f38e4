/*
 * Builds the About dialog, an icon beside the program's name and a line on what it does above an
 * OK button on a light blue background, and centres it across the main window a little above that
 * window's middle.
 */
#include "ui/main/about_box.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

#include "ui/common/resources.h"

namespace corvane {

AboutBox::AboutBox(QWidget* mainWindow) : QDialog(mainWindow) {
    setObjectName("AboutBox");
    setWindowTitle("About Corvane");
    QPalette p = palette();
    p.setColor(QPalette::Window, QColor(207, 223, 239));
    setPalette(p);
    setAutoFillBackground(true);

    auto* icon = new QLabel(this);
    icon->setPixmap(ProgramIcon().pixmap(QSize(48, 48), devicePixelRatioF()));
    auto* name = new QLabel("Corvane version 4.0", this);
    QFont bold = name->font();
    bold.setBold(true);
    bold.setPointSize(bold.pointSize() + 2);
    name->setFont(bold);
    auto* what = new QLabel("Karaoke editor and player for MIDI files", this);
    auto* ok = new QPushButton("OK", this);
    ok->setDefault(true);
    connect(ok, &QPushButton::clicked, this, &QDialog::accept);

    auto* text = new QVBoxLayout;
    text->addWidget(name);
    text->addWidget(what);
    auto* top = new QHBoxLayout;
    top->addWidget(icon, 0, Qt::AlignTop);
    top->addSpacing(12);
    top->addLayout(text);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(top);
    layout->addWidget(ok, 0, Qt::AlignRight);
    // The dialog is sized to its layout before it is moved, so that width() and height() below are
    // its real size and not a default one.
    adjustSize();

    if (mainWindow != nullptr) {
        const QRect main = mainWindow->frameGeometry();
        // Dividing the height by 2.25 instead of 2 lifts the dialog: for a main window 900 high
        // with its top at 100, the dialog's centre lands at 500 rather than 550.
        move(main.left() + main.width() / 2 - width() / 2,
             static_cast<int>(main.top() + main.height() / 2.25 - height() / 2.0));
    }
}

}  // namespace corvane
