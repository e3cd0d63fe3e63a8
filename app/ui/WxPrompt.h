#pragma once
// The prompt that shows real message boxes (installed by the window layer's
// start-up; tests install their own).
#include "platform/base/Prompt.h"

class wxWindow;

class CWxPrompt : public pv::Prompt {
public:
    int Show(const std::string& text, const std::string& caption, unsigned type) override;
    // The window the boxes belong to (null: the application's top window).
    wxWindow* m_parent = nullptr;
};
