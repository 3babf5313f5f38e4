/*
 * Builds the Chord dialog: three lists that can't be typed in, set in a row and filled with note
 * names and chord type names. The lists are preset from the passed choice and read back as three
 * list indices. OK and Cancel close the dialog directly, so the caller reads Choice once exec
 * returns.
 */
#include "ui/editing/frm_chord_event.h"

#include <QLabel>

#include "core/lyrics/chords.h"
#include "ui/common/twips.h"

namespace corvane {

frmChordEvent::frmChordEvent(QWidget* mainWindow, const ChordChoice& preselected) : QDialog(mainWindow) {
    setObjectName("frmChordEvent");
    setWindowTitle("Chord");
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::MSWindowsFixedSizeDialogHint);
    // 4800 by 1800 twips is 320 by 120 pixels at 96 DPI.
    setFixedSize(ToPixels(this, 4800), ToPixels(this, 1800));
    const char* const captions[] = {"Root", "Type", "Bass"};
    QComboBox** const lists[] = {&comboRoot, &comboType, &comboBass};
    const char* const names[] = {"comboRoot", "comboType", "comboBass"};
    for (int i = 0; i < 3; ++i) {
        auto* caption = new QLabel(captions[i], this);
        // The columns step 1500 twips apart, which leaves 165 twips between lists that are 1335
        // wide.
        PlaceTwips(caption, 240 + i * 1500, 180, 1335, 255);
        // Lists to choose from, not to type in.
        *lists[i] = new QComboBox(this);
        (*lists[i])->setObjectName(names[i]);
        (*lists[i])->setEditable(false);
        PlaceTwips(*lists[i], 240 + i * 1500, 450, 1335, 315);
    }
    btnOk = new QPushButton("OK", this);
    btnOk->setObjectName("btnOk");
    btnOk->setDefault(true);
    PlaceTwips(btnOk, 1080, 1140, 1095, 375);
    btnCancel = new QPushButton("Cancel", this);
    btnCancel->setObjectName("btnCancel");
    PlaceTwips(btnCancel, 2625, 1140, 1095, 375);
    connect(btnOk, &QPushButton::clicked, this, &QDialog::accept);
    connect(btnCancel, &QPushButton::clicked, this, &QDialog::reject);
    Form_Load(mainWindow, preselected);
}

void frmChordEvent::Form_Load(QWidget* mainWindow, const ChordChoice& preselected) {
    if (mainWindow != nullptr) {
        const QRect main = mainWindow->frameGeometry();
        // Centred on the main window both across and down.
        move(main.left() + main.width() / 2 - width() / 2, main.top() + main.height() / 2 - height() / 2);
    }
    // The bass list starts with an empty entry, so its index is the pitch class plus one and 0
    // means no bass; in the root list, index and pitch class are the same.
    comboBass->addItem("");
    for (int pitchClass = 0; pitchClass < 12; ++pitchClass) {
        comboRoot->addItem(QString::fromStdString(NoteName(pitchClass)));
        comboBass->addItem(QString::fromStdString(NoteName(pitchClass)));
    }
    comboType->addItem("Maj");
    // Entry 0 always reads "Maj"; entries 1 up to kChordTypeCount - 1 come from ChordTypeNames, so
    // an item's index is its type code.
    for (int code = 1; code < kChordTypeCount; ++code) comboType->addItem(QString::fromStdString(ChordTypeNames()[static_cast<size_t>(code)]));
    comboRoot->setCurrentIndex(preselected.root);
    comboType->setCurrentIndex(preselected.type);
    comboBass->setCurrentIndex(preselected.bass);
}

ChordChoice frmChordEvent::Choice() const {
    // The indices come back in the order root, type, bass, with a bass of 0 for none.
    return {comboRoot->currentIndex(), comboType->currentIndex(), comboBass->currentIndex()};
}

}  // namespace corvane
