/*
 * Builds the song loader window: a drive box, a folder list and a file list limited to .kar and
 * .mid files, plus an Exit button. The start folder and window position are set once in the
 * constructor. Exit and a successful load both hide the window rather than closing it, so the
 * folder and selection are kept for the next exec. Each exec repaints the background and reads the
 * folder again. A double-click or Enter on a file passes its folder and name to the load callback,
 * and the window only hides when that callback returns true.
 */
#include "ui/files/frm_load.h"

#include <QKeyEvent>

#include "ui/common/background.h"
#include "ui/common/twips.h"

namespace corvane {

frmLoad::frmLoad(QWidget* mainWindow, const QString& startFolder,
                 std::function<bool(const QString&, const QString&)> load)
    : QDialog(mainWindow), mainWindow_(mainWindow), load_(std::move(load)) {
    setObjectName("frmLoad");
    setWindowTitle("File loader");
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::MSWindowsFixedSizeDialogHint);
    setFixedSize(ToPixels(this, 7170), ToPixels(this, 6030));

    const auto place = PlaceTwips;
    Drive1 = new DriveList(this);
    place(Drive1, 240, 360, 3015, 315);
    Dir1 = new FolderList(this);
    place(Dir1, 240, 960, 3015, 4140);
    File1 = new FileList(this);
    place(File1, 3480, 360, 3495, 5355);
    btnExit = new QPushButton("Exit", this);
    btnExit->setObjectName("btnExit");
    place(btnExit, 1440, 5400, 735, 375);

    // The drive box is set back to the drive of the folder shown, whether or not the chosen drive
    // could be read.
    connect(Drive1, &DriveList::driveChosen, this, [this](const QString& root) {
        if (Dir1->SetPath(root)) File1->SetPath(Dir1->Path());
        Drive1->ShowDriveOf(Dir1->Path());
    });
    connect(Dir1, &FolderList::pathChanged, this, [this](const QString& folder) { File1->SetPath(folder); });
    connect(File1, &QListWidget::itemDoubleClicked, this, [this](QListWidgetItem* item) { File1_DblClick(item); });
    // Enter loads the chosen song as a double-click does, and opens a folder in the folder list;
    // it never reaches the Exit button.
    btnExit->setAutoDefault(false);
    // The filter lets Enter on the file list be handled before the list or the dialog's
    // default-button handling sees it.
    File1->installEventFilter(this);
    connect(btnExit, &QPushButton::clicked, this, [this] {
        hide();
        if (mainWindow_ != nullptr) mainWindow_->activateWindow();
    });

    // First opening: centred over the main window, in the start folder.
    if (mainWindow_ != nullptr) {
        const QRect main = mainWindow_->frameGeometry();
        move(main.left() + main.width() / 2 - width() / 2, main.top() + main.height() / 2 - height() / 2);
    }
    Dir1->SetPath(startFolder);
    Drive1->ShowDriveOf(Dir1->Path());
    File1->SetPattern("*.kar;*.mid");
    File1->SetPath(Dir1->Path());
}

// Form_Activate runs before each showing, so files added to the folder while the window was hidden
// appear in the list.
int frmLoad::exec() {
    Form_Activate();
    return QDialog::exec();
}

void frmLoad::Form_Activate() {
    SetBackground(this, QColor(191, 207, 223));
    File1->Refresh();
}

bool frmLoad::eventFilter(QObject* watched, QEvent* event) {
    if (watched == File1 && event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent*>(event)->key();
        if (key == Qt::Key_Return || key == Qt::Key_Enter) {
            if (QListWidgetItem* item = File1->currentItem()) File1_DblClick(item);
            // Enter is consumed even when no file is current, so it never falls through to another
            // button.
            return true;
        }
    }
    return QDialog::eventFilter(watched, event);
}

void frmLoad::File1_DblClick(QListWidgetItem* item) {
    QString folder = File1->Path().trimmed();
    // A trailing slash is removed except from the root. For example "/songs/" becomes "/songs",
    // but "/" stays "/".
    if (folder.endsWith('/') && folder.size() > 1) folder.chop(1);
    // When the load is called off, the loader stays shown with its selection.
    if (!load_(folder, item->text().trimmed())) return;
    hide();
    if (mainWindow_ != nullptr) mainWindow_->activateWindow();
}

}  // namespace corvane
