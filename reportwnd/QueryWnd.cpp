/*
 * Shows a server reply as a read-only grid and runs the popup's commands on it. RunCustomReport
 * gathers a report's parameters from its context, and from a dialog when dates are needed, then
 * builds the call and passes it to OpenQueryTable, which makes the frame and runs the query. The
 * frame owns the reply while the grid's table only points to it, so the two have to be replaced
 * together. Grid and reply rows count from 0, but m_clickedRow counts from 1.
 */
#include "reportwnd/QueryWnd.h"

#include "shell/FrameMessages.h"
#include "shell/KestroApp.h"
#include "platform/base/Prompt.h"
#include "reports/Report.h"
#include "reportwnd/ReportWnd.h"
#include "platform/ui/DialogTemplate.h"
#include "reports/QueryTable.h"
#include "res/Resources.h"
#include "server/CallBuilder.h"
#include "server/KestroServer.h"
#include "server/ResultSet.h"

#include <cctype>
#include <map>

#include <wx/datectrl.h>
#include <wx/dialog.h>
#include <wx/menu.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>
#include <wx/utils.h>

namespace reportwnd {

using pv::ui::FromCp;
using pv::ui::ToCp;

namespace {

// Feeds the grid straight from the reply without copying it. The reply is borrowed and must
// outlive the table, and the shape is read once, so a new reply needs a new table.
class SpreadTable : public wxGridTableBase {
public:
    // The rows and columns the reply holds.
    explicit SpreadTable(const CResultSet* reply) : m_reply(reply), m_shape(ReplyGridShape(*reply)) {}
    int GetNumberRows() override { return m_shape.rows; }
    int GetNumberCols() override { return m_shape.cols; }
    wxString GetValue(int row, int col) override {
        auto it = m_written.find({row, col});
        return it != m_written.end() ? it->second : FromCp(m_reply->GetCell(row, col));
    }
    // Cells the program writes (after "Setup Security") show over the reply's.
    void SetValue(int row, int col, const wxString& value) override { m_written[{row, col}] = value; }
    wxString GetColLabelValue(int col) override { return FromCp(m_reply->GetColumnName(col)); }

private:
    const CResultSet* m_reply;
    const REPLY_GRID_SHAPE m_shape;
    std::map<std::pair<int, int>, wxString> m_written;
};

} // namespace

// Calling an empty std::function throws, so the popup entry and SetupSecurity both test this
// before use.
std::function<bool(std::string* symbol, std::string* name, std::string* cik)> g_securitySetupDialog;

CSpreadFrame::CSpreadFrame(pv::ui::MdiClient* client, const std::string& title)
    : pv::ui::MdiChildFrame(client, FromCp(title)) {
    m_grid = new wxGrid(GetBody(), wxID_ANY, wxPoint(0, 0), GetBody()->GetClientSize());
    GetBody()->Bind(wxEVT_SIZE, [this](wxSizeEvent& e) {
        m_grid->SetSize(GetBody()->GetClientSize());
        e.Skip();
    });
    // Gives the grid an empty table to show until RunQuery puts a reply's table in its place.
    m_grid->CreateGrid(0, 0);
    m_grid->EnableEditing(false);
    m_grid->SetRowLabelSize(40);
    m_grid->Bind(wxEVT_GRID_CELL_RIGHT_CLICK, [this](wxGridEvent& e) {
        // The menu command carries only its id, so the row has to be kept before the menu opens.
        // Adding 1 leaves 0 free for "no row".
        m_clickedRow = e.GetRow() + 1;
        wxMenu menu;
        menu.Append(kSpreadChart, "KESTRO Chart");
        menu.Append(kSpreadCopyToList, "Copy to Browse List");
        menu.Append(kSpreadSetupSecurity, "Setup Security");
        menu.Enable(kSpreadSetupSecurity, static_cast<bool>(g_securitySetupDialog));
        m_grid->PopupMenu(&menu, e.GetPosition());
    });
    // The popup is opened on the grid, so its commands arrive here first.
    m_grid->Bind(wxEVT_MENU, [this](wxCommandEvent& e) { RunCommand(e.GetId()); });
    // The pop-up's entries are this window's: the update pass must not travel
    // on to the main frame, whose table greys the chart command 38008 here.
    for (int id : {kSpreadChart, kSpreadCopyToList, kSpreadSetupSecurity})
        m_grid->Bind(wxEVT_UPDATE_UI, [](wxUpdateUIEvent& e) {
            e.Enable(e.GetId() != kSpreadSetupSecurity || static_cast<bool>(g_securitySetupDialog));
        }, id);
}

bool CSpreadFrame::RunQuery(const std::string& call, int kind) {
    wxBusyCursor wait;
    std::string text = call;
    std::unique_ptr<CResultSet> reply(theApp.m_server.Query(text, kind));
    // A failed query leaves before anything is replaced, so an earlier reply stays on show.
    if (!reply) return false;
    m_reply = std::move(reply);
    // The old table still points to the reply just freed by the move, so nothing that reads the
    // grid may come between these two lines. `true` hands the new table to the grid, which deletes
    // it.
    m_grid->SetTable(new SpreadTable(m_reply.get()), true);
    m_grid->EnableEditing(false);
    // `false` keeps the fitted widths from becoming minimum widths, so the user can still narrow a
    // column.
    m_grid->AutoSizeColumns(false);
    m_grid->ForceRefresh();
    return true;
}

void CSpreadFrame::RunCommand(int id) {
    if (!m_reply) return;
    if (id == kSpreadChart) {
        const int col = querytable::FindColumn(*m_reply, "ticker");
        // The clicked row outlives a new query, whose reply may be shorter, so it is checked
        // against the present reply.
        if (m_clickedRow < 1 || m_clickedRow > m_reply->GetStoredRowCount() || col < 0) return;
        const std::string t = querytable::TickerOf(m_reply->GetCellView(m_clickedRow - 1, col));
        if (!t.empty()) theApp.OpenChart(t, -1);
    } else if (id == kSpreadCopyToList) {
        std::vector<int> rows;
        // Copying goes by the grid's row selection, not by the right-clicked row.
        for (int r : m_grid->GetSelectedRows()) rows.push_back(r);
        std::vector<std::string> symbols = querytable::Tickers(*m_reply, rows);
        ReplaceActiveList(&symbols);
    } else if (id == kSpreadSetupSecurity) {
        SetupSecurity();
    }
}

void CSpreadFrame::SetupSecurity() {
    const int row = m_clickedRow - 1;
    if (!m_reply || row < 0 || row >= m_reply->GetStoredRowCount() || !g_securitySetupDialog) return;
    // A column the reply lacks comes back negative: `cell` then reads it as empty and `put` skips
    // it, so any of the three may be missing.
    const int cikCol = querytable::FindColumn(*m_reply, "cik");
    const int tickerCol = querytable::FindColumn(*m_reply, "ticker");
    const int nameCol = querytable::FindColumn(*m_reply, "company_name");
    auto cell = [&](int col) { return col < 0 ? std::string() : m_reply->GetCell(row, col); };
    // A text containing "unknown" counts as empty. The search is case-sensitive, so "Unknown"
    // would pass as a real value.
    auto known = [](std::string text) { return text.find("unknown") == std::string::npos ? text : std::string(); };
    const std::string rowCik = known(cell(cikCol)), rowName = cell(nameCol);
    std::string cik = rowCik, ticker = known(cell(tickerCol)), name = rowName;
    // The server is asked only when the row has a ticker but no CIK. If that finds nothing, the
    // dialog still opens with the CIK empty.
    if (cik.empty() && !ticker.empty()) {
        std::string call = BuildCall("view_variant_fundamentals", CallBuilder("fn_get_cik").Str(ticker));
        std::unique_ptr<CResultSet> f(theApp.m_server.QueryMultiline(call, kServerEdgar, nullptr));
        if (f && f->GetStoredRowCount() > 0) cik = f->GetField(0, "CIK");
    }
    if (!g_securitySetupDialog(&ticker, &name, &cik)) return;
    // The row shows what was set up (the grid's table reads the reply).
    auto put = [&](int col, const std::string& text) {
        // Ends in SpreadTable::SetValue, which keeps the text beside the reply; the reply itself
        // does not change. Disabled editing stops only the user, not this call.
        if (col >= 0) m_grid->SetCellValue(row, col, FromCp(text));
    };
    // Tests the row's own CIK, not the looked-up one, so a CIK found by the lookup is shown too,
    // while one the row already had stays.
    if (rowCik.empty() && !cik.empty()) put(cikCol, cik);
    if (!name.empty() && name != rowName) put(nameCol, name);
    if (!ticker.empty() && ticker.find("unknown") == std::string::npos) {
        // The cast to unsigned char matters: std::toupper is undefined for negative values, which
        // a plain char above 127 can be.
        for (char& c : ticker) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
        put(tickerCol, ticker);
        theApp.OpenChart(ticker, -1);
    }
    m_grid->ForceRefresh();
}

// Null comes back only without a client. After a failed query the frame is still returned, with an
// empty grid and a null Reply().
CSpreadFrame* OpenQueryTable(pv::ui::MdiClient* client, const std::string& title, const std::string& call, int kind) {
    if (!client) return nullptr;
    auto* frame = new CSpreadFrame(client, title.empty() ? std::string("Table") : title);
    frame->Activate();
    frame->RunQuery(call, kind);
    return frame;
}

namespace {

// Splits YYYYMMDD by division: 20240315 gives day 15, month 3 - 1 = 2 (wxDateTime counts months
// from 0) and year 2024. Zero or less means unknown and becomes today.
wxDateTime DateOf(long ymd) {
    if (ymd <= 0) return wxDateTime::Today();
    return wxDateTime(static_cast<wxDateTime::wxDateTime_t>(ymd % 100),
                      static_cast<wxDateTime::Month>(ymd / 100 % 100 - 1), static_cast<int>(ymd / 10000));
}

// The inverse of DateOf, adding back the 1 that wxDateTime's months lack.
long YmdOf(const wxDateTime& d) { return d.GetYear() * 10000L + (d.GetMonth() + 1) * 100L + d.GetDay(); }

} // namespace

CSpreadFrame* RunCustomReport(wxWindow* parent, pv::ui::MdiClient* client, int reportId,
                              const std::string& description, const std::string& params,
                              const CUSTOM_REPORT_CONTEXT& context) {
    const CUSTOM_REPORT_ARGS asked = ParseCustomReportParams(reportId, params);
    struct {
        long securityId = 0;
        std::string symbol;
        std::optional<long> listId, instanceId;
        long startDate = 0, endDate = 0;
    } args;
    std::string symbol;
    if (asked.needsSecurity) {
        symbol = context.chartSymbol;
        args.securityId = context.chartSecurityId > 0 ? context.chartSecurityId : 0;
        args.symbol = symbol;
    }
    // An id the context lacks stays unset rather than 0, so the dialog shows an empty field.
    if (asked.needsList && context.listId > 0) args.listId = context.listId;
    if (asked.needsInstance && context.instanceId > 0) args.instanceId = context.instanceId;
    // Only a report with dates opens the dialog; any other goes to the server with the context's
    // values as they are.
    if (asked.needsTradeDate || asked.needsEndDate) {
        res::LoadResources();
        wxDialog dlg;
        if (!pv::ui::LoadDialogTemplate(&dlg, parent, "3721")) return nullptr;
        auto* caption = dynamic_cast<wxStaticText*>(dlg.FindWindow(2138));
        auto* sym = dynamic_cast<wxTextCtrl*>(dlg.FindWindow(1001));
        auto* first = dynamic_cast<wxDatePickerCtrl*>(dlg.FindWindow(1310));
        auto* second = dynamic_cast<wxDatePickerCtrl*>(dlg.FindWindow(1693));
        auto* list = dynamic_cast<wxTextCtrl*>(dlg.FindWindow(2134));
        auto* inst = dynamic_cast<wxTextCtrl*>(dlg.FindWindow(1797));
        auto* label = dynamic_cast<wxStaticText*>(dlg.FindWindow(2130));
        // A failed cast gives null as well, so a control of the wrong type ends the report just as
        // a missing one does.
        if (!caption || !sym || !first || !second || !list || !inst || !label) return nullptr;
        caption->SetLabel(FromCp(description));
        sym->SetValue(FromCp(symbol));
        sym->Enable(asked.needsSecurity);
        list->SetValue(args.listId ? wxString::Format("%ld", *args.listId) : wxString());
        list->Enable(asked.needsList);
        inst->SetValue(args.instanceId ? wxString::Format("%ld", *args.instanceId) : wxString());
        inst->Enable(asked.needsInstance);
        first->Enable(asked.needsTradeDate || asked.needsEndDate);
        // A date range is preset from 1 January of the newest trade date's year up to that date:
        // 20240315 gives 1 January to 15 March 2024. With a trade date alone the second picker is
        // off and endDate stays 0.
        if (asked.needsEndDate) {
            label->SetLabel("Start Date");
            const wxDateTime newest = DateOf(context.newestTradeDate);
            second->SetValue(newest);
            first->SetValue(wxDateTime(1, wxDateTime::Jan, newest.GetYear()));
        } else {
            second->Disable();
            first->SetValue(DateOf(context.newestTradeDate));
        }
        // A bad id shows the same dialog again with the user's entries kept; leaving it other than
        // by OK drops the report.
        while (true) {
            dlg.CentreOnParent();
            if (dlg.ShowModal() != wxID_OK) return nullptr;
            // Typed ids go into the call only as whole numbers.
            std::optional<long> listId, instanceId;
            // A field the report does not ask for is not parsed, so its content cannot block OK.
            const bool listOk = !asked.needsList || querytable::ParseId(ToCp(list->GetValue()), &listId);
            const bool instOk = !asked.needsInstance || querytable::ParseId(ToCp(inst->GetValue()), &instanceId);
            if (!listOk || !instOk) {
                pv::MessageBox(!listOk ? "The List ID must be a whole number." : "The Inst. ID must be a whole number.",
                               pv::MB_OK | pv::MB_ICONEXCLAMATION);
                continue;
            }
            if (asked.needsList) args.listId = listId;
            if (asked.needsInstance) args.instanceId = instanceId;
            break;
        }
        if (asked.needsTradeDate || asked.needsEndDate) args.startDate = YmdOf(first->GetValue());
        if (asked.needsEndDate) args.endDate = YmdOf(second->GetValue());
        if (asked.needsSecurity) {
            const std::string typed = ToCp(sym->GetValue());
            // The chart's id holds only for the chart's symbol. Once another symbol is typed the
            // id must go, or the call would pair the new symbol with the old security. A
            // difference in case alone keeps the id.
            if (args.securityId <= 0 || !EqualsNoCaseR(typed, symbol)) {
                args.securityId = 0;
                args.symbol = typed;
                symbol = typed;
            }
        }
    }
    std::string title = description;
    // Without a description the title stays empty, symbol or not, and OpenQueryTable names the
    // window "Table".
    if (!title.empty() && asked.needsSecurity && !symbol.empty()) title += " - " + symbol;
    // Ids still unset and dates not asked for go into the call builder as 0.
    const std::string call = CustomReportCall(reportId, args.securityId, args.symbol, asked.needsSecurity,
                                              args.listId.value_or(0), args.instanceId.value_or(0), args.startDate,
                                              args.endDate);
    return OpenQueryTable(client, title, call, 0);
}

} // namespace reportwnd
