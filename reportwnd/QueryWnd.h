#pragma once
// The query table window ("Table"): the reply of one server call as a
// read-only grid, its popup charting a row's ticker or copying the tickers
// into the active list; and the custom reports of the main frame's combo,
// which ask for their parameters first when they take dates.
#include "platform/ui/MdiClient.h"

#include <wx/grid.h>

#include <functional>
#include <memory>
#include <string>

class CResultSet;

namespace reportwnd {

inline constexpr int kSpreadChart = 32956, kSpreadCopyToList = 32980, kSpreadSetupSecurity = 38008;

class CSpreadFrame : public pv::ui::MdiChildFrame {
public:
    CSpreadFrame(pv::ui::MdiClient* client, const std::string& title);
    // Runs the call on the server kind and shows its reply; false without one.
    bool RunQuery(const std::string& call, int kind);
    wxGrid* Grid() const { return m_grid; }
    const CResultSet* Reply() const { return m_reply.get(); }
    void RunCommand(int id);
    int ClickedRow() const { return m_clickedRow; }
    // "Setup Security" for the right-clicked row: the set-up dialog over its
    // ticker, company name and CIK (looked up by ticker when the row has
    // none); after OK the row shows what was set up and the ticker's chart
    // opens.
    void SetupSecurity();

private:
    wxGrid* m_grid;
    std::unique_ptr<CResultSet> m_reply;
    int m_clickedRow = 0;  // 1-based, 0 header or none
};

CSpreadFrame* OpenQueryTable(pv::ui::MdiClient* client, const std::string& title, const std::string& call, int kind);

// The security set-up dialog "Setup Security" opens (the stock profile's),
// over a row's ticker, company name and CIK: true on OK with the fields as
// the user left them. Null until the main frame sets it: the entry is then
// greyed.
extern std::function<bool(std::string* symbol, std::string* name, std::string* cik)> g_securitySetupDialog;

// A custom report of the catalogue: parameters from the chart and the active
// list, the dialog when it takes dates, then a query table.
struct CUSTOM_REPORT_CONTEXT {
    long chartSecurityId = 0;  // the topmost chart's security, 0 none
    std::string chartSymbol;
    long listId = 0, instanceId = 0;
    long newestTradeDate = 0;  // YYYYMMDD, 0 unknown
};
CSpreadFrame* RunCustomReport(wxWindow* parent, pv::ui::MdiClient* client, int reportId,
                              const std::string& description, const std::string& params,
                              const CUSTOM_REPORT_CONTEXT& context);

} // namespace reportwnd
