#pragma once
// Message boxes of a test become answers: questions (yes/no, yes/no/cancel)
// get `answer`, every other box OK; the texts are kept in order.
#include "platform/base/Prompt.h"

#include <string>
#include <vector>

namespace pv::test {

class Answers : public pv::Prompt {
public:
    explicit Answers(int questions = pv::IDYES) : answer(questions) {}
    int Show(const std::string& text, const std::string&, unsigned type) override {
        shown.push_back(text);
        const unsigned buttons = type & pv::kMbButtonMask;
        return buttons == pv::MB_YESNO || buttons == pv::MB_YESNOCANCEL ? answer : pv::IDOK;
    }
    std::vector<std::string> shown;
    int answer;
};

// Every message box of a test answered OK; the texts and the box types are
// kept in order.
class OkAnswers : public pv::Prompt {
public:
    int Show(const std::string& text, const std::string&, unsigned type) override {
        texts.push_back(text);
        types.push_back(type);
        return pv::IDOK;
    }
    std::vector<std::string> texts;
    std::vector<unsigned> types;
};

} // namespace pv::test
