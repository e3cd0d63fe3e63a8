/*
 * Defines the application object, hands a symbol to the next chart window together with the global
 * load flag, and on exit logs off before it deletes the local data.
 */
#include "app/KestroApp.h"

#include "app/KestroConfig.h"
#include "data/KestroData.h"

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
    m_server.Logoff();
    delete g_pLocalData;
    g_pLocalData = nullptr;
    g_hGlyphLib.reset();
    return 0;
}
