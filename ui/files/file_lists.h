#pragma once

#include <QComboBox>
#include <QElapsedTimer>
#include <QListWidget>
#include <QString>
#include <QStringList>

namespace corvane {

// The drives: the roots and mount points the system reports.
class DriveList : public QComboBox {
    Q_OBJECT
public:
    explicit DriveList(QWidget* parent);
    // Shows the drive that holds a folder.
    void ShowDriveOf(const QString& folder);

signals:
    void driveChosen(const QString& root);
};

// A folder, its parents above it and its subfolders below; a double-click opens a folder.
class FolderList : public QListWidget {
    Q_OBJECT
public:
    explicit FolderList(QWidget* parent);
    // Moves to a folder; false, and nothing changes, when it cannot be read.
    bool SetPath(const QString& folder);
    QString Path() const { return path_; }
    // Typed letters go to the next folder whose name begins with them, indentation aside.
    void keyboardSearch(const QString& search) override;

signals:
    void pathChanged(const QString& folder);

private:
    QString path_;
    QString typed_;
    QElapsedTimer lastKey_;
};

// The files of one folder whose names match any of the ";"-separated patterns.
class FileList : public QListWidget {
    Q_OBJECT
public:
    explicit FileList(QWidget* parent);
    void SetPattern(const QString& patterns);
    void SetPath(const QString& folder);
    QString Path() const { return path_; }
    // Reads the folder again, keeping the selected position where it still exists.
    void Refresh();

private:
    QString path_;
    QStringList patterns_;
};

// The file name pattern of a file type such as "Karaoke and MIDI files (*.kar;*.mid)".
QString PatternOfType(const QString& type);

}  // namespace corvane
