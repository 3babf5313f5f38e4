#pragma once

#include <string>

#include "core/common/prompts.h"

namespace corvane {

// Prompts for work done where nobody is there to answer (reading a recovery copy, rendering,
// tapping from a file): the messages are collected for the caller to report, and every
// question gets the answer given when it is made.
class CollectingPrompts : public Prompts {
public:
    explicit CollectingPrompts(bool answer = false) : answer_(answer) {}

    void Message(const std::string& text, Icon, const std::string&) override {
        if (!said.empty()) said += " ";
        said += text;
    }
    bool OkCancel(const std::string&) override { return answer_; }
    bool YesNo(const std::string&) override { return answer_; }

    std::string said;  // the messages shown, one space between each

private:
    bool answer_;
};

}  // namespace corvane
