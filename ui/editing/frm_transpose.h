#pragma once

#include <QCheckBox>
#include <QComboBox>
#include <QDialog>
#include <QLabel>
#include <QPushButton>
#include <array>

#include "core/editing/transpose.h"

namespace corvane {

// The "Transpose" dialog: how many semitones up or down, and on which channels. The caller shows
// it modally and, when it was accepted, reads Shift() and Channels().
class frmTranspose : public QDialog {
    Q_OBJECT
public:
    explicit frmTranspose(QWidget* mainWindow);

    int exec() override;

    // The chosen item as semitones, -12 .. +12.
    int Shift() const { return listIndex_ - 12; }
    // The channels whose boxes are checked.
    ChannelChoice Channels() const;

    QLabel* Label1;
    QComboBox* Combo1;
    QLabel* Label2;
    std::array<QCheckBox*, 16> Channel{};
    QPushButton* Command1;
    QPushButton* Command2;

private:
    void Form_Load();
    void Form_Activate();
    void Combo1_Change();
    void Command2_Click();

    QWidget* mainWindow_;
    int listIndex_ = 12;  // the item last chosen in Combo1
};

}  // namespace corvane
