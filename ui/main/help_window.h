#pragma once

#include <QTextBrowser>

namespace corvane {

// The program's own help viewer: the help topics are HTML pages, read from the installed help
// folder when the program is installed and otherwise from the copy built into the program.
class HelpWindow : public QTextBrowser {
    Q_OBJECT
public:
    explicit HelpWindow(QWidget* parent = nullptr);
    // Opens a topic such as "Getting_started.html"; false when there is no such topic.
    bool ShowTopic(const QString& topic);
    // share/doc/corvane/help beside the program's bin folder.
    static QString InstalledHelpFolder();
};

}  // namespace corvane
