#include "ui/main/help_window.h"

#include <QFile>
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

bool HelpWindow::ShowTopic(const QString& topic) {
    if (!QFile::exists(":/help/" + topic)) return false;
    setSource(QUrl("qrc:/help/" + topic));
    show();
    raise();
    activateWindow();
    return true;
}

}  // namespace corvane
