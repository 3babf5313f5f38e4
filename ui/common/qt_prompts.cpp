/*
 * Implements the desktop program's prompts with QMessageBox, QFontDialog and QColorDialog. Every
 * message box goes through Ask, which shows the arrow pointer while the box is open and titles the
 * box "Corvane" unless a title is given. Ask uses YesNoBox only for exactly the Yes and No
 * buttons. The public methods then turn the clicked standard button into their own answer.
 * ChooseFont turns the preset into a QFont, adds a colour button to the dialog, and packs the
 * chosen colour back into the same byte layout it read.
 */
#include "ui/common/qt_prompts.h"

#include <QApplication>
#include <QCloseEvent>
#include <QColorDialog>
#include <QDialogButtonBox>
#include <QFontDialog>
#include <QKeyEvent>
#include <QMessageBox>
#include <QPixmap>
#include <QPushButton>

namespace corvane {

namespace {

// Maps the program's icon kinds onto QMessageBox's; None, and any value not listed, gives no icon.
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
        // Escape is dropped here, before QMessageBox can map it to one of the buttons.
        if (event->key() == Qt::Key_Escape) return;
        QMessageBox::keyPressEvent(event);
    }
    void closeEvent(QCloseEvent* event) override {
        // Closing from the title bar is refused until a button has been clicked; the close that
        // follows a click goes through as usual.
        if (clickedButton() == nullptr) {
            event->ignore();
            return;
        }
        QMessageBox::closeEvent(event);
    }
};

// Shows the arrow pointer while it lives, whatever pointer a long operation left behind.
struct ArrowCursor {
    // The arrow is pushed only when an override cursor is already set, so with no busy pointer
    // nothing is pushed and nothing is restored.
    ArrowCursor() : busy(QApplication::overrideCursor() != nullptr) {
        if (busy) QApplication::setOverrideCursor(Qt::ArrowCursor);
    }
    ~ArrowCursor() {
        // Pops only the override this object pushed, which brings back the pointer that was there
        // before.
        if (busy) QApplication::restoreOverrideCursor();
    }
    ArrowCursor(const ArrowCursor&) = delete;
    ArrowCursor& operator=(const ArrowCursor&) = delete;
    const bool busy;
};

int Ask(QWidget* parent, QMessageBox::Icon icon, const std::string& text, QMessageBox::StandardButtons buttons,
        const std::string& title = {}) {
    // A message must be readable whatever pointer a long operation left behind.
    const ArrowCursor arrow;
    const QString caption = title.empty() ? QString("Corvane") : QString::fromStdString(title);
    int answer;
    // Only the exact Yes|No set gets the box that ignores Escape and close; every other set keeps
    // QMessageBox's own handling of both.
    if (buttons == (QMessageBox::Yes | QMessageBox::No)) {
        YesNoBox box(icon, caption, QString::fromStdString(text), buttons, parent);
        // exec returns the value of the clicked standard button, which the public methods compare
        // against.
        answer = box.exec();
    } else {
        QMessageBox box(icon, caption, QString::fromStdString(text), buttons, parent);
        answer = box.exec();
    }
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

Prompts::SaveAnswer QtPrompts::SaveDiscardCancel(const std::string& text) {
    const int answer = Ask(parent_, QMessageBox::Question, text,
                           QMessageBox::Save | QMessageBox::Discard | QMessageBox::Cancel);
    // Any answer other than Save or Discard counts as Cancel.
    if (answer == QMessageBox::Save) return SaveAnswer::Save;
    if (answer == QMessageBox::Discard) return SaveAnswer::Discard;
    return SaveAnswer::Cancel;
}

bool QtPrompts::ChooseFont(const FontRequest& request, ChosenFont& chosen) {
    const ArrowCursor arrow;
    const FontSetting& preset = request.font;
    QFont font;
    // An empty name, or a size of zero or less, leaves QFont's default family or size in place.
    if (!preset.name.empty()) font.setFamily(QString::fromStdString(preset.name));
    if (preset.size > 0) font.setPointSize(preset.size);
    font.setBold(preset.bold);
    font.setItalic(preset.italic);
    font.setUnderline(preset.underline);
    font.setStrikeOut(preset.strikethrough);

    QFontDialog dialog(parent_);
    dialog.setWindowTitle("Font");
    QFontDialog::FontDialogOptions options = QFontDialog::DontUseNativeDialog;
    if (request.fixedPitchOnly) options |= QFontDialog::MonospacedFonts;
    dialog.setOptions(options);
    // Presetting the font after the options fills the family list as the options say.
    dialog.setCurrentFont(font);

    // Qt's font dialog has no colour: a button beside OK and Cancel offers it, showing it as a swatch.
    QColor colour(static_cast<int>(preset.colour & 0xFF), static_cast<int>((preset.colour >> 8) & 0xFF),
                  static_cast<int>((preset.colour >> 16) & 0xFF));
    // The dialog's button box is looked up among its children; if none is found, the dialog runs
    // without the colour button and the preset colour is handed back unchanged.
    if (auto* buttons = dialog.findChild<QDialogButtonBox*>()) {
        QPushButton* pick = buttons->addButton("Colour...", QDialogButtonBox::ActionRole);
        pick->setObjectName("colourButton");
        // The lambda holds the colour by reference, so the swatch shows the latest choice; the
        // colour and the dialog both live until this method returns, which is after exec ends.
        auto showColour = [pick, &colour] {
            QPixmap swatch(16, 16);
            swatch.fill(colour);
            pick->setIcon(swatch);
        };
        showColour();
        QObject::connect(pick, &QPushButton::clicked, &dialog, [&dialog, &colour, showColour] {
            const QColor picked = QColorDialog::getColor(colour, &dialog, "Colour");
            // A cancelled colour dialog gives an invalid colour, which keeps the previous choice.
            if (!picked.isValid()) return;
            colour = picked;
            showColour();
        });
    }
    // On Cancel, nothing in `chosen` is written.
    if (dialog.exec() != QDialog::Accepted) return false;

    const QFont selected = dialog.selectedFont();
    chosen.name = selected.family().toStdString();
    // The point size is read as a fraction, so a size such as 10.5 keeps its half point.
    chosen.size = selected.pointSizeF();
    chosen.bold = selected.bold();
    chosen.italic = selected.italic();
    chosen.underline = selected.underline();
    chosen.strikethrough = selected.strikeOut();
    // Packs the colour back in the layout it was read in: red 255, green 128 and blue 0 give
    // 0x0080FF.
    chosen.colour = static_cast<uint32_t>(colour.red()) | static_cast<uint32_t>(colour.green()) << 8 |
                    static_cast<uint32_t>(colour.blue()) << 16;
    return true;
}

}  // namespace corvane
