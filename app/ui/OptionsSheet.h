#pragma once
// Tools > Options ("Options", tabs General, Chart, Monitors, Report, Alarm
// Notify, P&F Chart, Status Bar, Snapshot) and Edit File Lists ("Edit File
// Lists", tabs Send To, Pattern Match, Comparison): property sheets over the
// values of shell/OptionsCore.h and shell/OptionsFiles.h. Each page exchanges its
// values with its controls the first time its tab shows (its initial step),
// and back on OK only when it was shown; Cancel takes nothing back.
#include "shell/OptionsCore.h"

#include <wx/propdlg.h>

#include <functional>
#include <string>
#include <vector>

class COptionsPageWnd;

// What the sheet's pages do at once, outside OK.
struct OPTIONS_SHEET_SERVICES {
    // "Clear Most Recently Used History".
    std::function<void()> clearMru;
    // Hands an http or https address to the desktop's browser.
    std::function<void(const std::string& url)> openUrl;
    // The address of the user's published screen page (the Snapshot link).
    std::string snapshotLink;
    // The upload address the Snapshot page starts from.
    std::string uploadAddress;
};

// The Alarm Notify page (tab 4) is the alarm windows' panel: when this hook
// is set, the sheet asks it for the page, made on `book` over `values`, and
// calls `store` for it on OK once its tab was shown.
struct ALARM_PAGE_HOOK {
    std::function<wxWindow*(wxWindow* book, ALARM_PAGE* values)> make;
    std::function<void(wxWindow* page)> store;
};
extern ALARM_PAGE_HOOK g_alarmNotifyPage;

class COptions : public wxPropertySheetDialog {
public:
    COptions(wxWindow* parent, OPTIONS_PAGES& pages, OPTIONS_SHEET_SERVICES services);
    ~COptions() override;
    // Shows `startPage` first (negative: 0); true when the sheet closed with
    // OK (the shown pages' values then are in the pages).
    bool Run(int startPage);
    // Brings a tab to the front (its initial step runs the first time).
    void ShowPage(int tab);

private:
    void OnPageShown(int tab);
    bool ReadShownPages();

    OPTIONS_PAGES& m_values;
    OPTIONS_SHEET_SERVICES m_services;
    std::vector<COptionsPageWnd*> m_pages; // by tab; null for a hosted page
    wxWindow* m_alarmPage = nullptr;
    bool m_alarmShown = false;
};

// Runs Edit File Lists at `startPage` (0 Send To, 1 Pattern Match, 2
// Comparison); on OK each page stores its list. `server` names the send-to
// lists of the Send To page.
class CKestroConfig;
class CKestroServer;
bool RunEditFileLists(wxWindow* parent, int startPage, CKestroConfig& cfg, CKestroServer* server);
