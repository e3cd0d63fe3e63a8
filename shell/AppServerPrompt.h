#pragma once
// The server session's prompt in the running program: the backup question
// and the session's messages are message boxes (through the program's
// prompt), and its status text goes to the main frame's message pane once
// the frame exists.
#include "server/ServerPrompt.h"

#include <functional>
#include <string>

class CAppServerPrompt : public IServerPrompt {
public:
    bool AskYesNo(const std::string& text) override;
    void ShowMessage(const std::string& text) override;
    void SetStatusText(const std::string& text) override;

    // The main frame's message pane; empty while there is no frame.
    std::function<void(const std::string&)> m_setStatusText;
};
