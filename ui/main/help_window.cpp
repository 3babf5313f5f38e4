#include "ui/main/help_window.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QShortcut>

namespace corvane {

HelpWindow::HelpWindow(QWidget* parent) : QTextBrowser(parent) {
    setObjectName("HelpWindow");
    setWindowFlag(Qt::Window);
    setWindowTitle("Corvane Help");
    setOpenExternalLinks(true);
    setSearchPaths({":/help"});
    resize(640, 560);
    // Escape closes the help as it closes a dialog.
    auto* closeKey = new QShortcut(QKeySequence(Qt::Key_Escape), this);
    connect(closeKey, &QShortcut::activated, this, &QWidget::close);
}

QString HelpWindow::InstalledHelpFolder() {
    return QDir::cleanPath(QCoreApplication::applicationDirPath() + "/../share/doc/corvane/help");
}

bool HelpWindow::ShowTopic(const QString& topic) {
    // The installed help pages where the program is installed, else the copy built into it.
    const QString installed = InstalledHelpFolder() + "/" + topic;
    if (QFileInfo(installed).isFile()) {
        setSource(QUrl::fromLocalFile(installed));
    } else if (QFile::exists(":/help/" + topic)) {
        setSource(QUrl("qrc:/help/" + topic));
    } else {
        return false;
    }
    show();
    raise();
    activateWindow();
    return true;
}

}  // namespace corvane
