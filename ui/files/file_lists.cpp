/*
 * Provides the drive, folder and file lists of the program's file dialog, built on QComboBox and
 * QListWidget. DriveList lists the mount points and reports the one chosen. FolderList shows the
 * chain of folders down to the current one, then that folder's subfolders, and reports when
 * activating an entry moves to it. FileList shows the files of a folder that match any of a set of
 * patterns. The lists share no state, so their owner passes each new folder from one list to the
 * next; PatternOfType pulls the pattern out of a file type caption.
 */
#include "ui/files/file_lists.h"

#include <fnmatch.h>

#include <QApplication>
#include <QDir>
#include <QFileIconProvider>
#include <QFileInfo>
#include <QStorageInfo>

namespace corvane {

DriveList::DriveList(QWidget* parent) : QComboBox(parent) {
    setObjectName("Drive1");
    QStringList roots;
    for (const QStorageInfo& volume : QStorageInfo::mountedVolumes()) {
        if (volume.isValid() && volume.isReady() && !roots.contains(volume.rootPath())) roots << volume.rootPath();
    }
    // The root is always listed, even when no volume reports it.
    if (!roots.contains("/")) roots.prepend("/");
    roots.sort();
    addItems(roots);
    connect(this, &QComboBox::activated, this, [this](int index) { emit driveChosen(itemText(index)); });
}

void DriveList::ShowDriveOf(const QString& folder) {
    // The drive is the longest mount point the folder lies under.
    int best = -1;
    for (int i = 0; i < count(); ++i) {
        const QString root = itemText(i);
        // A root matches only as a whole path part, so "/mnt" does not claim "/mntx/a"; with "/"
        // and "/home" listed, "/home/u" picks "/home".
        const bool under = folder == root || folder.startsWith(root.endsWith('/') ? root : root + '/');
        if (under && (best < 0 || root.size() > itemText(best).size())) best = i;
    }
    // With no match, the current entry stays as it was.
    if (best >= 0) setCurrentIndex(best);
}

FolderList::FolderList(QWidget* parent) : QListWidget(parent) {
    setObjectName("Dir1");
    setIconSize(QSize(16, 16));
    connect(this, &QListWidget::itemActivated, this, [this](QListWidgetItem* item) {
        // Each item keeps its full path under UserRole; the signal fires only when that folder
        // could be opened.
        if (SetPath(item->data(Qt::UserRole).toString())) emit pathChanged(path_);
    });
}

bool FolderList::SetPath(const QString& folder) {
    const QDir dir(folder);
    // A missing or unreadable folder leaves the path and the list unchanged.
    if (!dir.exists() || !dir.isReadable()) return false;
    path_ = QDir::cleanPath(dir.absolutePath());
    clear();

    // The parents from the root down, then the folders inside, each indented one step more.
    QStringList parts = path_.split('/', Qt::SkipEmptyParts);
    QString at = "/";
    const QIcon folderIcon = QFileIconProvider().icon(QFileIconProvider::Folder);
    auto add = [this, &folderIcon](const QString& caption, const QString& path, int depth) {
        auto* item = new QListWidgetItem(folderIcon, QString(depth * 2, ' ') + caption, this);
        item->setData(Qt::UserRole, path);
        return item;
    };
    add("/", "/", 0);
    for (int i = 0; i < parts.size(); ++i) {
        // For "/home/u" this gives "/", then "home" at "/home" and "u" at "/home/u", indented 0, 2
        // and 4 spaces.
        at = at == "/" ? "/" + parts[i] : at + "/" + parts[i];
        add(parts[i], at, i + 1);
    }
    // The current folder is the last entry of the chain, and it is selected before its subfolders
    // are added below it.
    setCurrentRow(count() - 1);
    const QStringList subfolders = dir.entryList(QDir::Dirs | QDir::NoDotAndDotDot, QDir::Name | QDir::IgnoreCase);
    for (const QString& name : subfolders) add(name, path_ == "/" ? "/" + name : path_ + "/" + name, static_cast<int>(parts.size()) + 1);
    return true;
}

void FolderList::keyboardSearch(const QString& search) {
    if (search.isEmpty() || count() == 0) {
        typed_.clear();
        return;
    }
    // Letters typed in quick succession make one name, looked for from the current entry on; a
    // letter after a pause starts again from the next entry, so that it steps through the names.
    const bool goesOn = lastKey_.isValid() && lastKey_.elapsed() <= QApplication::keyboardInputInterval();
    lastKey_.start();
    typed_ = goesOn ? typed_ + search : search;
    // After a pause the search starts one row past the current one, so pressing the same letter
    // again moves on to the next match.
    const int first = currentRow() < 0 ? 0 : (goesOn ? currentRow() : currentRow() + 1);
    for (int step = 0; step < count(); ++step) {
        // The search wraps round to the top of the list.
        const int row = (first + step) % count();
        // The indentation is trimmed, so the typed letters are compared with the name itself.
        if (item(row)->text().trimmed().startsWith(typed_, Qt::CaseInsensitive)) {
            setCurrentRow(row);
            return;
        }
    }
}

FileList::FileList(QWidget* parent) : QListWidget(parent) { setObjectName("File1"); }

void FileList::SetPattern(const QString& patterns) {
    patterns_ = patterns.split(';', Qt::SkipEmptyParts);
    for (QString& p : patterns_) p = p.trimmed();
    Refresh();
}

void FileList::SetPath(const QString& folder) {
    path_ = folder;
    // Clearing first drops the current row, so Refresh selects nothing in the new folder.
    clear();
    Refresh();
}

void FileList::Refresh() {
    const int row = currentRow();
    // The selected row is noted before clearing, so that afterwards the same row, or the last one
    // if fewer files remain, is chosen again.
    const bool hadSelection = row >= 0 && currentItem() != nullptr && currentItem()->isSelected();
    clear();
    // Without a folder, the list stays empty.
    if (path_.isEmpty()) return;
    // Hidden files are included, and names are sorted ignoring case.
    const QStringList names = QDir(path_).entryList(QDir::Files | QDir::Hidden, QDir::Name | QDir::IgnoreCase);
    for (const QString& name : names) {
        // Names and patterns go to fnmatch in the local 8-bit encoding, and it compares them
        // ignoring case.
        const QByteArray n = name.toLocal8Bit();
        for (const QString& p : patterns_) {
            // "*.*" matches every file, as users of the file type lists expect.
            if (p == "*.*" || fnmatch(p.toLocal8Bit().constData(), n.constData(), FNM_CASEFOLD) == 0) {
                addItem(name);
                // A file that matches several patterns is listed once.
                break;
            }
        }
    }
    if (hadSelection && count() > 0) setCurrentRow(std::min(row, count() - 1));
}

QString PatternOfType(const QString& type) {
    const qsizetype open = type.indexOf('(');
    if (open < 0) return {};
    const QString rest = type.mid(open + 1);
    // Returns the text after the first '(' minus the caption's last character: "Songs
    // (*.mid;*.kar)" gives "*.mid;*.kar", and a caption with no '(' gives an empty pattern.
    return rest.left(rest.size() - 1);
}

}  // namespace corvane
