// The main window's Settings entries for the three fonts, the wallpaper and the page colour.
#include <QColor>
#include <algorithm>
#include <cmath>

#include "core/common/prompts.h"
#include "core/songstore/song.h"
#include "ui/main/mdi_main.h"
#include "ui/wallpaper/frm_wallpaper.h"
#include "ui/wallpaper/wallpaper_pictures.h"

namespace corvane {

namespace {

// A size in whole points: the nearest one, a half going to the even neighbour, within the sizes
// fonts take.
int WholePoints(double size) {
    const double whole = std::floor(size);
    const double fraction = size - whole;
    double rounded = whole;
    if (fraction > 0.5 || (fraction == 0.5 && std::fmod(whole, 2.0) != 0.0)) rounded += 1.0;
    return static_cast<int>(std::clamp(rounded, 1.0, static_cast<double>(kLargestFontSize)));
}

}  // namespace

bool mdiMain::ChooseFontSetting(FontSetting& font, bool fixedPitchOnly) {
    ChosenFont chosen;
    if (!prompts_.ChooseFont(FontRequest{font, fixedPitchOnly}, chosen)) return false;
    // A name or size the dialog could not tell keeps the one the set had.
    if (!chosen.name.empty()) font.name = chosen.name;
    if (std::isfinite(chosen.size) && chosen.size > 0) font.size = WholePoints(chosen.size);
    font.bold = chosen.bold;
    font.italic = chosen.italic;
    font.underline = chosen.underline;
    font.strikethrough = chosen.strikethrough;
    font.colour = chosen.colour & 0xFFFFFF;
    return true;
}

void mdiMain::ApplyLyricsFont() { sequencer_->LayoutLyricsPage(); }

void mdiMain::ApplyChordsFont() { sequencer_->LayoutLyricsPage(); }

void mdiMain::mnuSetMainFont_Click() {
    if (ChooseFontSetting(page_.lyricsFont, false)) ApplyLyricsFont();
}

void mdiMain::mnuSetChordsFont_Click() {
    if (ChooseFontSetting(page_.chordsFont, false)) ApplyChordsFont();
}

void mdiMain::mnuSetEditorFontFixed_Click() {
    if (ChooseFontSetting(settings_.editorFont, true)) sequencer_->ApplyEditorFont(settings_.editorFont);
}

void mdiMain::mnuSetEditorFontAll_Click() {
    if (ChooseFontSetting(settings_.editorFont, false)) sequencer_->ApplyEditorFont(settings_.editorFont);
}

void mdiMain::ApplySavedLook() {
    sequencer_->ApplyEditorFont(settings_.editorFont);
    sequencer_->SetWallpaper(WallpaperPicture(settings_.wallpaperIndex));
    sequencer_->SetPageColour(QColor(std::clamp(settings_.backgroundRed, 0, 255),
                                     std::clamp(settings_.backgroundGreen, 0, 255),
                                     std::clamp(settings_.backgroundBlue, 0, 255)));
}

void mdiMain::mnuSetWallpaper_Click() {
    frmWallPaper window(this, settings_, prompts_);
    if (window.exec() != QDialog::Accepted || !window.restartChosen()) return;
    // The restart starts with an empty song: a changed one is offered for saving first, and
    // calling that off leaves the program as it is (the new look comes at the next start).
    if (!AskSaveWork()) return;
    page_.labelsUsed = 0;
    page_.labelsLoaded = 0;
    song_.NewSong();
    if (restartProgram) restartProgram();
}

}  // namespace corvane
