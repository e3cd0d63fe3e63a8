/*
 * Puts a filter ahead of the toolkit's assertion handler that swallows two id-range checks and
 * hands other failures to the handler it replaced.
 */
#include "platform/ui/ClassicIds.h"

#include <wx/debug.h>
#include <wx/string.h>

namespace pv::ui {

namespace {

wxAssertHandler_t g_previous = nullptr;

void FilterAssert(const wxString& file, int line, const wxString& func, const wxString& cond,
                  const wxString& msg) {
    // The id-range checks of menu items and windows (see above).
    if (func.Contains("wxMenuItemBase") && cond.Contains("itemid < 0x7fff"))
        return;
    if (func.Contains("CreateBase") && cond.Contains("id < 32767"))
        return;
    if (g_previous)
        g_previous(file, line, func, cond, msg);
}

bool g_installed = false;

} // namespace

void AllowClassicCommandIds() {
    if (g_installed)
        return;
    g_installed = true;
    // wxSetAssertHandler returns the handler it replaces, which FilterAssert then calls.
    g_previous = wxSetAssertHandler(FilterAssert);
}

void ResetClassicIdFilter() {
    g_installed = false;
    AllowClassicCommandIds();
}

} // namespace pv::ui
