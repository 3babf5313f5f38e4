#pragma once

#include <cstdint>
#include <string>

#include "core/common/font_setting.h"

namespace corvane {

// What the font dialog opens with: the font to preset, and whether only fixed-pitch fonts are offered.
struct FontRequest {
    FontSetting font;
    bool fixedPitchOnly = false;
};

// The font chosen in the font dialog; the size may carry a fraction of a point.
struct ChosenFont {
    std::string name;
    double size = 0;
    bool bold = false;
    bool italic = false;
    bool underline = false;
    bool strikethrough = false;
    uint32_t colour = 0;  // red in the low byte, then green, then blue
};

// Every message box and question the program shows goes through this interface: the desktop
// program answers with real dialogs, tests with scripted answers.
class Prompts {
public:
    enum class Icon { None, Information, Exclamation, Critical, Question };
    // The answers to a question about a change that would be lost.
    enum class SaveAnswer { Save, Discard, Cancel };

    virtual ~Prompts() = default;

    // A message with an OK button; an empty title is the program's name.
    virtual void Message(const std::string& text, Icon icon = Icon::None, const std::string& title = {}) = 0;
    // OK and Cancel; true for OK.
    virtual bool OkCancel(const std::string& text) = 0;
    // Yes and No; true for Yes.
    virtual bool YesNo(const std::string& text) = 0;
    // Save, Discard and Cancel, for a change the next action would lose. Where nobody can
    // call the action off, Yes and No stand for Save and Discard.
    virtual SaveAnswer SaveDiscardCancel(const std::string& text) {
        return YesNo(text) ? SaveAnswer::Save : SaveAnswer::Discard;
    }
    // The font dialog: name, size, the four attributes and the colour; false on Cancel or when
    // no dialog can be shown, and `chosen` is then left alone.
    virtual bool ChooseFont(const FontRequest&, ChosenFont&) { return false; }
};

}  // namespace corvane
