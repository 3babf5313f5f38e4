#include "ui/common/qt_prompts.h"

#include <QApplication>
#include <QCloseEvent>
#include <QKeyEvent>
#include <QMessageBox>

namespace corvane {

namespace {

QMessageBox::Icon IconOf(Prompts::Icon icon) {
    switch (icon) {
        case Prompts::Icon::Information: return QMessageBox::Information;
        case Prompts::Icon::Exclamation: return QMessageBox::Warning;
        case Prompts::Icon::Critical: return QMessageBox::Critical;
        case Prompts::Icon::Question: return QMessageBox::Question;
        case Prompts::Icon::None: break;
    }
    return QMessageBox::NoIcon;
}

// A Yes/No question that only its two buttons answer: Escape and the window's close button
// must not stand for No, which would throw away a changed song.
class YesNoBox : public QMessageBox {
public:
    using QMessageBox::QMessageBox;

protected:
    void keyPressEvent(QKeyEvent* event) override {
        if (event->key() == Qt::Key_Escape) return;
        QMessageBox::keyPressEvent(event);
    }
    void closeEvent(QCloseEvent* event) override {
        if (clickedButton() == nullptr) {
            event->ignore();
            return;
        }
        QMessageBox::closeEvent(event);
    }
};

int Ask(QWidget* parent, QMessageBox::Icon icon, const std::string& text, QMessageBox::StandardButtons buttons,
        const std::string& title = {}) {
    // A message must be readable whatever pointer a long operation left behind.
    const bool busy = QApplication::overrideCursor() != nullptr;
    if (busy) QApplication::setOverrideCursor(Qt::ArrowCursor);
    const QString caption = title.empty() ? QString("Corvane") : QString::fromStdString(title);
    int answer;
    if (buttons == (QMessageBox::Yes | QMessageBox::No)) {
        YesNoBox box(icon, caption, QString::fromStdString(text), buttons, parent);
        answer = box.exec();
    } else {
        QMessageBox box(icon, caption, QString::fromStdString(text), buttons, parent);
        answer = box.exec();
    }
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
