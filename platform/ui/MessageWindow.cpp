/*
 * Keeps one process-wide table from toolkit window to message window, which Attach updates and Of
 * searches.
 */
#include "platform/ui/MessageWindow.h"

#include <map>

namespace pv::ui {

namespace {
std::map<const wxWindow*, MessageWindow*>& Table() {
    static std::map<const wxWindow*, MessageWindow*> table;
    return table;
}
} // namespace

MessageWindow::~MessageWindow() {
    // Removes the table entry first, so Of cannot return this object once it is gone.
    Attach(nullptr);
    DestroyTarget();
}

void MessageWindow::Attach(wxWindow* window) {
    if (m_window)
        Table().erase(m_window);
    m_window = window;
    if (window)
        Table()[window] = this;
}

MessageWindow* MessageWindow::Of(const wxWindow* window) {
    auto it = Table().find(window);
    return it == Table().end() ? nullptr : it->second;
}

} // namespace pv::ui
