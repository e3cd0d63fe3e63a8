// File > Logoff and File > Logon... of the running program: what asks the
// server on its own stops with the session and starts with the next one.
#include "shell/KestroApp.h"

#include "quotes/QuoteHub.h"

void CKESTROApp::LogoffSession() {
    // First what would ask the server again in the middle of the logoff.
    if (m_quoteFactory) m_quoteFactory->PauseServerPolling();
    if (m_frame.sessionChanged) m_frame.sessionChanged(false);
    m_server.EndSession();
}

void CKESTROApp::SessionLoggedOn() {
    // A hub that paused polls again (with every symbol subscribed now).
    if (m_quoteFactory) m_quoteFactory->ResumeServerPolling();
    if (m_frame.sessionChanged) m_frame.sessionChanged(true);
}
