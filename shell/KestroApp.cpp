#include "shell/KestroApp.h"

#include "quotes/QuoteHub.h"

#include "shell/AppDde.h"
#include "shell/KestroConfig.h"
#include "shell/QuoteHubStart.h"
#include "shell/ShutDown.h"
#include "data/KestroBlock.h"
#include "data/KestroData.h"
#include "data/KestroLocal.h"

// The work lists call the server through the application's session.
CKESTROApp::CKESTROApp() {
    CISList::SetServer(&m_server);
    m_localList.m_useListRules = true;
}
CKESTROApp::~CKESTROApp() = default;

CKESTROApp theApp;
std::shared_ptr<pv::gfx::GlyphLibrary> g_hGlyphLib;

void CKESTROApp::SetPendingSymbol(const std::string& symbol, int id, int loadAll) {
    m_pendingSymbol.symbol = symbol;
    m_pendingSymbol.id = id;
    g_config.m_loadAll = loadAll;
}

void CKESTROApp::ClearPendingSymbol() {
    m_pendingSymbol.symbol.clear();
    m_pendingSymbol.id = -1;
    g_config.m_loadAll = 0;
}

int CKESTROApp::ExitInstance() {
    // Normally gone with the main window already (its close stops it).
    StopQuoteHub();
    APP_EXIT_STEPS steps;
    // The session ends for good: a list released later (the history below,
    // the application's own lists as the program ends) sends nothing and
    // logs on to no host again.
    steps.logoff = [this] { m_server.EndSession(); };
    // Logged off by now: the entries' instances are gone with the session.
    steps.deleteListHistory = [this] { m_listHistory.DeleteAll(); };
    steps.deleteLocalData = [] {
        delete g_pLocalData;
        g_pLocalData = nullptr;
    };
    steps.freeGlyphLibrary = [] { g_hGlyphLib.reset(); };
    steps.disconnectDde = [] { DisconnectDdeQuotes(); };
    // The feedback window is not built yet.
    RunAppExit(steps);
    return 0;
}

void CKESTROApp::ForgetStartupReplies() {
    m_startupBookmarks.reset();
    KeepSecurityInfoReplies(false);
    if (auto* local = dynamic_cast<CKestroLocal*>(g_pLocalData)) local->KeepReferenceReplies(false);
}
