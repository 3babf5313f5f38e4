/*
 * Builds the bar-number dialogs for Copy, Cut and Paste on a shared base. The base lays out OK and
 * Cancel, places the dialog over the main window and sends OK through the subclass's Accept. Each
 * subclass adds its labelled boxes with BarBox and runs a core check on the typed text. On failure
 * it shows the check's message through its callback, and it calls its action only when the check
 * passes. Closing with OK or Cancel hands activation back to the main window.
 */
#include "ui/editing/frm_bars.h"

#include <QLabel>

#include "core/editing/undo_clipboard.h"
#include "ui/common/twips.h"

namespace corvane {

BarsDialog::BarsDialog(QWidget* mainWindow) : QDialog(mainWindow), mainWindow_(mainWindow) {
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::MSWindowsFixedSizeDialogHint);
    // 3600 by 1920 twips is 240 by 128 pixels at 96 DPI.
    setFixedSize(ToPixels(this, 3600), ToPixels(this, 1920));
    btnOK = new QPushButton("OK", this);
    btnOK->setObjectName("btnOK");
    btnOK->setDefault(true);
    PlaceTwips(btnOK, 480, 1260, 1095, 375);
    btnCancel = new QPushButton("Cancel", this);
    btnCancel->setObjectName("btnCancel");
    PlaceTwips(btnCancel, 2025, 1260, 1095, 375);
    connect(btnOK, &QPushButton::clicked, this, [this] { btnOK_Click(); });
    connect(btnCancel, &QPushButton::clicked, this, [this] { btnCancel_Click(); });
}

void BarsDialog::showEvent(QShowEvent* event) {
    // Centred across the main window, its middle a quarter of the way down.
    if (mainWindow_ != nullptr) {
        const QRect main = mainWindow_->frameGeometry();
        move(main.left() + main.width() / 2 - width() / 2, main.top() + main.height() / 4 - height() / 2);
    }
    QDialog::showEvent(event);
    // Focus goes to the first box after the base show, every time the dialog is shown.
    FirstBox()->setFocus();
}

void BarsDialog::btnOK_Click() {
    // A false Accept keeps the dialog open and leaves the main window inactive.
    if (!Accept()) return;
    accept();
    if (mainWindow_ != nullptr) mainWindow_->activateWindow();
}

void BarsDialog::btnCancel_Click() {
    reject();
    if (mainWindow_ != nullptr) mainWindow_->activateWindow();
}

namespace {

// Adds a caption at the left and a box 1680 twips from the left edge; the caption sits 40 twips
// lower, so its text lines up with the box.
QLineEdit* BarBox(QWidget* parent, const char* name, const char* tooltip, const char* caption, int top) {
    auto* label = new QLabel(caption, parent);
    PlaceTwips(label, 240, top + 40, 1300, 255);
    auto* box = new QLineEdit(parent);
    box->setObjectName(name);
    if (tooltip != nullptr) box->setToolTip(tooltip);
    PlaceTwips(box, 1680, top, 1680, 345);
    return box;
}

}  // namespace

frmCopy::frmCopy(QWidget* mainWindow, std::function<void(int32_t, int32_t)> act,
                 std::function<void(const std::string&)> message, const QString& title)
    : BarsDialog(mainWindow), act_(std::move(act)), message_(std::move(message)) {
    // The object name follows the title, so Cut's dialog is named "frmCut".
    setObjectName("frm" + title);
    setWindowTitle(title);
    txtBarFrom = BarBox(this, "txtBarFrom", "First bar in the range.", "From", 180);
    txtBarThru = BarBox(this, "txtBarThru", "Last bar in the range", "Thru", 660);
}

bool frmCopy::Accept() {
    int32_t from = 0, thru = 0;
    const BarsCheck check = CheckBarRange(txtBarFrom->text().toStdString(), txtBarThru->text().toStdString(), from, thru);
    // Ignore keeps the dialog open without any message.
    if (check == BarsCheck::Ignore) return false;
    if (check != BarsCheck::Ok) {
        // Any other failed check shows its message and keeps the dialog open; without a message
        // callback, the dialog stays open silently.
        if (message_) message_(BarsCheckMessage(check, false));
        return false;
    }
    // Without an action, the dialog still closes on a valid range.
    if (act_) act_(from, thru);
    return true;
}

frmCut::frmCut(QWidget* mainWindow, std::function<void(int32_t, int32_t)> act,
               std::function<void(const std::string&)> message)
    : frmCopy(mainWindow, std::move(act), std::move(message), "Cut") {}

frmPaste::frmPaste(QWidget* mainWindow, std::function<bool(int32_t)> act, std::function<void(const std::string&)> message)
    : BarsDialog(mainWindow), act_(std::move(act)), message_(std::move(message)) {
    setObjectName("frmPaste");
    setWindowTitle("Paste");
    // The single box sits at 420 twips, halfway between Copy's two boxes at 180 and 660.
    txtBarDestiny = BarBox(this, "txtBarDestiny", nullptr, "Insert at bar:", 420);
}

bool frmPaste::Accept() {
    int32_t bar = 0;
    const BarsCheck check = CheckBar(txtBarDestiny->text().toStdString(), bar);
    if (check == BarsCheck::Ignore) return false;
    if (check != BarsCheck::Ok) {
        if (message_) message_(BarsCheckMessage(check, true));
        return false;
    }
    // A paste the song cannot take keeps the dialog open for another bar.
    return !act_ || act_(bar);
}

}  // namespace corvane
