#pragma once

#include <QComboBox>
#include <QDialog>
#include <QPushButton>

#include "core/lyrics/word_edits.h"

namespace corvane {

// The "Chord" dialog: a root, a chord type and an optional bass note, chosen from three lists.
class frmChordEvent : public QDialog {
    Q_OBJECT
public:
    frmChordEvent(QWidget* mainWindow, const ChordChoice& preselected);

    // The lists' choice, for OK.
    ChordChoice Choice() const;

    QComboBox* comboRoot;
    QComboBox* comboType;
    QComboBox* comboBass;
    QPushButton* btnOk;
    QPushButton* btnCancel;

private:
    void Form_Load(QWidget* mainWindow, const ChordChoice& preselected);
};

}  // namespace corvane
