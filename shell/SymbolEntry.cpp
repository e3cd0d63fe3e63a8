/*
 * Turns typing, timer ticks and list picks into directory lookups and one final symbol. An edit
 * change arms m_lookupPending, ticks age m_quietTime, and LookupSymbol then fills the view's list
 * and m_lookupResult with the same rows in the same order, so SelectResult can use a list index as
 * a row number. The accepting paths store their result in the public members before EndDialog,
 * because the caller reads them afterwards. Server and settings are reached through
 * SymbolEntryServices, whose functions are tested before use and may be left empty.
 */
#include "shell/SymbolEntry.h"

#include "shell/KestroApp.h"
#include "shell/KestroConfig.h"
#include "lists/ISList.h"
#include "platform/base/EventLoop.h"
#include "platform/base/Prompt.h"
#include "server/CallBuilder.h"

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace {

// Works byte for byte, so the length is unchanged and offsets found in the lowered text fit the
// original. The unsigned char cast is needed because tolower is undefined for negative values.
std::string Lower(std::string_view text) {
    std::string out(text);
    for (char& c : out)
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return out;
}

} // namespace

std::vector<std::string> SplitSymbolList(std::string_view text) {
    std::vector<std::string> out;
    std::string token;
    for (char c : text) {
        if (c == ',' || c == ' ') {
            // In "IBM, MSFT" the blank after the comma meets an empty token, which is dropped
            // here.
            if (!token.empty())
                out.push_back(token);
            token.clear();
        } else {
            token += c;
        }
    }
    if (!token.empty())
        out.push_back(token);
    return out;
}

std::vector<MATCH_SEGMENT> MatchSegments(std::string_view text, std::string_view searchLower) {
    std::vector<MATCH_SEGMENT> out;
    if (text.empty())
        return out;
    // Without this case the loop below would never end: an empty search text matches at every
    // position and moves `at` by 0.
    if (searchLower.empty()) {
        out.push_back({0, text.size(), false});
        return out;
    }
    const std::string lower = Lower(text);
    std::size_t at = 0;
    // Matches do not overlap, as the search resumes behind each one. "Apple Apps" with "app" gives
    // bold 0-2, plain 3-5, bold 6-8 and plain 9.
    for (;;) {
        const std::size_t found = lower.find(searchLower, at);
        if (found == std::string::npos)
            break;
        if (found > at)
            out.push_back({at, found - at, false});
        out.push_back({found, searchLower.size(), true});
        at = found + searchLower.size();
    }
    if (at < text.size())
        out.push_back({at, text.size() - at, false});
    return out;
}

// Type and exchange are laid out from the right edge, and the name gets what is left after the
// ticker, so w.name is not used. With rowRight 400, ticker 50, exchange 50, type 60 and charWidth
// 8, the name spans 50-282, the exchange 282-340 and the type 340-400.
SEARCH_ROW_BOXES SearchRowBoxes(int rowRight, const SEARCH_COLUMNS& w) {
    SEARCH_ROW_BOXES b;
    b.tickerLeft = 0;
    b.tickerRight = w.ticker;
    b.nameLeft = w.ticker;
    b.nameRight = rowRight - w.charWidth - w.type - w.exchange;
    b.exchangeLeft = rowRight - w.type - w.charWidth - w.exchange;
    b.exchangeRight = rowRight - w.type;
    b.typeLeft = rowRight - w.type;
    b.typeRight = rowRight;
    return b;
}

std::string SearchItemText(const CResultSet& rs, int row) {
    std::string item;
    const char* names[] = {"Ticker", "Company Name", "Exchange", "Security Type"};
    for (int i = 0; i < 4; ++i) {
        if (i)
            item += '\t';
        item += rs.GetFieldView(row, names[i]);
    }
    return item;
}

std::vector<std::string> SplitSearchItem(std::string_view item) {
    std::vector<std::string> fields;
    std::size_t at = 0;
    // Stops after three tabs, so the last field takes the whole rest, further tabs included. An
    // empty item still gives one empty field.
    while (fields.size() < 3) {
        const std::size_t tab = item.find('\t', at);
        if (tab == std::string_view::npos)
            break;
        fields.emplace_back(item.substr(at, tab - at));
        at = tab + 1;
    }
    fields.emplace_back(item.substr(at));
    return fields;
}

