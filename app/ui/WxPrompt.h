#pragma once
// The prompt that shows real message boxes (installed by the window layer's
// start-up; tests install their own).
#include "platform/base/Prompt.h"

#include <string>

class wxDialog;
class wxWindow;

class CWxPrompt : public pv::Prompt {
public:
    int Show(const std::string& text, const std::string& caption, unsigned type) override;
    // The window the boxes belong to (null: the application's top window).
    wxWindow* m_parent = nullptr;
};

// The message box of `type` (buttons and icon as in pv::Prompt) for a text in
// the code page. It sizes itself to its text, at most three quarters of the
// screen it shows on; a longer or wider text scrolls in a read-only text
// field. Its buttons end it with wxID_OK, wxID_CANCEL, wxID_YES or wxID_NO.
// The caller owns (and destroys) the dialog.
wxDialog* MakeMessageBox(wxWindow* parent, const std::string& text, const std::string& caption, unsigned type);
