#pragma once

#include <string>

namespace corvane {

// Every message box and question the program shows goes through this interface: the desktop
// program answers with real dialogs, tests with scripted answers.
class Prompts {
public:
    enum class Icon { None, Information, Exclamation, Critical, Question };

    virtual ~Prompts() = default;

    // A message with an OK button; an empty title is the program's name.
    virtual void Message(const std::string& text, Icon icon = Icon::None, const std::string& title = {}) = 0;
    // OK and Cancel; true for OK.
    virtual bool OkCancel(const std::string& text) = 0;
    // Yes and No; true for Yes.
    virtual bool YesNo(const std::string& text) = 0;
};

}  // namespace corvane