int PopupHeightFor(int rows, int rowHeight, int maxHeight, int currentHeight) {
    if (rows <= 0)
        return -1;
    // Computed in long long so that a large row count cannot overflow int. Five rows of 16 pixels
    // want 82; twenty want 322 and, with a maximum of 200, get 200.
    const long long wanted = static_cast<long long>(rows) * rowHeight + 2;
    if (wanted < maxHeight)
        return wanted == currentHeight ? -1 : static_cast<int>(wanted);
    return currentHeight >= maxHeight ? -1 : maxHeight;
}

// ---------------------------------------------------------------------------

std::unique_ptr<CResultSet> FetchRecentSecurities(const std::function<CResultSet*(std::string&)>& query,
                                                  CISList& list) {
    if (!query)
        return nullptr;
    // The instance must exist before the calls are built, since its id is their argument; an id
    // below 1 ends the fetch.
    list.EnsureInstance();
    if (list.m_instanceId < 1)
        return nullptr;
    std::string call = CallBuilder("work_list_mru").Int(list.m_instanceId).Text();
    std::unique_ptr<CResultSet> table(query(call));
    if (!table)
        return nullptr;
    list.UpdateFromInstanceTable(table.get());
    if (list.m_count <= 0)
        return nullptr;
    std::string view = CallBuilder("work_list_view").Int(list.m_instanceId).Int(0).Int(100).Text();
    return std::unique_ptr<CResultSet>(query(view));
}

SymbolEntryServices DefaultSymbolEntryServices() {
    SymbolEntryServices s;
    s.isConnected = [] { return theApp.m_server.IsConnected() != 0; };
    s.query = [](std::string& call) -> CResultSet* {
        CResultSet* rs = theApp.m_server.Query(call, 0);
        // A reply without rows parses to no set: it is an empty result, not a failure.
        if (!rs && theApp.m_server.IsConnected() && !theApp.m_server.m_disabled &&
            !theApp.m_server.m_lastQueryFailed)
            rs = new CResultSet(0, 0);
        return rs;
    };
    s.execute = [](const std::string& call) { theApp.m_server.Execute(call, 0); };
    s.addMruSymbol = [](const std::string& symbol) { g_config.AddMruSymbol(symbol); };
    // Captures its own copy of the query function, because the local `s` is gone by the time this
    // runs.
    s.fetchRecent = [query = s.query]() -> std::unique_ptr<CResultSet> {
        // A temporary work list: its instance goes back when it is destroyed.
        CISList recent;
        return FetchRecentSecurities(query, recent);
    };
    return s;
}

// ---------------------------------------------------------------------------

const std::vector<std::string>& CSymbolEntry::RsChoices() {
    static const std::vector<std::string> choices = {"I:SPX", "I:COMP", "I:DJI", "MID.X", "I:RUT"};
    return choices;
}

// The view is kept as a plain pointer and not owned, so it must outlive this object.
CSymbolEntry::CSymbolEntry(ISymbolEntryView* view, SymbolEntryServices services, pv::EventLoop* loop)
    : pv::MessageTarget(loop), m_view(view), m_services(std::move(services)) {}

CSymbolEntry::~CSymbolEntry() { DestroyTarget(); }

pv::LRESULT CSymbolEntry::WndProc(pv::UINT message, pv::WPARAM wParam, pv::LPARAM) {
    if (message == pv::WM_TIMER && wParam == kTimerId)
        OnTimer();
    return 0;
}

std::string CSymbolEntry::OnInitDialog(const std::string& rsSymbol) {
    m_rsSymbol = rsSymbol;
    std::string first;
    // The edit takes capitals only, the seed too.
    if (m_initialChar > 32 && m_initialChar <= 126)
        first.assign(1, static_cast<char>(std::toupper(m_initialChar)));
    // When no timer could be set the flag stays false, and StopTimer then has nothing to kill.
    m_timerRunning = pv::SetTimer(GetSafeHwnd(), kTimerId, kTimerPeriodMs) != 0;
    return first;
}

// May be called repeatedly: the flag lets only the first call after a start reach KillTimer.
void CSymbolEntry::StopTimer() {
    if (m_timerRunning)
        pv::KillTimer(GetSafeHwnd(), kTimerId);
    m_timerRunning = false;
}

// Drops any symbol taken earlier and restarts the quiet time. The timer itself keeps running;
// m_lookupPending decides whether its ticks count.
void CSymbolEntry::OnEditChange(const std::string& text) {
    m_symbolText.clear();
    m_quietTime = 0;
    if (text.empty()) {
        m_lookupPending = false;
        if (m_view->IsPopupVisible())
            m_view->ShowPopup(false);
    } else {
        m_lookupPending = true;
    }
}

