/*
 * Turns the server session's questions and messages into message boxes, and passes status text to
 * a callback, dropping it while none is set.
 */
#include "shell/AppServerPrompt.h"

#include "platform/base/Prompt.h"

bool CAppServerPrompt::AskYesNo(const std::string& text) {
    return pv::MessageBox(text, pv::MB_YESNO | pv::MB_ICONEXCLAMATION) == pv::IDYES;
}

void CAppServerPrompt::ShowMessage(const std::string& text) { pv::MessageBox(text, pv::MB_ICONEXCLAMATION); }

void CAppServerPrompt::SetStatusText(const std::string& text) {
    if (m_setStatusText) m_setStatusText(text);
}
