/*
 * Builds and runs a modal open/save chooser. It holds a drive box, a folder list and a file list
 * linked by signals, plus a name box, a file-type box and OK/Cancel buttons. Each exec first runs
 * Form_Activate, which centres the window, picks the start folder, turns Filter into file types
 * and fills the lists. Choosing a drive moves the folder list, a new folder refills the file list,
 * and a chosen type sets the file list's pattern. OK builds FileName from the typed name and
 * accepts; Cancel empties FileName and rejects.
 */
#include "ui/files/frm_dialog.h"

#include <QDir>

#include "core/common/file_helpers.h"
#include "ui/common/twips.h"

namespace corvane {

frmDialog::frmDialog(QWidget* mainWindow) : QDialog(mainWindow), mainWindow_(mainWindow) {
    setObjectName("frmDialog");
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint);
    // The fixed size is given in twips and converted for this widget, as are all the placements
    // below.
    setFixedSize(ToPixels(this, 7935), ToPixels(this, 6420));

    const auto place = PlaceTwips;
    Drive1 = new DriveList(this);
    place(Drive1, 240, 240, 3375, 315);
    Dir1 = new FolderList(this);
    place(Dir1, 240, 840, 3375, 4140);
    File1 = new FileList(this);
    place(File1, 3960, 240, 3735, 4770);
    txtFileName = new QLineEdit(this);
    txtFileName->setObjectName("txtFileName");
    place(txtFileName, 240, 5160, 4215, 375);
    comboFileType = new QComboBox(this);
    comboFileType->setObjectName("comboFileType");
    place(comboFileType, 240, 5760, 4215, 315);
    btnOK = new QPushButton("OK", this);
    btnOK->setObjectName("btnOK");
    place(btnOK, 5160, 5760, 1095, 375);
    btnCancel = new QPushButton("Cancel", this);
    btnCancel->setObjectName("btnCancel");
    place(btnCancel, 6480, 5760, 1095, 375);
    btnOK->setDefault(true);

    // Whether or not the folder list could move, the drive box is set back to the drive of the
    // folder actually shown, so a drive that cannot be read does not stay chosen.
    connect(Drive1, &DriveList::driveChosen, this, [this](const QString& root) {
        // A drive that cannot be read leaves the folder list where it was.
        if (Dir1->SetPath(root)) File1->SetPath(Dir1->Path());
        Drive1->ShowDriveOf(Dir1->Path());
    });
    connect(Dir1, &FolderList::pathChanged, this, [this](const QString& folder) { File1->SetPath(folder); });
    connect(comboFileType, &QComboBox::activated, this,
            [this](int index) { File1->SetPattern(PatternOfType(comboFileType->itemText(index))); });
    connect(File1, &QListWidget::itemClicked, this, [this](QListWidgetItem* item) { txtFileName->setText(item->text()); });
    // A double-click puts the name in the box and then runs the same path as OK, with its
    // empty-name check.
    connect(File1, &QListWidget::itemDoubleClicked, this, [this](QListWidgetItem* item) {
        txtFileName->setText(item->text());
        btnOK_Click();
    });
    connect(btnOK, &QPushButton::clicked, this, [this] { btnOK_Click(); });
    connect(btnCancel, &QPushButton::clicked, this, [this] { btnCancel_Click(); });
}

// Form_Activate runs before every showing, so each exec picks up the FileName, InitDir, Filter,
// FilterIndex and Action set since the last one.
int frmDialog::exec() {
    Form_Activate();
    return QDialog::exec();
}

void frmDialog::Form_Activate() {
    if (mainWindow_ != nullptr) {
        const QRect main = mainWindow_->frameGeometry();
        move(main.left() + main.width() / 2 - width() / 2, main.top() + main.height() / 2 - height() / 2);
    }
    // The current directory is only a fallback for the first showing; later showings keep the last
    // folder unless InitDir names one FindFile reports.
    if (Dir1->Path().isEmpty()) Dir1->SetPath(QDir::currentPath());
    if (!FindFile(InitDir.toStdString()).empty()) Dir1->SetPath(InitDir.trimmed());

    comboFileType->clear();
    QString filter = Filter.trimmed();
    // Filter is split at each "|", with each piece one combo item. For example "Karaoke
    // (*.kar)|MIDI (*.mid)" gives two items. Only the text after a bar is trimmed, so a space
    // before a bar stays in the item.
    while (!filter.isEmpty()) {
        const qsizetype bar = filter.indexOf('|');
        if (bar >= 0) {
            comboFileType->addItem(filter.left(bar));
            filter = filter.mid(bar + 1).trimmed();
        } else {
            comboFileType->addItem(filter);
            filter.clear();
        }
    }
    // The filter is used up by this showing, so the type box comes up empty next time unless the
    // caller sets Filter again.
    Filter.clear();
    // FilterIndex counts from 1. For example "2" selects the second type. A value that is not a
    // number gives toInt 0 and index -1, which leaves no type chosen.
    comboFileType->setCurrentIndex(FilterIndex.trimmed().toInt() - 1);

    setWindowTitle(Action == 2 ? "Save As" : "Open");
    const std::string title = FileTitle(FileName.toStdString());
    txtFileName->setText(QString::fromStdString(title));
    Drive1->ShowDriveOf(Dir1->Path());
    File1->SetPattern(PatternOfType(comboFileType->currentText()));
    File1->SetPath(Dir1->Path());
    // The name box has the focus, so that a name typed at once goes into it and Enter takes it.
    txtFileName->setFocus();
    txtFileName->selectAll();
}

void frmDialog::btnOK_Click() {
    const QString typed = txtFileName->text().trimmed();
    // No name is no file: the chooser stays open for one.
    if (typed.isEmpty()) {
        if (showMessage) showMessage("Type a file name, or choose a file in the list.");
        txtFileName->setFocus();
        return;
    }
    // A typed absolute path stands for itself; a plain name goes in the folder shown.
    if (typed.startsWith('/')) {
        FileName = typed;
    } else {
        // A trailing slash is dropped so no double slash forms. For example, folder "/songs/" and
        // name "a.kar" give "/songs/a.kar", and folder "/" gives "/a.kar".
        QString folder = Dir1->Path().trimmed();
        if (folder.endsWith('/')) folder.chop(1);
        FileName = folder + "/" + typed;
    }
    accept();
}

// FileName is emptied before reject, so a caller sees an empty name after Cancel.
void frmDialog::btnCancel_Click() {
    FileName.clear();
    reject();
    if (mainWindow_ != nullptr) mainWindow_->activateWindow();
}

}  // namespace corvane