void CSymbolEntry::OnTimer() {
    if (!m_lookupPending)
        return;
    // With 100 ms ticks and a 500 ms limit, the fifth tick after the last change gets past this
    // check.
    m_quietTime += kTimerPeriodMs;
    if (m_quietTime < kLookupQuietMs)
        return;
    // Held back while the focus is elsewhere: tried again a quiet time later.
    if (m_view->EditHasFocus() && !m_cancelled) {
        // Cleared before the lookup, so that a change arriving while it runs can arm the next one
        // without being wiped.
        m_lookupPending = false;
        LookupSymbol(m_view->EditText());
    }
    m_quietTime = 0;
}

void CSymbolEntry::LookupSymbol(const std::string& text) {
    // A list of symbols is never looked up. Any other text is sent as it
    // stands (a company name with blanks too), quoted by the call builder;
    // only a symbol that is finally loaded is checked.
    if (text.empty() || text.find(',') != std::string::npos)
        return;
    const std::string call = CallBuilder("symbol_directory_lookup").Str(text).Null().Text();
    // Tested before the list is reset, so without a connection the shown rows and their result set
    // stay as they are.
    if (!m_services.isConnected || !m_services.isConnected() || !m_services.query)
        return;
    m_lastLookup = text;
    m_view->ResetList(Lower(text));
    // The old set goes together with the old rows; if the query fails, no row can be chosen from
    // an emptied list.
    m_lookupResult.reset();
    std::string sent = call;
    std::unique_ptr<CResultSet> rs(m_services.query(sent));
    if (!rs)
        return;
    // Columns are measured and handed to the view before the first item is added.
    MeasureColumns(*rs);
    const int rows = rs->GetStoredRowCount();
    for (int row = 0; row < rows; ++row)
        m_view->AddItem(SearchItemText(*rs, row));
    // No rows gives -1, so the pop-up keeps its height, yet it is still shown below, with an empty
    // list.
    const int height = PopupHeightFor(rows, m_view->RowHeight(), m_popupMaxHeight, m_view->PopupHeight());
    if (height >= 0)
        m_view->SetPopupHeight(height);
    if (!m_view->IsPopupVisible() && !m_cancelled)
        m_view->ShowPopup(true);
    m_lookupResult = std::move(rs);
}

// Collects the widths in a local first, so that a failed measurement leaves m_columns untouched. A
// column the set lacks counts as width 0 and ends up one average character wide, the padding each
// column gets.
void CSymbolEntry::MeasureColumns(const CResultSet& rs) {
    SEARCH_COLUMNS widest;
    const struct {
        const char* name;
        bool bold;
        int SEARCH_COLUMNS::*width;
    } columns[] = {{"Ticker", true, &SEARCH_COLUMNS::ticker},
                   {"Company Name", true, &SEARCH_COLUMNS::name},
                   {"Exchange", false, &SEARCH_COLUMNS::exchange},
                   {"Security Type", false, &SEARCH_COLUMNS::type}};
    for (const auto& c : columns) {
        const int col = rs.FindColumn(c.name);
        for (int row = 0; col >= 0 && row < rs.GetStoredRowCount(); ++row) {
            const int w = m_view->MeasureText(std::string(rs.GetCellView(row, col)), c.bold);
            if (w < 0)
                return; // no device: the widths stay as they were
            widest.*c.width = std::max(widest.*c.width, w);
        }
    }
    const int charWidth = m_view->AverageCharWidth();
    if (charWidth < 0)
        return;
    m_columns.charWidth = charWidth;
    m_columns.ticker = widest.ticker + charWidth;
    m_columns.name = widest.name + charWidth;
    m_columns.exchange = widest.exchange + charWidth;
    m_columns.type = widest.type + charWidth;
    m_view->SetColumns(m_columns);
}

// Directory rows carry the id in "ID", unlike the recent rows, which use "Security ID".
void CSymbolEntry::TakeRow(const CResultSet& rs, int row) {
    m_symbolText = rs.GetField(row, "Ticker");
    int id = 0;
    if (rs.GetIntField(row, "ID", &id))
        m_securityId = id;
}

