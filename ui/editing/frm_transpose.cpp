#include "ui/editing/frm_transpose.h"

#include <QLineEdit>

#include "ui/common/twips.h"

namespace corvane {

namespace {

// One channel box, in twips.
constexpr int kBoxLeft = 240;
constexpr int kBoxTop = 1260;
constexpr int kBoxWidth = 615;
constexpr int kBoxHeight = 285;

}  // namespace

frmTranspose::frmTranspose(QWidget* mainWindow) : QDialog(mainWindow), mainWindow_(mainWindow) {
    setObjectName("frmTranspose");
    setWindowTitle("Transpose");
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::MSWindowsFixedSizeDialogHint);
    setFixedSize(ToPixels(this, 3420), ToPixels(this, 3180));

    Label1 = new QLabel("Increase/decrease semitones", this);
    Label1->setObjectName("Label1");
    PlaceTwips(Label1, 240, 180, 3000, 255);
    Combo1 = new QComboBox(this);
    Combo1->setObjectName("Combo1");
    Combo1->setEditable(true);
    Combo1->setInsertPolicy(QComboBox::NoInsert);
    // A typed "2" stays "2" rather than being completed to another item as it is typed.
    Combo1->setCompleter(nullptr);
    Combo1->setToolTip("+ 12 is one octave higher. -12 is one octave lower.");
    PlaceTwips(Combo1, 240, 480, 1095, 315);
    Label2 = new QLabel("Apply to channels:", this);
    Label2->setObjectName("Label2");
    PlaceTwips(Label2, 240, 960, 3000, 255);
    Command1 = new QPushButton("OK", this);
    Command1->setObjectName("Command1");
    Command1->setDefault(true);
    PlaceTwips(Command1, 240, 2580, 1095, 375);
    Command2 = new QPushButton("Cancel", this);
    Command2->setObjectName("Command2");
    PlaceTwips(Command2, 1740, 2580, 1095, 375);

    connect(Combo1, &QComboBox::currentIndexChanged, this, [this](int index) {
        if (index >= 0) listIndex_ = index;
    });
    connect(Combo1->lineEdit(), &QLineEdit::textEdited, this, [this] { Combo1_Change(); });
    connect(Command1, &QPushButton::clicked, this, [this] {
        // What the box shows is what is applied: an unfinished entry shows the item it left.
        Combo1->setEditText(Combo1->itemText(listIndex_));
        accept();
        if (mainWindow_ != nullptr) mainWindow_->activateWindow();
    });
    connect(Command2, &QPushButton::clicked, this, [this] { Command2_Click(); });
    Form_Load();
}

void frmTranspose::Form_Load() {
    // Sixteen boxes in four rows of four, each beside the one before or below the one above it.
    std::array<int, 16> left{}, top{};
    left[0] = kBoxLeft;
    top[0] = kBoxTop;
    for (size_t i = 0; i < 16; ++i) {
        if (i > 0) {
            const bool newRow = i % 4 == 0;
            left[i] = newRow ? left[i - 4] : left[i - 1] + kBoxWidth;
            top[i] = newRow ? top[i - 4] + kBoxHeight : top[i - 1];
        }
        Channel[i] = new QCheckBox(QString::number(i + 1), this);
        Channel[i]->setObjectName(QString("Channel%1").arg(i));
        PlaceTwips(Channel[i], left[i], top[i], kBoxWidth, kBoxHeight);
        // Channel 10 plays the General MIDI drums, whose notes are instruments, not pitches.
        Channel[i]->setChecked(i != 9);
    }
    for (int shift = -12; shift <= 12; ++shift) Combo1->addItem(shift > 0 ? QString("+%1").arg(shift) : QString::number(shift));
}

int frmTranspose::exec() {
    Form_Activate();
    return QDialog::exec();
}

void frmTranspose::Form_Activate() {
    if (mainWindow_ != nullptr) {
        const QRect main = mainWindow_->frameGeometry();
        move(main.left() + main.width() / 2 - width() / 2, main.top() + main.height() / 2 - height() / 2);
    }
    Combo1->setCurrentIndex(12);
}

void frmTranspose::Combo1_Change() {
    // A typed shift from -12 to 12 ("2", "+2", "-7") counts as choosing its item; a sign alone or
    // an empty box may still become one. Anything else is undone at once.
    const QString typed = Combo1->currentText();
    if (const std::optional<int> shift = SemitonesOfText(typed.toStdString())) {
        listIndex_ = *shift + 12;
        return;
    }
    const QString start = typed.trimmed();
    if (start.isEmpty() || start == "+" || start == "-") return;
    Combo1->setCurrentIndex(listIndex_);
    Combo1->setEditText(Combo1->itemText(listIndex_));
}

void frmTranspose::Command2_Click() {
    reject();
    if (mainWindow_ != nullptr) mainWindow_->activateWindow();
}

ChannelChoice frmTranspose::Channels() const {
    ChannelChoice channels{};
    for (size_t i = 0; i < 16; ++i) channels[i] = Channel[i]->isChecked();
    return channels;
}

}  // namespace corvane
