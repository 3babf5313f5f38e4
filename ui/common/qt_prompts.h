#pragma once

#include <QWidget>

#include "core/common/prompts.h"

namespace corvane {

// Message boxes of the desktop program, titled with the program's name, and its font dialog.
class QtPrompts : public Prompts {
public:
    explicit QtPrompts(QWidget* parent = nullptr) : parent_(parent) {}
    void SetParent(QWidget* parent) { parent_ = parent; }

    void Message(const std::string& text, Icon icon, const std::string& title) override;
    bool OkCancel(const std::string& text) override;
    bool YesNo(const std::string& text) override;
    // Save, Discard and Cancel; Escape and the window's close button stand for Cancel.
    SaveAnswer SaveDiscardCancel(const std::string& text) override;
    // The font dialog with a "Colour..." button beside OK and Cancel.
    bool ChooseFont(const FontRequest& request, ChosenFont& chosen) override;

private:
    QWidget* parent_;
};

}  // namespace corvane
