#pragma once
// The application object's core: what start-up fills and every subsystem
// reads, without any window toolkit. The window layer's application class
// owns the event loop and forwards to `theApp`.
#include "app/Accelerators.h"
#include "app/AppServerPrompt.h"
#include "app/ProfileStore.h"
#include "filters/LocalFilter.h"
#include "lists/ISList.h"
#include "lists/ListHistory.h"
#include "platform/base/Messages.h"
#include "server/KestroServer.h"

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace pv::gfx {
class GlyphLibrary;
}
class IStartupSplash;

// One quick button of the command bar: what a click loads and runs.
struct QUICK_BUTTON {
    int listCode = 0;
    std::string listPath;
    std::string reportPath;
    std::string filterPath;
    std::string customPath;
    std::string quantPath;
    int actionCode = 0;
    std::string title;
    std::vector<std::string> reportNames;
};

// A symbol with its security id (-1: unknown).
struct SYMBOL_REF {
    std::string symbol;
    int id = -1;
};

// Where the news story window opens.
struct NEWS_PLACEMENT {
    int isDefault = 1;
    int x = 0;
    int y = 0;
    int cx = 640;
    int cy = 480;
};

class CQuoteFactoryWnd;

class CKESTROApp {
public:
    CKESTROApp();
    ~CKESTROApp();
    CKESTROApp(const CKESTROApp&) = delete;
    CKESTROApp& operator=(const CKESTROApp&) = delete;

    // The four profile wrappers: every settings read and write goes through them.
    int GetProfileInt(const std::string& section, const std::string& key, int defaultValue) const {
        return m_profile.GetProfileInt(section, key, defaultValue);
    }
    bool WriteProfileInt(const std::string& section, const std::string& key, int value) {
        return m_profile.WriteProfileInt(section, key, value);
    }
    std::string GetProfileString(const std::string& section, const std::string& key,
                                 const char* defaultValue = nullptr) const {
        return m_profile.GetProfileString(section, key, defaultValue);
    }
    bool WriteProfileString(const std::string& section, const std::string& key, const char* text) {
        return m_profile.WriteProfileString(section, key, text);
    }

    // Program and user-file updates (app/Updates.cpp): 0 nothing newer (or
    // no reply), 1 the updater was started, 2 No, nothing to install by an
    // updater, or no updater set up, 3 the updater could not be started.
    int CheckProgramUpdates();
    // Brings the user's files in the user download folder up to date; 0.
    int UpdateUserFiles();

    // The pending symbol (next chart window) and its load flag.
    void SetPendingSymbol(const std::string& symbol, int id, int loadAll);
    void ClearPendingSymbol();

    // Leaving the program: logs off, deletes the local data object and frees
    // the glyph library. Returns the exit code.
    int ExitInstance();

    ProfileStore m_profile;

    // What the session shows the user; installed at start-up.
    CAppServerPrompt m_serverPrompt;
    CKestroServer m_server;
    SYMBOL_REF m_pendingSymbol;
    std::string m_programFolder; // folder of the program file, with its trailing '/'
    SYMBOL_REF m_currentSymbol;
    CLocalFilter m_activeFilter;
    std::vector<std::uint32_t> m_tradeDates; // YYYYMMDD, filled at start-up
    int m_ddeChartQuoteActive = 0;
    int m_ddeQuotesOn = 0;
    // The quote hub (made at the end of start-up, gone with the main window)
    // and its window handle.
    std::unique_ptr<CQuoteFactoryWnd> m_quoteFactory;
    pv::HWND m_hQuoteHubWnd = nullptr;
    NEWS_PLACEMENT m_newsStoryPlacement;
    // The application icon (a picture of the program's resources) and the
    // name of the window class the news story window uses.
    int m_appIcon = 0;
    std::string m_iconClassName;
    std::array<QUICK_BUTTON, 9> m_quickButtons; // buttons 1 to 9
    // The accelerator table the main window's keys go through first.
    std::vector<ACCEL_ENTRY> m_accelerators;
    // The splash window while start-up runs, else null.
    IStartupSplash* m_pSplash = nullptr;
    // The main window once start-up has made it, else null.
    pv::HWND m_pMainWnd = nullptr;
    // Live quotes from the logon's answer (0 in end-of-day mode or without a
    // logon); the quote windows read it.
    int m_realTime = 0;
    // The server work lists: the active list (the list browser shows it,
    // charts browse it), the work list and the scratch list for monitors;
    // and the history of the active list's versions.
    CISList m_activeList;
    CISList m_workList;
    CISList m_monitorList;
    CListHistory m_listHistory;
};

extern CKESTROApp theApp;

// The glyph library, loaded at start-up; null when it is missing.
extern std::shared_ptr<pv::gfx::GlyphLibrary> g_hGlyphLib;
