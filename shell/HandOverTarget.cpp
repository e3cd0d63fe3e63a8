/*
 * Answers a later start's query and passes the command line it sends to m_onCommandLine; other
 * messages and records of another kind get 0.
 */
#include "shell/HandOverTarget.h"

#include "shell/SingleInstance.h"

#include <cstring>

pv::LRESULT CHandOverTarget::WndProc(pv::UINT message, pv::WPARAM, pv::LPARAM lParam) {
    if (message == Find_KESTRO_App) return SingleInstance::kRunningAnswer;
    if (message != pv::WM_COPYDATA) return 0;
    const auto* record = reinterpret_cast<const pv::COPYDATASTRUCT*>(lParam);
    if (record == nullptr || record->dwData != SingleInstance::kCommandLineKind || record->lpData == nullptr) return 0;
    const char* data = static_cast<const char*>(record->lpData);
    // The text may come without a terminating zero, so cbData bounds the search for its end.
    const std::string text(data, strnlen(data, record->cbData));
    ++m_received;
    if (m_onCommandLine) m_onCommandLine(text);
    return 1;
}
