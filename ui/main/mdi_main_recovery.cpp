// The main window's autosave and recovery: a copy of the changed song every minute in the
// recovery folder, removed when the changes are saved or given up, and offered at the next start.
#include <QTimer>
#include <string>

#include "core/common/file_helpers.h"
#include "core/common/prompts.h"
#include "core/config/recovery.h"
#include "core/playback/clock.h"
#include "core/songstore/song.h"
#include "ui/karaoke/frm_sequencer.h"
#include "ui/main/app_parts.h"
#include "ui/main/mdi_main.h"

namespace corvane {

void mdiMain::SetUpAutosave() {
    // A cheap look every second; the program's clock decides when a copy is due.
    autosaveTimer = new QTimer(this);
    autosaveTimer->setObjectName("autosaveTimer");
    autosaveTimer->setInterval(1000);
    connect(autosaveTimer, &QTimer::timeout, this, [this] { AutosaveTick(); });
    autosaveTimer->start();
}

void mdiMain::AutosaveTick() {
    // The caption's mark follows changes made anywhere, whatever made them.
    ShowChanged();
    app_.AutosaveTick();
}

void mdiMain::OfferRecovery() {
    if (app_.OfferRecovery()) FillScreen();
}

}  // namespace corvane
