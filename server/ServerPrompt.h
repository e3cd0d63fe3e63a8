#pragma once
// What the server session shows the user: the backup-server question, its
// messages and the main frame's status text. The program gives it one that
// opens message boxes; tests give it one that answers.
#include <string>

class IServerPrompt {
public:
    virtual ~IServerPrompt() = default;
    // A Yes/No question with the exclamation icon; true for Yes.
    virtual bool AskYesNo(const std::string& text) = 0;
    // A message with the exclamation icon and an OK button.
    virtual void ShowMessage(const std::string& text) = 0;
    // The main frame's status text.
    virtual void SetStatusText(const std::string& text) = 0;
};

// Answers No and shows nothing: the session's prompt until one is set.
class CSilentServerPrompt : public IServerPrompt {
public:
    bool AskYesNo(const std::string&) override { return false; }
    void ShowMessage(const std::string&) override {}
    void SetStatusText(const std::string&) override {}
};
