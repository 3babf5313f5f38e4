// The main window's desktop habits: File > "Recent files", songs dropped on the window and the
// song named on the command line.
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QFileInfo>
#include <QMenu>
#include <QMimeData>
#include <QPlainTextEdit>
#include <QTimer>
#include <QUrl>
#include <string>

#include "core/common/prompts.h"
#include "core/config/recent_files.h"
#include "core/songstore/song.h"
#include "ui/main/app_parts.h"
#include "ui/main/mdi_main.h"

namespace corvane {

namespace {

// The first local file among dropped URLs; empty when there is none.
QString DroppedFile(const QMimeData* data) {
    if (data == nullptr || !data->hasUrls()) return {};
    for (const QUrl& url : data->urls()) {
        if (url.isLocalFile() && QFileInfo(url.toLocalFile()).isFile()) return url.toLocalFile();
    }
    return {};
}

}  // namespace

bool mdiMain::eventFilter(QObject* watched, QEvent* event) {
    // A song file dropped on the lyrics editor opens as on the rest of the window, instead of
    // its name going into the text.
    if (watched == sequencer_->Editor()->viewport() &&
        (event->type() == QEvent::DragEnter || event->type() == QEvent::DragMove || event->type() == QEvent::Drop)) {
        auto* drop = static_cast<QDropEvent*>(event);
        if (!DroppedFile(drop->mimeData()).isEmpty()) {
            if (event->type() == QEvent::Drop) {
                dropEvent(drop);
            } else if (!IsPlaying() && !app_.NonstopPlaying()) {
                drop->acceptProposedAction();
            } else {
                drop->ignore();
            }
            return true;
        }
    }
    return QMainWindow::eventFilter(watched, event);
}

void mdiMain::BuildRecentFilesMenu(QMenu* menu) {
    sequencer_->Editor()->viewport()->installEventFilter(this);
    mnuFilRecent = menu;
    connect(menu, &QMenu::aboutToShow, this, [this] { ShowRecentFiles(); });
    ShowRecentFiles();
}

void mdiMain::ShowRecentFiles() {
    mnuFilRecent->clear();
    int n = 0;
    for (const std::string& path : settings_.recentFiles) {
        ++n;
        QString caption = QString::fromStdString(path);
        caption.replace('&', "&&");
        QAction* entry = mnuFilRecent->addAction(QString("&%1 %2").arg(n).arg(caption));
        entry->setObjectName(QString("mnuFilRecent%1").arg(n));
        connect(entry, &QAction::triggered, this, [this, path] { mnuFilRecent_Click(path); });
    }
    if (n == 0) mnuFilRecent->addAction("(none)")->setEnabled(false);
}

void mdiMain::mnuFilRecent_Click(const std::string& path) {
    // A file that has gone is taken off the list as it is named.
    if (!QFileInfo(QString::fromStdString(path)).isFile()) RemoveRecentFile(settings_.recentFiles, path);
    OpenSongFile(path);
}

bool mdiMain::OpenSongFile(const std::string& path) {
    const QFileInfo file(QString::fromStdString(path));
    if (!file.isFile()) {
        prompts_.Message(path + " not found.", Prompts::Icon::Exclamation);
        return false;
    }
    return LoadSong(file.absolutePath(), file.fileName()) && !song_.MidiFile.empty();
}

void mdiMain::dragEnterEvent(QDragEnterEvent* event) {
    // While a song plays the menus that open songs are off; so are drops.
    if (IsPlaying() || app_.NonstopPlaying()) return;
    if (!DroppedFile(event->mimeData()).isEmpty()) event->acceptProposedAction();
}

void mdiMain::dropEvent(QDropEvent* event) {
    const QString path = DroppedFile(event->mimeData());
    if (path.isEmpty() || IsPlaying() || app_.NonstopPlaying()) return;
    event->acceptProposedAction();
    // Opened once the drop is over: the save question must not stall the drag.
    QTimer::singleShot(0, this, [this, path] { OpenSongFile(path.toStdString()); });
}

}  // namespace corvane
