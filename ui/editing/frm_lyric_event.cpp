/*
 * Builds the Lyric dialog, which edits only the word of one lyric event's text and rebuilds the
 * full text on OK. The original text is kept as UTF-16; LyricWordOf picks the shown word out of
 * it. On OK, LyricTextOf joins the edited word with that original before the store callback sees
 * the result. The dialog closes when there is no callback or when the callback returns true.
 */
#include "ui/editing/frm_lyric_event.h"

#include "core/lyrics/word_edits.h"
#include "ui/common/twips.h"

namespace corvane {

frmLyricEvent::frmLyricEvent(QWidget* mainWindow, const QString& text, std::function<bool(const QString&)> store)
    : QDialog(mainWindow), store_(std::move(store)), text_(text.toStdU16String()) {
    setObjectName("frmLyricEvent");
    setWindowTitle("Lyric");
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::MSWindowsFixedSizeDialogHint);
    setFixedSize(ToPixels(this, 3600), ToPixels(this, 1560));
    const std::u16string_view word = LyricWordOf(text_);
    txtLyric = new QLineEdit(QString::fromUtf16(word.data(), static_cast<qsizetype>(word.size())), this);
    txtLyric->setObjectName("txtLyric");
    PlaceTwips(txtLyric, 240, 240, 3120, 375);
    btnOk = new QPushButton("OK", this);
    btnOk->setObjectName("btnOk");
    btnOk->setDefault(true);
    PlaceTwips(btnOk, 480, 900, 1095, 375);
    btnCancel = new QPushButton("Cancel", this);
    btnCancel->setObjectName("btnCancel");
    PlaceTwips(btnCancel, 2025, 900, 1095, 375);
    connect(btnOk, &QPushButton::clicked, this, [this] { btnOK_Click(); });
    connect(btnCancel, &QPushButton::clicked, this, [this] { btnCancel_Click(); });
    Form_Load(mainWindow);
}

void frmLyricEvent::Form_Load(QWidget* mainWindow) {
    if (mainWindow != nullptr) {
        const QRect main = mainWindow->frameGeometry();
        move(main.left() + main.width() / 2 - width() / 2, main.top() + main.height() / 2 - height() / 2);
    }
    // The whole word is selected, so typing replaces it.
    txtLyric->selectAll();
    txtLyric->setFocus();
}

void frmLyricEvent::btnOK_Click() {
    // A store that returns false leaves the dialog open with the typed word still in the box.
    if (store_ && !store_(QString::fromStdU16String(LyricTextOf(txtLyric->text().toStdU16String(), text_)))) return;
    accept();
}

void frmLyricEvent::btnCancel_Click() { reject(); }

}  // namespace corvane
