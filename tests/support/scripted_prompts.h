#pragma once

#include <deque>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "core/common/prompts.h"

namespace corvane::test {

// Prompts that answer from a script and remember every text shown.
class ScriptedPrompts : public Prompts {
public:
    void Message(const std::string& text, Icon, const std::string& title) override {
        messages.push_back(text);
        titles.push_back(title);
        if (onMessage) onMessage(text);
    }
    bool OkCancel(const std::string& text) override { return Answer(text); }
    bool YesNo(const std::string& text) override { return Answer(text); }
    SaveAnswer SaveDiscardCancel(const std::string& text) override {
        questions.push_back(text);
        if (saveAnswers.empty()) return defaultSaveAnswer;
        const SaveAnswer answer = saveAnswers.front();
        saveAnswers.pop_front();
        return answer;
    }
    bool ChooseFont(const FontRequest& request, ChosenFont& chosen) override {
        fontRequests.push_back(request);
        if (fontAnswers.empty()) return false;
        const std::optional<ChosenFont> answer = fontAnswers.front();
        fontAnswers.pop_front();
        if (!answer) return false;
        chosen = *answer;
        return true;
    }

    std::vector<std::string> messages;   // messages with an OK button
    std::function<void(const std::string&)> onMessage;  // called as each message is shown
    std::vector<std::string> titles;     // their titles, empty for the program's name
    std::vector<std::string> questions;  // every question, in the order asked
    std::deque<bool> answers;            // next answers, true for OK or Yes
    bool defaultAnswer = true;           // when the script has run out
    std::deque<SaveAnswer> saveAnswers;  // next answers to Save/Discard/Cancel questions
    SaveAnswer defaultSaveAnswer = SaveAnswer::Save;  // when that script has run out
    std::vector<FontRequest> fontRequests;            // every font dialog shown
    std::deque<std::optional<ChosenFont>> fontAnswers;  // next fonts chosen; empty or none: Cancel

private:
    bool Answer(const std::string& text) {
        questions.push_back(text);
        if (answers.empty()) return defaultAnswer;
        const bool answer = answers.front();
        answers.pop_front();
        return answer;
    }
};

}  // namespace corvane::test
