/*
 * Keeps one atomic pointer that is never deleted here; MessageBox uses it after loading, so a
 * prompt must outlive its replacement until running boxes have returned.
 */
#include "platform/base/Prompt.h"

#include <atomic>

namespace pv {

namespace {
std::atomic<Prompt*> g_prompt{nullptr};
} // namespace

Prompt* SetPrompt(Prompt* prompt) { return g_prompt.exchange(prompt); }

Prompt* GetPrompt() { return g_prompt.load(); }

int MessageBox(const std::string& text, unsigned type, const std::string& caption) {
    if (Prompt* p = g_prompt.load())
        return p->Show(text, caption, type);
    const unsigned buttons = type & kMbButtonMask;
    return (buttons == MB_YESNO || buttons == MB_YESNOCANCEL) ? IDYES : IDOK;
}

} // namespace pv
