/*
 * Shows the program's prompts as modal Qt message boxes parented to parent_. Message maps its icon
 * and offers only Ok, while OkCancel and YesNo return true only for the Ok or Yes button.
 */
#include "shell/qt_prompts.h"

#include <QApplication>
#include <QMessageBox>

namespace corvane {

namespace {

QMessageBox::Icon IconOf(Prompts::Icon icon) {
    switch (icon) {
        case Prompts::Icon::Information: return QMessageBox::Information;
        case Prompts::Icon::Exclamation: return QMessageBox::Warning;
        case Prompts::Icon::Critical: return QMessageBox::Critical;
        case Prompts::Icon::Question: return QMessageBox::Question;
        // None, and any value not listed, gives no icon.
        case Prompts::Icon::None: break;
    }
    return QMessageBox::NoIcon;
}

int Ask(QWidget* parent, QMessageBox::Icon icon, const std::string& text, QMessageBox::StandardButtons buttons,
        const std::string& title = {}) {
    // A message must be readable whatever pointer a long operation left behind.
    const bool busy = QApplication::overrideCursor() != nullptr;
    if (busy) QApplication::setOverrideCursor(Qt::ArrowCursor);
    // An empty title shows the program's name.
    QMessageBox box(icon, title.empty() ? QString("Corvane") : QString::fromStdString(title),
                    QString::fromStdString(text), buttons, parent);
    // Blocks until the box closes; any answer other than Ok or Yes, such as closing the box, makes
    // the question functions return false.
    const int answer = box.exec();
    if (busy) QApplication::restoreOverrideCursor();
    return answer;
}

}  // namespace

void QtPrompts::Message(const std::string& text, Icon icon, const std::string& title) {
    Ask(parent_, IconOf(icon), text, QMessageBox::Ok, title);
}

bool QtPrompts::OkCancel(const std::string& text) {
    return Ask(parent_, QMessageBox::Question, text, QMessageBox::Ok | QMessageBox::Cancel) == QMessageBox::Ok;
}

bool QtPrompts::YesNo(const std::string& text) {
    return Ask(parent_, QMessageBox::Question, text, QMessageBox::Yes | QMessageBox::No) == QMessageBox::Yes;
}

}  // namespace corvane
