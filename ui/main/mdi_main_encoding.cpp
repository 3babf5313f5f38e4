/*
 * Builds the Text Encoding menu, with a checkable Auto entry, a separator, and one checkable entry
 * per name from TextEncodingNames. Choosing an entry sets that encoding on the song (empty for
 * Auto), lays the lyrics page out again and refreshes the check marks. The marks are also
 * refreshed each time the menu opens and once when the menu is built.
 */
#include <QAction>
#include <QMenu>

#include "core/common/text_encoding.h"
#include "core/songstore/song.h"
#include "ui/karaoke/frm_sequencer.h"
#include "ui/main/mdi_main.h"

namespace corvane {

void mdiMain::BuildTextEncodingMenu(QMenu* menu) {
    mnuTextEncoding = menu;
    auto add = [this, menu](const QString& caption, const std::string& name) {
        QAction* action = menu->addAction(caption);
        action->setObjectName("mnuTextEncoding_" + (name.empty() ? QString("Auto") : QString::fromStdString(name)));
        action->setCheckable(true);
        connect(action, &QAction::triggered, this, [this, name] { mnuTextEncoding_Click(name); });
    };
    add("Auto", "");
    menu->addSeparator();
    for (const std::string& name : TextEncodingNames()) add(QString::fromStdString(name), name);
    connect(menu, &QMenu::aboutToShow, this, [this] { ShowTextEncoding(); });
    ShowTextEncoding();
}

// Auto is checked while the song's encoding is detected; the encoding in use is always checked.
void mdiMain::ShowTextEncoding() {
    for (QAction* action : mnuTextEncoding->actions()) {
        if (action->isSeparator()) continue;
        const std::string name = action->text().toStdString();
        // An entry is matched by its caption. That caption equals the encoding name for every
        // entry except Auto, which stands for no chosen encoding.
        action->setChecked(name == "Auto" ? !song_.TextEncodingChosen() : name == song_.textEncoding);
    }
}

void mdiMain::mnuTextEncoding_Click(const std::string& name) {
    song_.ChooseTextEncoding(name);
    sequencer_->LayoutLyricsPage();
    ShowTextEncoding();
}

}  // namespace corvane
