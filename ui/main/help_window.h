#pragma once

#include <QTextBrowser>

namespace corvane {

// The program's own help viewer: the help topics are HTML pages built into the program.
class HelpWindow : public QTextBrowser {
    Q_OBJECT
public:
    explicit HelpWindow(QWidget* parent = nullptr);
    // Opens a topic such as "Getting_started.html"; false when there is no such topic.
    bool ShowTopic(const QString& topic);
};

}  // namespace corvane