bool CSymbolEntry::SelectResult(int row) {
    if (!m_lookupResult || row < 0 || row >= m_lookupResult->GetStoredRowCount())
        return false;
    if (m_lookupResult->GetFieldView(row, "Ticker").empty())
        return false;
    TakeRow(*m_lookupResult, row);
    StopTimer();
    // A row chosen after Cancel was pressed must not turn the cancel into an OK.
    m_view->EndDialog(m_cancelled ? pv::IDCANCEL : pv::IDOK);
    return true;
}

// The relative-strength text is checked first and may be empty. A single visible pop-up row then
// wins over the typed text, and that path records nothing as recently used.
bool CSymbolEntry::OnOK(const std::string& editText, const std::string& rsText) {
    if (!rsText.empty() && !IsValidSymbol(rsText)) {
        RefuseSymbol(rsText);
        return false;
    }
    if (m_lookupResult && m_lookupResult->GetStoredRowCount() == 1 && m_view->IsPopupVisible()) {
        StopTimer();
        m_rsSymbol = rsText;
        TakeRow(*m_lookupResult, 0);
        m_view->EndDialog(pv::IDOK);
        return true;
    }
    // Every typed symbol is checked before anything is sent for it.
    const std::vector<std::string> symbols = SplitSymbolList(editText);
    // All symbols are checked in a pass of their own, so one refused symbol keeps the valid ones
    // before it from being recorded. Empty text passes and ends the dialog with an empty symbol.
    for (const std::string& s : symbols) {
        if (!IsValidSymbol(s)) {
            RefuseSymbol(s);
            return false;
        }
    }
    StopTimer();
    // Keeps the text as typed, separators included; the split pieces serve only for checking and
    // recording.
    m_symbolText = editText;
    m_rsSymbol = rsText;
    for (const std::string& s : symbols) {
        if (m_services.execute)
            m_services.execute(CallBuilder("mru_add")
                                   .Str("SECURITY")
                                   .Call(CallBuilder("fn_security_id").Str(s).Null())
                                   .Text());
        if (m_services.addMruSymbol)
            m_services.addMruSymbol(s);
    }
    m_view->EndDialog(pv::IDOK);
    return true;
}

void CSymbolEntry::RefuseSymbol(const std::string& text) {
    char message[128];
    // The 40-character cut keeps the message to 64 characters at most, well within the buffer.
    std::snprintf(message, sizeof message, kTextInvalidSymbol, text.substr(0, 40).c_str());
    m_view->ShowMessage(message);
}

void CSymbolEntry::OnCancel() {
    // Set before the dialog ends, so that a late tick starts no lookup and a running one does not
    // show the pop-up.
    m_cancelled = true;
    m_view->EndDialog(pv::IDCANCEL);
}

void CSymbolEntry::OnEditDown() {
    if (m_view->IsPopupVisible())
        m_view->FocusList();
}

// Closes only the pop-up; the dialog stays open and a pending lookup stays armed.
void CSymbolEntry::OnEditEscape() {
    if (m_view->IsPopupVisible())
        m_view->ShowPopup(false);
}

void CSymbolEntry::OnEditKillFocus(bool toPopup) {
    // Focus moving into the pop-up must not hide it, or its rows could not be used.
    if (!toPopup && m_view->IsPopupVisible())
        m_view->ShowPopup(false);
}

std::vector<std::string> CSymbolEntry::OnRecentDropDown() {
    std::vector<std::string> tickers;
    // Only a fetched set blocks another fetch; after a null result the next drop-down tries again.
    if (m_recentResult || !m_services.fetchRecent)
        return tickers;
    m_recentResult = m_services.fetchRecent();
    if (!m_recentResult)
        return tickers;
    const int col = m_recentResult->FindColumn("Ticker");
    for (int row = 0; row < m_recentResult->GetStoredRowCount(); ++row)
        tickers.emplace_back(col >= 0 ? std::string(m_recentResult->GetCellView(row, col)) : std::string());
    return tickers;
}

void CSymbolEntry::OnRecentSelect(int index, const std::string& text) {
    if (text.empty())
        return;
    m_symbolText = text;
    // Reset first, so that text without a matching recent row carries no id from an earlier
    // choice.
    m_securityId = 0;
    StopTimer();
    if (m_recentResult && index >= 0 && index < m_recentResult->GetStoredRowCount()) {
        int id = 0;
        if (m_recentResult->GetIntField(index, "Security ID", &id))
            m_securityId = id;
    }
    m_view->EndDialog(pv::IDOK);
}
