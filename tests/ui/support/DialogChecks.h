#pragma once
// Checks and pictures of template dialogs in the window tests, and a prompt
// that answers message boxes.
#include "platform/base/Prompt.h"

#include <string>
#include <vector>

class wxWindow;

namespace uitest {

// Answers message boxes and remembers their texts.
struct RecordingPrompt : pv::Prompt {
    std::vector<std::string> texts;
    int answer = pv::IDOK;
    int Show(const std::string& text, const std::string&, unsigned) override {
        texts.push_back(text);
        return answer;
    }
};

// Installs a recording prompt for its lifetime.
struct PromptScope {
    RecordingPrompt prompt;
    pv::Prompt* previous;
    PromptScope() : previous(pv::SetPrompt(&prompt)) {}
    ~PromptScope() { pv::SetPrompt(previous); }
    PromptScope(const PromptScope&) = delete;
    PromptScope& operator=(const PromptScope&) = delete;
};

// Every control of a template dialog has at least its best height, and
// labels, buttons, check boxes and radio buttons their best width; every
// control lies inside the dialog: nothing is clipped.
void ExpectNothingClipped(wxWindow* dlg);

// Saves the window's picture as <name>.png when PV_UI_SCREENSHOT_DIR names a
// folder.
void Snapshot(wxWindow* w, const char* name);

} // namespace uitest
