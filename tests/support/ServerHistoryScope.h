#pragma once
// Histories from the server for charts: a local data object of the scope's
// own, with the settings' default daily lengths (1,300 bars a view), made the
// process's data object and view-bar table, and histories taken from the
// server, all put back at the end of the scope. Header only: it reaches the
// settings object of the shell.
#include "shell/KestroConfig.h"
#include "data/KestroLocal.h"
#include "data/ViewBars.h"

#include <memory>

namespace pv::test {

struct ServerHistoryScope {
    ServerHistoryScope() {
        local->m_viewBars.SetViewBars(3, 0, 1300);
        local->m_viewBars.Recompute();
        g_pLocalData = local.get();
        savedBars = g_pViewBars;
        g_pViewBars = &local->m_viewBars;
        g_config.m_historyFromServer = 1;
    }
    ~ServerHistoryScope() {
        g_config.m_historyFromServer = 0;
        g_pLocalData = nullptr;
        g_pViewBars = savedBars;
    }
    ServerHistoryScope(const ServerHistoryScope&) = delete;
    ServerHistoryScope& operator=(const ServerHistoryScope&) = delete;

    std::unique_ptr<CKestroLocal> local = std::make_unique<CKestroLocal>();
    CViewBars* savedBars = nullptr;
};

} // namespace pv::test
