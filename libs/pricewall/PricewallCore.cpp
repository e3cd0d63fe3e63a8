/*
 * Keeps a wall of quote cells in step with a quote hub and with what the user types, loads, saves
 * and copies. Cells that show the same symbol form one chain headed in m_symbolMap, and a chain
 * holds one hub subscription; m_quoteIndex leads from a hub record back to its symbol. A quote
 * message enters through WndProc, passes OnQuoteChange and reaches ApplyQuote, which updates the
 * chain, redraws through the view and tests the alarm. While a Bulk object lives, quotes and blink
 * passes are held back and delivered when the outermost one ends. Cells are addressed by a flat
 * index that counts down one column and then goes on to the next, so the active cell, the
 * selection and the editor depend on the current row count. Pointers to cells and quote records
 * are raw, so code that removes cells or lets go of the hub must first clear what refers to them.
 */
#include "libs/pricewall/PricewallCore.h"

#include "libs/pricewall/QuoteFields.h"
#include "libs/pricewall/SymbolListFile.h"
#include "platform/base/Symbols.h"
#include "platform/base/FileIO.h"
#include "platform/base/FileNames.h"
#include "platform/base/Paths.h"

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <strings.h>

namespace {

constexpr pv::UINT_PTR kBlinkTimer = 1;
// Milliseconds between blink passes. A cell started at 7 blinks for about 7 x 150 = 1050 ms, one
// started at 4 for about 600 ms.
constexpr unsigned kBlinkInterval = 150;

std::string Upper(std::string s) {
    for (char& c : s) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return s;
}

bool IEquals(const std::string& a, const std::string& b) {
    // The sizes are compared first, because strncasecmp limited to one length would also accept a
    // longer string that merely starts with the other.
    return a.size() == b.size() && strncasecmp(a.c_str(), b.c_str(), a.size()) == 0;
}

bool IsSeparator(char c) { return c == ' ' || c == ',' || c == '\t'; }

std::vector<std::string> Tokens(const std::string& text) {
    std::vector<std::string> out;
    std::string cur;
    for (char c : text) {
        if (IsSeparator(c)) {
            // The push moves cur away, which leaves its content unspecified; the clear below makes
            // it a known empty string again. Runs of separators give no empty tokens, so "ABC,,
            // 50" yields "ABC" and "50".
            if (!cur.empty()) out.push_back(std::move(cur));
            cur.clear();
        } else {
            cur += c;
        }
    }
    if (!cur.empty()) out.push_back(std::move(cur));
    return out;
}

bool StartsWithI(const std::string& s, const char* prefix) {
    const std::size_t n = std::strlen(prefix);
    return s.size() >= n && strncasecmp(s.c_str(), prefix, n) == 0;
}

// A bare number: a token beginning with a digit, "$" or "."; "$" dropped.
bool BareNumber(const std::string& t, std::string& number) {
    // Only the first character decides: "$25" gives "25" and ".5" stays ".5", while "-5" is
    // refused, so a negative number cannot come in this way. The rest of the token is left for
    // Number to read.
    if (t.empty()) return false;
    const unsigned char c = static_cast<unsigned char>(t[0]);
    if (!std::isdigit(c) && c != '$' && c != '.') return false;
    number = t[0] == '$' ? t.substr(1) : t;
    return true;
}

// atof reads as far as the text looks like a number and gives 0 when it does not start as one.
// Callers therefore treat 0 as "no value" and test for > 0.
float Number(const std::string& s) { return static_cast<float>(std::atof(s.c_str())); }
float Number(const char* s) { return s ? static_cast<float>(std::atof(s)) : 0.0f; }
bool Given(const char* s) { return s && *s; }

// The folder of a chosen path, with its separator.
std::string FolderOf(const std::string& path) { return std::string(pv::FolderPart(path)); }

} // namespace

// ---- The host over a window handle

pv::LRESULT MessageNotify::Notify(pv::NMHDR& record) {
    // Sent rather than posted, so the record may live on the caller's stack, and the host's answer
    // comes back as the return value.
    return pv::SendMessage(m_host, pv::WM_NOTIFY, record.idFrom, reinterpret_cast<pv::LPARAM>(&record));
}

// Packed the way WM_CHAR packs lParam: repeat count in the low word, key flags in the high word.
void MessageNotify::Char(unsigned ch, unsigned repeat, unsigned flags) {
    pv::SendMessage(m_host, 0x0102 /* WM_CHAR */, ch, static_cast<pv::LPARAM>(pv::MAKELPARAM(
                                                          static_cast<pv::WORD>(repeat), static_cast<pv::WORD>(flags))));
}

// The host gets a pointer into the caller's string, good for the length of this call; a receiver
// that wants the symbol later has to copy it.
void MessageNotify::OpenChart(const std::string& symbol) {
    pv::SendMessage(m_host, WM_OPENCHART, 0, reinterpret_cast<pv::LPARAM>(symbol.c_str()));
}

// ---- A bulk load that lets messages through: quote changes and blink
// passes wait for its end, the latest per symbol.

struct CPricewallCore::Bulk {
    explicit Bulk(CPricewallCore& core) : m(core) { ++m.m_nBulk; }
    ~Bulk() {
        // Loads can nest, as when LoadMonitor's work calls for further loads; a count still above
        // 0 means an outer one is open and will do the delivery.
        if (--m.m_nBulk > 0) return;
        std::vector<const RTQUOTE*> pending;
        // Swapped out before the loop so that nothing ApplyQuote sets off can change the vector
        // being walked. The count is already 0 here, so a quote arriving now is applied directly
        // instead of being queued.
        pending.swap(m.m_pendingQuotes);
        // ApplyQuote looks the record up again, so one whose symbol was removed during the load is
        // skipped without being read.
        for (const RTQUOTE* q : pending) m.ApplyQuote(q);
        // However many timer ticks fell into the load, they are made up by a single pass.
        if (m.m_bBlinkPending) {
            m.m_bBlinkPending = false;
            m.OnBlinkTimer();
        }
    }
    CPricewallCore& m;
};

CPricewallCore::CPricewallCore(pv::EventLoop* loop) : pv::MessageTarget(loop) {}

// Torn down here and not left to the base destructor, because by then the maps and cells of this
// class would already be gone.
CPricewallCore::~CPricewallCore() { DestroyTarget(); }

void CPricewallCore::StartTimer() { pv::SetTimer(GetSafeHwnd(), kBlinkTimer, kBlinkInterval); }

void CPricewallCore::OnDestroy() {
    // Goes first, while the window handle by which the hub knows this monitor can still be sent.
    EndSubscriptions();
    pv::KillTimer(GetSafeHwnd(), kBlinkTimer);
    m_symbolMap.clear();
    m_quoteIndex.clear();
    ClearAlarms();
    // The chains have lost their heads and the alarm and quote records are let go, so the cells
    // must not keep pointers to them.
    m_cellMatrix.ForEachCell([](CQuoteCell* c) {
        c->m_pAlarm = nullptr;
        c->m_pQuote = nullptr;
        c->m_pNext = nullptr;
    });
}

// Quote messages carry the hub's record as a pointer in lParam. It is passed on unread, since
// OnQuoteChange must first find out whether the monitor still holds it.
pv::LRESULT CPricewallCore::WndProc(pv::UINT message, pv::WPARAM wParam, pv::LPARAM lParam) {
    switch (message) {
    case WM_QUOTE_CHANGE: OnQuoteChange(wParam, reinterpret_cast<const RTQUOTE*>(lParam)); return 0;
    case WM_QUOTE_BASKET_END:
        // A basket end during a bulk load is dropped, not kept for later as quotes and blink
        // passes are.
        if (m_nBulk == 0) OnQBasketEnd();
        return 0;
    case pv::WM_TIMER:
        if (wParam == kBlinkTimer) OnBlinkTimer();
        return 0;
    default: return 0;
    }
}

// ---- Subscriptions

RTQUOTE* CPricewallCore::Subscribe(const std::string& symbol) {
    // Gives null without a hub, for a symbol that does not fit the request, or when the hub
    // answers with anything but 0. The request sits on the stack and the hub fills in r.quote
    // before the send returns.
    if (!m_hQuoteFactory || !QuoteSymbolFits(symbol)) return nullptr;
    QUOTE_REQUEST r{};
    r.SetSymbol(symbol);
    if (pv::SendMessage(m_hQuoteFactory, WM_QF_SUBSCRIBE, reinterpret_cast<pv::WPARAM>(GetSafeHwnd()),
                        reinterpret_cast<pv::LPARAM>(&r)) != 0)
        return nullptr;
    // This entry is what makes later messages for the record acceptable; without it OnQuoteChange
    // would drop every one of them.
    if (r.quote) m_quoteIndex[r.quote] = symbol;
    return r.quote;
}

// Tells the hub only. The callers clear m_quoteIndex themselves, and the cells' quote pointers
// where the cells live on.
void CPricewallCore::EndSubscriptions() {
    // Sent, not posted: a posted request would reach the hub after the
    // symbols that follow (a list file's, a Paste) subscribed and end theirs
    // too, leaving their cells on records the hub no longer keeps for them.
    if (m_hQuoteFactory)
        pv::SendMessage(m_hQuoteFactory, WM_QF_UNSUBSCRIBE_ALL, reinterpret_cast<pv::WPARAM>(GetSafeHwnd()),
                        0);
}

// Meant for a symbol whose last cell is gone, that is after UnlinkCell returned true; other cells
// of the symbol would otherwise stop getting quotes.
void CPricewallCore::Unsubscribe(const std::string& symbol) {
    if (!m_hQuoteFactory || !QuoteSymbolFits(symbol)) return;
    QUOTE_REQUEST r{};
    r.SetSymbol(symbol);
    pv::SendMessage(m_hQuoteFactory, WM_QF_UNSUBSCRIBE, reinterpret_cast<pv::WPARAM>(GetSafeHwnd()),
                    reinterpret_cast<pv::LPARAM>(&r));
}

// Adds the cell to the chain of its symbol, or starts a chain and subscribes. With "ABC" already
// shown once, a second "ABC" cell goes to the tail and shares the first one's record, so the hub
// is not asked again. m_strSymbol must hold its final text before the call, as it is the key.
void CPricewallCore::LinkCell(CQuoteCell* cell) {
    cell->m_pNext = nullptr;
    auto it = m_symbolMap.find(cell->m_strSymbol);
    if (it != m_symbolMap.end()) {
        CQuoteCell* last = it->second;
        while (last->m_pNext) last = last->m_pNext;
        last->m_pNext = cell;
        cell->m_pQuote = last->m_pQuote;
        return;
    }
    m_symbolMap[cell->m_strSymbol] = cell;
    // When this fails the cell stays linked with a null record. Cells added to the chain later
    // copy that null; ReactivateQuotes is what asks the hub again.
    cell->m_pQuote = Subscribe(cell->m_strSymbol);
}

// Returns true only when the symbol's last cell was taken out, which tells the caller to
// unsubscribe. It searches by the cell's present text, so it has to run before m_strSymbol is
// changed.
bool CPricewallCore::UnlinkCell(CQuoteCell* cell) {
    auto it = m_symbolMap.find(cell->m_strSymbol);
    if (it == m_symbolMap.end()) return false;
    if (it->second == cell) {
        if (cell->m_pNext) {
            // The head leaves while others remain: the next cell takes over the map entry and the
            // subscription goes on.
            it->second = cell->m_pNext;
            cell->m_pNext = nullptr;
            return false;
        }
        // The record's way back to the symbol goes together with the chain, so a quote message
        // still under way for it is ignored instead of read.
        for (auto q = m_quoteIndex.begin(); q != m_quoteIndex.end();)
            q = q->second == cell->m_strSymbol ? m_quoteIndex.erase(q) : std::next(q);
        m_symbolMap.erase(it);
        return true;
    }
    // The chain is linked one way, so the predecessor has to be searched for. A cell that is not
    // in the chain changes nothing here.
    for (CQuoteCell* c = it->second; c; c = c->m_pNext)
        if (c->m_pNext == cell) {
            c->m_pNext = cell->m_pNext;
            break;
        }
    cell->m_pNext = nullptr;
    return false;
}

void CPricewallCore::SetQuoteFactory(pv::HWND hub) {
    // The hub already in use is not subscribed to a second time. With no cells the new handle is
    // just stored, and later cells subscribe through LinkCell.
    if (hub == m_hQuoteFactory) return;
    m_hQuoteFactory = hub;
    bool any = false;
    m_cellMatrix.ForEachCell([&](CQuoteCell*) { any = true; });
    if (!any) return;
    ReactivateQuotes();
    m_cellMatrix.SortAll();
    m_view->RecalcLayout();
    m_view->InvalidateAll();
    m_view->UpdateNow();
}

void CPricewallCore::ReleaseQuoteFactory() {
    // Must come before the handle is cleared, because without a handle EndSubscriptions sends
    // nothing.
    EndSubscriptions();
    m_hQuoteFactory = nullptr;
    m_quoteIndex.clear();
    // Held-back quotes are pointers to the hub's records and may not outlive the connection. The
    // symbol chains stay as they are; SetQuoteFactory has them rebuilt for the next hub.
    m_pendingQuotes.clear();
    m_cellMatrix.ForEachCell([](CQuoteCell* c) { c->m_pQuote = nullptr; });
    m_view->InvalidateAll();
}

// Rebuilds the symbol chains and subscribes again for the cells now in the matrix. It runs as a
// bulk load, so quotes coming in while chains are half built wait until it returns.
void CPricewallCore::ReactivateQuotes() {
    Bulk bulk(*this);
    m_symbolMap.clear();
    m_quoteIndex.clear();
    // Gathered first, which gives the progress box its total and keeps the subscribing out of the
    // matrix walk.
    std::vector<CQuoteCell*> cells;
    m_cellMatrix.ForEachCell([&](CQuoteCell* c) { cells.push_back(c); });
    // Room for at least 541 symbols: 100 cells reserve 541, 900 cells reserve 900. Reserving
    // before the loop spares the map from growing step by step.
    m_symbolMap.reserve(cells.size() < 542 ? 541 : cells.size());
    if (m_progress) m_progress->Begin("Loading Quote Monitor", 0, static_cast<int>(cells.size()));
    int step = 0;
    for (CQuoteCell* c : cells) {
        // Old links must go before LinkCell, which follows m_pNext to find the tail; a link left
        // from the former chains would lead it into cells not yet handled.
        c->m_pNext = nullptr;
        c->m_pQuote = nullptr;
        if (!c->IsLabel() && !c->m_strSymbol.empty()) {
            LinkCell(c);
            if (c->m_pQuote) {
                const RTQUOTE q = *c->m_pQuote;
                c->SetDerived(q, false);
            }
        }
        if (m_progress) m_progress->SetPos(++step);
    }
    if (m_progress) m_progress->End();
}

// The text is looked up as given, while AddSymbol and ModifySymbol store symbols in upper case.
// Null can mean an unknown symbol as well as a known one without a record.
RTQUOTE* CPricewallCore::GetQuoteRef(const char* symbol) const {
    if (!symbol) return nullptr;
    auto it = m_symbolMap.find(symbol);
    return it == m_symbolMap.end() ? nullptr : it->second->m_pQuote;
}

int CPricewallCore::DoFullSort(int col) {
    // The column counts only with separate lists; otherwise the whole wall is list 0, whatever
    // column was asked for.
    m_cellMatrix.SortList(m_cellMatrix.m_bSeparate ? col : 0);
    m_view->InvalidateAll();
    m_view->UpdateNow();
    return 1;
}

void CPricewallCore::OnSortBy(unsigned id) {
    if (id < ID_SORTBY_FIRST || id > ID_SORTBY_FIRST + kSortPctAvgVol) return;
    // The selection is a range of flat positions. After the sort the same positions hold other
    // cells, so it is dropped instead of silently covering different symbols.
    m_bSelection = false;
    m_nSelAnchor = m_nSelFirst = m_nSelLast = 0;
    m_cellMatrix.SetSortMode(static_cast<int>(id - ID_SORTBY_FIRST), m_nCurCol);
    m_view->RecalcLayout();
    m_view->InvalidateAll();
    m_bModified = true;
}

void CPricewallCore::OnQuoteChange(pv::WPARAM, const RTQUOTE* quote) {
    if (!quote) return;
    // A record the monitor no longer holds may be freed: not read.
    if (!m_quoteIndex.count(quote)) return;
    if (m_nBulk > 0) {
        // Each record is queued once. Since the pointer is kept and not the values, the delivery
        // reads what the record holds by then, which is the latest quote.
        if (std::find(m_pendingQuotes.begin(), m_pendingQuotes.end(), quote) == m_pendingQuotes.end())
            m_pendingQuotes.push_back(quote);
        return;
    }
    ApplyQuote(quote);
}

// Brings the cells of one symbol up to date. Both lookups can fail when the symbol was removed
// while its quote waited for the end of a bulk load; then nothing is done.
void CPricewallCore::ApplyQuote(const RTQUOTE* quote) {
    auto idx = m_quoteIndex.find(quote);
    if (idx == m_quoteIndex.end()) return;
    auto it = m_symbolMap.find(idx->second);
    if (it == m_symbolMap.end()) return;
    RTQUOTE copy{};
    CAlarmInfo* alarm = nullptr;
    for (CQuoteCell* c = it->second; c; c = c->m_pNext) {
        if (!c->m_pQuote) continue;
        copy = *c->m_pQuote;
        // Has to be compared before SetDerived takes in the new quote, since afterwards the cell's
        // former price is no longer there to compare with.
        const bool moved = copy.last != c->m_fLast;
        c->SetDerived(copy, true);
        if (!alarm && c->m_pAlarm) alarm = c->m_pAlarm;
        // During a selection a changed cell is redrawn where it stands, because re-sorting would
        // move cells in and out of the selected range. The sort in ClearSelection makes up for it.
        if (m_bSelection) {
            m_view->InvalidateCell(c);
        } else {
            int first = 0, last = 0;
            // Replace moves the cell to its new place in the sort order and reports the range of
            // places touched; the cells between the old and the new place have shifted and need
            // drawing too.
            if (CQuoteCellList* l = m_cellMatrix.Replace(c, first, last)) {
                for (int i = first; i <= last; ++i) m_view->InvalidateCell(l->m_sorted[static_cast<std::size_t>(i)]);
            } else {
                m_view->InvalidateCell(c);
            }
        }
        m_view->UpdateNow();
        // A count of 0, as set by trade mode 3, means no blinking. Otherwise OnBlinkTimer counts
        // the cell down from here, and a new price starts it over.
        if (moved) c->m_nBlink = m_nBlinkCount;
    }
    // Tested once per quote after the loop and not once per cell, so a symbol shown three times
    // still raises one notification. An alarm is found only on a cell that had a record, so copy
    // is filled whenever this runs.
    if (alarm) TestAlarms(alarm, copy);
}

void CPricewallCore::OnBlinkTimer() {
    // m_bInTimer keeps a pass from starting inside another, for instance when the drawing below
    // lets a timer message through; cells would then lose two counts in one tick.
    if (m_bInTimer || m_bTimerPaused) return;
    if (m_nBulk > 0) {
        m_bBlinkPending = true;
        return;
    }
    m_bInTimer = true;
    bool any = false;
    m_cellMatrix.ForEachCell([&](CQuoteCell* c) {
        // The cell is redrawn on the step to 0 as well, which is what brings back its normal look.
        if (c->m_nBlink > 0) {
            --c->m_nBlink;
            m_view->InvalidateCell(c);
            any = true;
        }
    });
    if (any) m_view->UpdateNow();
    m_bInTimer = false;
}

// Modes 1 and 2 blink for 7 passes, mode 3 not at all. Any other value is stored as mode 0 with 4
// passes, so a call with 9 leaves m_nTradeMode at 0. Blinks already running keep their count.
void CPricewallCore::SetOnTrade(int mode) {
    if (mode == 1 || mode == 2) {
        m_nTradeMode = mode;
        m_nBlinkCount = 7;
    } else if (mode == 3) {
        m_nTradeMode = 3;
        m_nBlinkCount = 0;
    } else {
        m_nTradeMode = 0;
        m_nBlinkCount = 4;
    }
}

// ---- Alarms

CAlarmInfo* CPricewallCore::GetAlarmInfo(const char* symbol) {
    // Finds the symbol's alarm record or creates it; the reference lets the new record go straight
    // into its map slot. The map owns the record and the cells of the symbol share it, so a caller
    // must not delete it. A null symbol uses the empty key.
    const std::string key = symbol ? symbol : "";
    CAlarmInfo*& rec = m_alarmMap[key];
    if (!rec) rec = new CAlarmInfo(key);
    return rec;
}

void CPricewallCore::InitializeAlarmRefs() {
    m_cellMatrix.ForEachCell([&](CQuoteCell* c) {
        if (!c->IsLabel() && !c->m_strSymbol.empty()) c->m_pAlarm = GetAlarmInfo(c->m_strSymbol.c_str());
    });
}

bool CPricewallCore::AnyAutoAlarmsSet() const {
    // Only the first kAlarmKinds entries count; a value set beyond them does not make this true.
    return std::any_of(m_autoAlarms.begin(), m_autoAlarms.begin() + kAlarmKinds, [](int v) { return v != 0; });
}

// Compares a quote with the user's limit, stop and volume limit and reports each hit as type 0, 1
// or 2. A threshold of 0 or less counts as not set. The comparisons are strict: a limit of 50 is
// hit at 50.01 but not at 50.
void CPricewallCore::TestAlarms(CAlarmInfo* r, const RTQUOTE& q) {
    auto send = [&](int type) {
        // The fired marks below are set even when there is nobody to notify. They are set before
        // the send, so the host already finds them in the record it is handed.
        if (!m_pNotifyWnd) return;
        QUOTE_ALARM_NOTIFY n{};
        n.hdr.hwndFrom = GetSafeHwnd();
        n.hdr.idFrom = static_cast<pv::UINT_PTR>(m_nCtrlId);
        n.hdr.code = PWN_ALARM;
        n.type = type;
        n.quote = q;
        n.monitor = this;
        n.alarm = r;
        m_pNotifyWnd->Notify(n.hdr);
    };
    if (r->m_fLimit > 0 && q.last > r->m_fLimit) {
        r->m_bLimitFired = true;
        send(0);
    }
    if (r->m_fStop > 0 && q.last < r->m_fStop) {
        r->m_bStopFired = true;
        send(1);
    }
    if (r->m_fVolLimit > 0 && q.volume > r->m_fVolLimit) {
        r->m_bVolFired = true;
        send(2);
    }
}

// ---- Entry

int CPricewallCore::ParseCellText(const std::string& text, std::string& symbol, std::string& stop,
                                  std::string& limit, std::string& volLimit, std::string& number1,
                                  std::string& number2) const {
    // Splits typed text into a symbol, marked values and bare numbers. It returns 1 for a label
    // and 0 for a symbol or blank text, a result EditDone compares with the cell's kind. number1
    // and number2 are written only when bare numbers turn up, so they should come in empty.
    symbol.clear();
    stop.clear();
    limit.clear();
    volLimit.clear();
    if (m_bScrollRows && !text.empty() && text[0] == '*') {
        symbol = text.substr(1);
        return 1;
    }
    const std::vector<std::string> tokens = Tokens(text);
    if (tokens.empty()) return 0;
    symbol = Upper(tokens[0]);
    int numbers = 0;
    for (std::size_t i = 1; i < tokens.size(); ++i) {
        const std::string& t = tokens[i];
        std::string n;
        if (StartsWithI(t, "vl="))
            volLimit = t.substr(3);
        else if (StartsWithI(t, "l="))
            limit = t.substr(2);
        else if (StartsWithI(t, "s="))
            stop = t.substr(2);
        else if (BareNumber(t, n)) {
            // The last two bare numbers win: "ABC 10 20 30" ends with number1 = 20 and number2 =
            // 30.
            if (numbers == 0)
                number1 = n;
            else if (numbers == 1)
                number2 = n;
            else {
                number1 = number2;
                number2 = n;
            }
            ++numbers;
        }
    }
    return 0;
}

// Makes a cell from text such as "ABC 45 55" or "*Label" and puts it at a flat position, or at the
// end of the current column when pos is negative. Returns null, with nothing added, for blank text
// or when the matrix does not take the cell.
CQuoteCell* CPricewallCore::AddSymbol(const std::string& text, int pos) {
    if (text.empty()) return nullptr;
    const bool label = text[0] == '*';
    std::string cellText;
    float limit = 0, stop = 0;
    std::vector<float> numbers;
    if (label) {
        cellText = text.substr(1);
    } else {
        const std::vector<std::string> tokens = Tokens(text);
        if (tokens.empty()) return nullptr;
        cellText = Upper(tokens[0]);
        for (std::size_t i = 1; i < tokens.size(); ++i) {
            const std::string& t = tokens[i];
            std::string n;
            if (StartsWithI(t, "vl=")) continue;
            if (StartsWithI(t, "l=")) {
                // A marked value of 0 or without digits is passed over, leaving the side open for
                // the bare numbers.
                if (Number(t.substr(2)) > 0) limit = Number(t.substr(2));
            } else if (StartsWithI(t, "s=")) {
                if (Number(t.substr(2)) > 0) stop = Number(t.substr(2));
            } else if (BareNumber(t, n) && numbers.size() < 10) {
                numbers.push_back(Number(n));
            }
        }
    }
    auto* cell = new CQuoteCell(cellText);
    CQuoteCellMatrix& m = m_cellMatrix;
    const bool separate = m.m_bSeparate;
    bool placed = false;
    if (pos >= 0) {
        // A row count of 0 would divide by zero, so at least 1 is used. With 20 rows and separate
        // lists, position 45 is column 2, row 5; without separate lists the position is used whole
        // in list 0.
        const int rows = m_nRows > 0 ? m_nRows : 1;
        const int col = separate ? pos / rows : 0;
        const int row = separate ? pos % rows : pos;
        CQuoteCellList* l = m.List(col);
        if (l && l->m_bFixed) {
            if (label) cell->m_nKind = 1;
            if (separate)
                m.Place(col, row, cell);
            else
                m.Place(pos, cell);
            placed = true;
        } else {
            placed = m.Append(cell, col) >= 0;
        }
    } else {
        placed = m.Append(cell, m_nCurCol) >= 0;
    }
    if (!placed) {
        // The matrix did not take the cell, so it still belongs to this function. Linking comes
        // after this point, so there is no chain or subscription to undo.
        delete cell;
        return nullptr;
    }
    if (!label) {
        LinkCell(cell);
        if (cell->m_pQuote) cell->SetDerived(*cell->m_pQuote, true);
        CAlarmInfo* rec = GetAlarmInfo(cell->m_strSymbol.c_str());
        cell->m_pAlarm = rec;
        // Bare numbers get their meaning from the last price: above it a limit, below it a stop,
        // equal to it neither. At 50, "ABC 45 55" sets the stop to 45 and the limit to 55. Without
        // a quote there is nothing to compare with and they are ignored. A value marked "l=" or
        // "s=" takes precedence on its side.
        const float last = cell->m_pQuote ? cell->m_pQuote->last : 0.0f;
        if (limit > 0)
            rec->SetUserLimit(limit);
        else if (cell->m_pQuote)
            for (float v : numbers)
                if (v > last) rec->SetUserLimit(v);
        if (stop > 0)
            rec->SetUserStop(stop);
        else if (cell->m_pQuote)
            for (float v : numbers)
                if (v < last) rec->SetUserStop(v);
    }
    m_bModified = true;
    return cell;
}

// Turns an existing cell into another symbol without moving it. The chain is left under the old
// text and joined under the new one, so the order of the steps matters.
void CPricewallCore::ModifySymbol(CQuoteCell* cell, const std::string& symbol, const char* stop, const char* limit,
                                  const char*, const char* number1, const char* number2) {
    if (!cell) return;
    // Copied because the cell's text is overwritten before long, while the hub has to be told the
    // old symbol.
    const std::string old = cell->m_strSymbol;
    if (UnlinkCell(cell)) Unsubscribe(old);
    // The cell must not show or use the old symbol's data if the new subscription yields no
    // record.
    cell->m_pQuote = nullptr;
    cell->m_pNext = nullptr;
    cell->ClearDerived();
    cell->m_strSymbol = Upper(symbol);
    LinkCell(cell);
    if (cell->m_pQuote) cell->SetDerived(*cell->m_pQuote, false);
    CAlarmInfo* rec = GetAlarmInfo(cell->m_strSymbol.c_str());
    cell->m_pAlarm = rec;
    bool limitSet = false, stopSet = false;
    if (cell->m_pQuote) {
        const float last = cell->m_pQuote->last;
        const float n2 = Number(number2), n1 = Number(number1);
        // The second number is placed first, and each side is taken once. With a last price of 50,
        // "45 55" gives limit 55 and stop 45; "55 60" gives limit 60, and 55 is dropped because
        // the limit is taken.
        if (n2 > 0) {
            if (n2 > last) {
                rec->SetUserLimit(n2);
                limitSet = true;
            } else if (n2 < last) {
                rec->SetUserStop(n2);
                stopSet = true;
            }
        }
        if (n1 > 0) {
            if (!limitSet && n1 > last) {
                rec->SetUserLimit(n1);
                limitSet = true;
            } else if (!stopSet && n1 < last) {
                rec->SetUserStop(n1);
                stopSet = true;
            }
        }
    }
    // Marked values fill only the sides the bare numbers left open, the reverse of the precedence
    // in AddSymbol.
    if (!limitSet && Given(limit) && Number(limit) > 0) rec->SetUserLimit(Number(limit));
    if (!stopSet && Given(stop) && Number(stop) > 0) rec->SetUserStop(Number(stop));
}

// Drops the core's own references to a cell that is about to go. It only compares addresses, but
// it has to run before the cell is freed, as a new cell could get the same address.
void CPricewallCore::ForgetCell(const CQuoteCell* cell) {
    if (m_pMenuCell == cell) m_pMenuCell = nullptr;
    if (m_edit.m_pCell == cell) m_edit.m_pCell = nullptr;
}

void CPricewallCore::DeleteCell(CQuoteCell* cell) {
    if (!cell) return;
    if (!cell->IsLabel()) {
        // Kept as a copy because the alarm lookup and the hub need the text after the cell has
        // left its chain.
        const std::string symbol = cell->m_strSymbol;
        if (UnlinkCell(cell)) {
            auto a = m_alarmMap.find(symbol);
            if (a != m_alarmMap.end()) {
                // The record is shared by the symbol's cells, so it is deleted only when the last
                // of them goes; deleting it earlier would leave the others with a dangling
                // m_pAlarm.
                delete a->second;
                m_alarmMap.erase(a);
            }
            cell->m_pAlarm = nullptr;
            Unsubscribe(symbol);
        }
    }
    m_cellMatrix.RemoveCell(cell);
    ForgetCell(cell);
    if (!cell->IsLabel()) delete cell;
    m_view->InvalidateAll();
    m_bModified = true;
}

// Cell at a flat position, or null for a negative one or an empty place. With separate lists and
// 20 rows, position 45 is row 5 of column 2. CellAt takes the row first, while the matrix's Place
// takes the column first.
CQuoteCell* CPricewallCore::GetCell(int flat) const {
    if (flat < 0) return nullptr;
    if (m_cellMatrix.m_bSeparate) {
        const int rows = m_nRows > 0 ? m_nRows : 1;
        return m_cellMatrix.CellAt(flat % rows, flat / rows);
    }
    return m_cellMatrix.List(0) ? m_cellMatrix.List(0)->ViewItem(flat) : nullptr;
}

// Fills in the header that the host uses to tell which control is speaking. The records behind it
// are locals of the callers, valid until the host returns.
void CPricewallCore::Notify(pv::NMHDR& hdr, unsigned code) {
    if (!m_pNotifyWnd) return;
    hdr.hwndFrom = GetSafeHwnd();
    hdr.idFrom = static_cast<pv::UINT_PTR>(m_nCtrlId);
    hdr.code = code;
    m_pNotifyWnd->Notify(hdr);
}

void CPricewallCore::SendMonitorNotify(unsigned code) {
    PWN_MONITOR_RECORD r{};
    r.monitor = this;
    Notify(r.hdr, code);
}

void CPricewallCore::SetActiveCell(int flat, bool scroll) {
    if (flat == m_nActiveCell) return;
    const int old = m_nActiveCell;
    // With the index at -1 no cell counts as active, so anything drawn while the view scrolls does
    // not show the mark at the old place.
    m_nActiveCell = -1;
    m_view->InvalidateFlat(old);
    if (scroll) m_view->ScrollToFlat(flat, m_bScrollRows);
    m_nActiveCell = flat;
    m_view->InvalidateFlat(flat);
    const CQuoteCell* cell = GetCell(flat);
    // An empty place can become active, but the host hears only of cells with text. A text longer
    // than the record's buffer is cut, still terminated.
    if (m_pNotifyWnd && cell && !cell->m_strSymbol.empty()) {
        PWN_ACTIVECELL_RECORD r{};
        std::snprintf(r.text, sizeof r.text, "%s", cell->m_strSymbol.c_str());
        Notify(r.hdr, PWN_ACTIVECELL);
    }
}

void CPricewallCore::ClearSelection() {
    m_bSelection = false;
    m_nSelAnchor = m_nSelFirst = m_nSelLast = 0;
    // Quotes that came during the selection did not move their cells; sorting now brings the order
    // up to date.
    DoFullSort(0);
}

// Writes a cell the way ParseCellText reads it, for example "ABC S=45.000 L=55.000", so confirming
// the editor unchanged sets the same values again, rounded to three decimals. Labels get back
// their leading "*".
std::string CPricewallCore::ShownText(const CQuoteCell* cell) const {
    if (!cell) return {};
    if (cell->IsLabel()) return "*" + cell->m_strSymbol;
    std::string s = cell->m_strSymbol;
    float v = 0;
    char buf[64];
    if (cell->m_pAlarm && cell->m_pAlarm->GetUserStop(v)) {
        std::snprintf(buf, sizeof buf, " S=%0.3f", static_cast<double>(v));
        s += buf;
    }
    if (cell->m_pAlarm && cell->m_pAlarm->GetUserLimit(v)) {
        std::snprintf(buf, sizeof buf, " L=%0.3f", static_cast<double>(v));
        s += buf;
    }
    return s;
}

void CPricewallCore::StartEdit(int flat, CQuoteCell* cell) {
    const int rows = std::max(m_nRows, 1);
    // Started from a blank state so that the original texts of an earlier edit cannot linger. The
    // cell may be null, which EditDone takes as a new entry.
    m_edit = EditCellState{};
    m_edit.m_bEditing = true;
    m_edit.m_nCell = flat;
    m_edit.m_nEditCol = flat / rows;
    m_edit.m_nEditRow = flat % rows;
    m_edit.m_pCell = cell;
}

void CPricewallCore::EditCell(int flat) {
    if (flat < 0) return;
    // One editor at a time: an open one is closed without taking over its text.
    if (m_edit.m_bEditing) m_view->CloseEditor();
    StartEdit(flat, GetCell(flat));
    if (const CQuoteCell* c = m_edit.m_pCell) {
        m_edit.m_strOrigSymbol = c->IsLabel() ? "*" + c->m_strSymbol : c->m_strSymbol;
        float v = 0;
        char buf[64];
        if (c->m_pAlarm && c->m_pAlarm->GetUserStop(v)) {
            std::snprintf(buf, sizeof buf, "%0.3f", static_cast<double>(v));
            m_edit.m_strOrigStop = buf;
        }
        if (c->m_pAlarm && c->m_pAlarm->GetUserLimit(v)) {
            std::snprintf(buf, sizeof buf, "%0.3f", static_cast<double>(v));
            m_edit.m_strOrigLimit = buf;
        }
    }
    m_view->InvalidateFlat(flat);
    m_view->OpenEditor(ShownText(m_edit.m_pCell), true);
}

void CPricewallCore::OnChar(unsigned ch, unsigned repeat, unsigned flags) {
    // Typing starts an entry only when symbol entry is on, the monitor was armed by a click or a
    // finished edit, and the view is visible. Otherwise the key goes to the host.
    if (!(m_bSymbolEntry && m_bEntryArmed && m_view->IsVisible())) {
        if (m_pNotifyWnd) m_pNotifyWnd->Char(ch, repeat, flags);
        return;
    }
    const int flat = m_nActiveCell;
    if (flat < 0) return;
    CQuoteCell* cell = GetCell(flat);
    if (m_edit.m_bEditing) {
        m_view->CloseEditor();
        m_edit.m_bEditing = false;
    }
    // Over a filled cell the characters 33 to 122 belong to the host, so typing there does not
    // overwrite the symbol. A space, code 32, falls through and opens the cell for editing.
    if (m_pNotifyWnd && cell && !cell->m_strSymbol.empty() && ch >= 33 && ch <= 122) {
        m_pNotifyWnd->Char(ch, repeat, flags);
        return;
    }
    StartEdit(flat, cell);
    std::string text;
    if (ch >= 32 && ch <= 126) {
        if (cell) {
            text = ShownText(cell);
            // The added space lets the user go on with a further value, as in "ABC S=45.000 55",
            // without running it into the last one.
            if (ch == ' ') text += ' ';
        } else {
            text.assign(1, static_cast<char>(ch));
        }
    }
    m_view->InvalidateFlat(flat);
    m_view->OpenEditor(text, false);
}

// Ends an edit and carries out what was typed. Keys other than Return discard the text, and empty
// text leaves the cell as it was. Depending on the cell this adds a symbol, replaces or renames
// it, or just changes its stop and limit.
void CPricewallCore::EditDone(unsigned key, const std::string& text) {
    if (!m_edit.m_bEditing) return;
    m_view->CloseEditor();
    m_edit.m_bEditing = false;
    // The work goes on with a copy, and m_edit is reset first, so the calls below find no edit in
    // progress.
    const EditCellState e = m_edit;
    m_edit = EditCellState{};
    m_bEntryArmed = true;
    if (key != VK_RETURN) {
        m_view->InvalidateFlat(m_nActiveCell);
        return;
    }
    // AddSymbol and the list commands work on the current column, so it follows the column that
    // was edited.
    m_nCurCol = e.m_nEditCol;
    if (text.empty()) {
        m_view->InvalidateFlat(e.m_nCell);
        return;
    }
    bool resulted = false, modified = false;
    CQuoteCell* cell = e.m_pCell;
    if (!cell) {
        resulted = AddSymbol(text, e.m_nCell) != nullptr;
        m_view->RecalcLayout();
    } else {
        std::string symbol, stop, limit, volLimit, n1, n2;
        const int label = ParseCellText(text, symbol, stop, limit, volLimit, n1, n2);
        // A change between label and symbol needs a new cell, since only symbols have chains,
        // subscriptions and alarms. The old pointer is dead after DeleteCell and is not used
        // again.
        if (label != cell->m_nKind) {
            DeleteCell(cell);
            resulted = AddSymbol(text, e.m_nCell) != nullptr;
        } else if (cell->IsLabel()) {
            if (symbol != cell->m_strSymbol) cell->m_strSymbol = symbol;
            resulted = true;
        } else if (!IEquals(symbol, cell->m_strSymbol)) {
            ModifySymbol(cell, symbol, stop.c_str(), limit.c_str(), volLimit.c_str(), n1.c_str(), n2.c_str());
            modified = true;
        } else {
            const float last = cell->m_fLast;
            float stopN = 0, limitN = 0;
            bool haveStop = false, haveLimit = false;
            // With a last price of 50, "55 45" and "45 55" both end as stop 45 and limit 55: a
            // first number above the price is the limit, otherwise it is the stop and the second
            // the limit.
            if (!n1.empty() && !n2.empty()) {
                const float v1 = Number(n1), v2 = Number(n2);
                if (v1 > last) {
                    limitN = v1;
                    haveLimit = true;
                    if (v2 < last) {
                        stopN = v2;
                        haveStop = true;
                    }
                } else {
                    stopN = v1;
                    limitN = v2;
                    haveStop = haveLimit = true;
                }
            } else if (!n1.empty() && Number(n1) > 0) {
                const float v1 = Number(n1);
                if (v1 > last) {
                    limitN = v1;
                    haveLimit = true;
                } else if (v1 < last) {
                    stopN = v1;
                    haveStop = true;
                }
            }
            if (!cell->m_pAlarm) cell->m_pAlarm = GetAlarmInfo(cell->m_strSymbol.c_str());
            // Bare numbers come before values marked "s=" or "l=", side by side: a bare stop still
            // lets a marked limit through.
            if (haveStop)
                cell->m_pAlarm->SetUserStop(stopN);
            else if (!stop.empty())
                cell->m_pAlarm->SetUserStop(Number(stop));
            if (haveLimit)
                cell->m_pAlarm->SetUserLimit(limitN);
            else if (!limit.empty())
                cell->m_pAlarm->SetUserLimit(Number(limit));
            resulted = true;
        }
    }
    if (resulted) {
        // Moves on to the next place so that symbols can be entered one after another. The index
        // is changed directly because the sort that follows redraws everything. A renamed cell
        // takes the other branch and keeps its place.
        ++m_nActiveCell;
        DoFullSort(e.m_nEditCol);
        m_bModified = true;
    } else if (modified) {
        m_view->InvalidateFlat(m_nActiveCell);
        m_bModified = true;
    }
}

// Moves the active cell by keyboard. One step sideways is R positions, because flat positions run
// down the columns. Navigation keys return true; Escape and Delete return false even after acting.
bool CPricewallCore::OnKeyDown(unsigned key, unsigned repeat, bool shift, bool ctrl) {
    const int R = std::max(m_nRows, 1), C = std::max(m_nCols, 1);
    const int n = static_cast<int>(std::max(repeat, 1u));
    const int a = m_nActiveCell < 0 ? 0 : m_nActiveCell;
    const int r = a % R;
    const int last = R * C - 1;
    // Same row in the last column, where a move too far to the right ends. With 20 rows and 3
    // columns, Right from 45 would reach 65, past the last position 59, and stays at (3 - 1) x 20
    // + 5 = 45.
    const int lastColRow = (C - 1) * R + r;
    int target = a;
    switch (key) {
    case VK_TAB:
        if (shift)
            target = a - n * R < 0 ? r : a - n * R;
        else
            target = a + n * R > last ? lastColRow : a + n * R;
        break;
    case VK_END: target = ctrl ? last : lastColRow; break;
    case VK_HOME: target = ctrl ? 0 : r; break;
    case VK_LEFT: target = a - n * R < 0 ? r : a - n * R; break;
    case VK_RIGHT: target = a + n * R > last ? lastColRow : a + n * R; break;
    // Up and Down pass column borders: with 20 rows, Up from 40, the top of column 2, goes to 39,
    // the bottom of column 1.
    case VK_UP: target = a - n < 0 ? 0 : a - n; break;
    case VK_DOWN: target = a + n > last ? last : a + n; break;
    case VK_NEXT:
    case VK_PRIOR: {
        const int colTop = a - r;
        if (m_bScrollRows) {
            const int maxFirst = std::max(0, m_nRows - m_nVisRows);
            const int moveBy = key == VK_NEXT ? m_nVisRows : -m_nVisRows;
            int row = r + moveBy;
            row = std::clamp(row, 0, R - 1);
            // Set directly, so the host gets no PWN_ACTIVECELL for this move; ScrollFirstTo
            // redraws the view. The row is clamped inside its column, unlike with Up and Down.
            m_nActiveCell = colTop + row;
            ScrollFirstTo(m_nFirstRow, std::clamp(m_nFirstRow + moveBy, 0, maxFirst), true);
            return true;
        }
        // Without row scrolling a page is the whole column, so the keys jump to its bottom or top.
        SetActiveCell(key == VK_NEXT ? colTop + R - 1 : colTop, true);
        return true;
    }
    case VK_ESCAPE:
        if (m_bSelection) ClearSelection();
        return false;
    case VK_DELETE:
        if (CQuoteCell* c = GetCell(m_nActiveCell)) DeleteCell(c);
        return false;
    default: return false;
    }
    if (target != m_nActiveCell) SetActiveCell(target, true);
    return true;
}

// Page keys with Alt move by as many columns as fit fully. With 20 rows, 10 columns and 4 fitting,
// Next takes active cell 25 (column 1, row 5) to column 5, position 105, and a first column of 4
// to 6, the last one that still fills the view.
bool CPricewallCore::OnSysKeyDown(unsigned key) {
    if (key != VK_NEXT && key != VK_PRIOR) return false;
    const int R = std::max(m_nRows, 1), C = std::max(m_nCols, 1);
    const int step = std::max(m_nFullCols, 1);
    const int maxFirst = std::max(0, C - step);
    if (m_nActiveCell >= 0) {
        const int col = std::clamp(m_nActiveCell / R + (key == VK_NEXT ? step : -step), 0, C - 1);
        m_nActiveCell = col * R + m_nActiveCell % R;
    }
    ScrollFirstTo(m_nFirstCol, std::clamp(m_nFirstCol + (key == VK_NEXT ? step : -step), 0, maxFirst), false);
    return true;
}

// first is the member itself, m_nFirstRow or m_nFirstCol, passed by reference. The redraw happens
// even without a scroll, because the callers have already moved the active cell.
void CPricewallCore::ScrollFirstTo(int& first, int to, bool rows) {
    // The view scrolls from where it shows now (its pixels, its scroll bar
    // and the host's); told the new place after it was taken, it saw no
    // move and did nothing of that.
    if (to != first) {
        if (rows)
            m_view->ScrollRowsTo(to);
        else
            m_view->ScrollColsTo(to);
        first = to;
    }
    m_view->InvalidateAll();
}

// A plain click makes the cell active and ends a selection; with Shift the range from the active
// cell to the clicked one is selected.
void CPricewallCore::OnLButtonDown(int flat, bool shift, bool ctrlOrTab) {
    m_bEntryArmed = true;
    const int R = std::max(m_nRows, 1);
    if (shift) {
        if (flat < 0 || m_nActiveCell < 0) return;
        const bool sameCol = flat / R == m_nActiveCell / R;
        if (m_bSelection) {
            // With separate lists a selection stays within one column, as neighbouring columns are
            // independent lists.
            if (m_cellMatrix.m_bSeparate && flat / R != m_nSelAnchor / R) return;
            // The old range is redrawn before its bounds change; otherwise places that drop out of
            // a shrinking selection would keep their highlight.
            for (int i = m_nSelFirst; i <= m_nSelLast; ++i) m_view->InvalidateFlat(i);
            if (flat == m_nSelAnchor) {
                m_bSelection = false;
                m_nSelAnchor = m_nSelFirst = m_nSelLast = 0;
            } else {
                // Spans from the active cell in either direction: active 12 and a click on 8 give
                // 8 to 12, a further click on 15 gives 12 to 15.
                m_nSelFirst = std::min(flat, m_nActiveCell);
                m_nSelLast = std::max(flat, m_nActiveCell);
                for (int i = m_nSelFirst; i <= m_nSelLast; ++i) m_view->InvalidateFlat(i);
            }
            return;
        }
        if (flat == m_nActiveCell || (m_cellMatrix.m_bSeparate && !sameCol)) return;
        m_nSelAnchor = m_nActiveCell;
        m_nSelFirst = std::min(flat, m_nActiveCell);
        m_nSelLast = std::max(flat, m_nActiveCell);
        m_bSelection = true;
        for (int i = m_nSelFirst; i <= m_nSelLast; ++i) m_view->InvalidateFlat(i);
        return;
    }
    if (flat < 0) return;
    if (m_bSelection) ClearSelection();
    if (flat != m_nActiveCell && !ctrlOrTab) SetActiveCell(flat, false);
}

void CPricewallCore::OnLButtonDblClk(int flat) {
    if (flat >= 0) EditCell(flat);
}

void CPricewallCore::OnKillFocus() {
    // From here on OnChar hands keys to the host, until a click or a finished edit arms entry
    // again.
    m_bEntryArmed = false;
    ClearSelection();
}

// ---- Commands

CQuoteCellList* CPricewallCore::CurrentList() const {
    // Can be null when the column has no list, so callers check the result.
    return m_cellMatrix.m_bSeparate ? m_cellMatrix.List(m_nCurCol) : m_cellMatrix.List(0);
}

void CPricewallCore::OnClear() {
    // Must precede the clear, which takes away the cells these references point to.
    m_cellMatrix.ForEachCell([&](CQuoteCell* c) { ForgetCell(c); });
    m_cellMatrix.Clear(-1);
    m_view->RecalcLayout();
    m_view->InvalidateAll();
    m_symbolMap.clear();
    m_symbolMap.reserve(541);
    // Emptied before the hub is told, so a quote that slips in during the send is not looked up
    // against cells that are gone.
    m_quoteIndex.clear();
    EndSubscriptions();
    ClearAlarms();
    m_bModified = true;
}

void CPricewallCore::ClearColList(int col) {
    CQuoteCellList* l = m_cellMatrix.List(col);
    if (!l) return;
    // Works on a copy, so the walk does not depend on the list staying untouched.
    const std::vector<CQuoteCell*> cells = l->m_entered;
    for (CQuoteCell* c : cells) {
        const std::string symbol = c->m_strSymbol;
        // Cell by cell, because another column may show the same symbol; the hub is told only when
        // no cell is left. OnClear can end all subscriptions at once.
        if (UnlinkCell(c)) Unsubscribe(symbol);
        ForgetCell(c);
    }
    for (CQuoteCell* c : l->m_labels) ForgetCell(c);
    l->Clear();
    m_view->RecalcLayout();
    m_view->InvalidateAll();
    m_bModified = true;
}

bool CPricewallCore::GetStockList(std::vector<std::string>& out) const {
    if (m_bSelection) return GetSelectedSymbols(out);
    // Without a selection, out is emptied and filled in view order, skipping places that hold no
    // cell. False means there is no current list.
    out.clear();
    const CQuoteCellList* l = CurrentList();
    if (!l) return false;
    for (const CQuoteCell* c : l->ViewArray())
        if (c) out.push_back(c->m_strSymbol);
    return true;
}

bool CPricewallCore::GetSelectedSymbols(std::vector<std::string>& out) const {
    if (!m_bSelection) return true;
    // Adds to what out already holds. Positions without a cell or without text are passed over.
    for (int i = m_nSelFirst; i <= m_nSelLast; ++i)
        if (const CQuoteCell* c = GetCell(i); c && !c->m_strSymbol.empty()) out.push_back(c->m_strSymbol);
    return true;
}

// ---- Monitor file

std::string CPricewallCore::ListFilePath(const std::string& stored) const {
    // A stored name with a backslash or a drive letter, such as "C:\lists\a.lst" or "c:a.lst",
    // cannot be opened as it stands and is looked for under m_strFolder. A name like
    // "/lists/a.lst" is returned unchanged.
    const bool windowsForm = stored.find('\\') != std::string::npos ||
                             (stored.size() >= 2 && std::isalpha(static_cast<unsigned char>(stored[0])) &&
                              stored[1] == ':');
    if (!windowsForm) return stored;
    return pv::JoinSafe(m_strFolder, stored);
}

bool CPricewallCore::LoadMonitor(const std::string& asked) {
    // "name.qmn" finds "name.QMN" when only that exists.
    const std::string path = pv::FindFileAnyCase(asked);
    m_strLastError.clear();
    std::string bytes;
    if (!ReadRegularFile(path, bytes, kMonitorFileMaxBytes)) return false;
    // Read into a separate object first, so a file that cannot be read or is damaged leaves the
    // present monitor as it was. m_strLastError is set only for a damaged file, which is how
    // OnMonitorLoad knows when to show a message.
    MonitorData fresh;
    MonitorFileInfo info;
    if (!ReadMonitorFile(bytes, fresh, info)) {
        m_strLastError = kDamagedMonitorFile;
        return false;
    }
    // The host sets the trade display for all monitors: the file's stays out.
    fresh.m_nTradeMode = m_nTradeMode;
    fresh.m_nBlinkCount = m_nBlinkCount;
    // A file older than the zero-volume colours leaves the monitor's own.
    if (info.version < 1006) {
        fresh.m_crNoVolBack = m_crNoVolBack;
        fresh.m_crNoVolText = m_crNoVolText;
    }
    // The cells shown so far move into fresh with the swap and go when it does, so references to
    // them are dropped beforehand.
    m_cellMatrix.ForEachCell([&](CQuoteCell* c) { ForgetCell(c); });
    SwapData(fresh);
    // These pointers belong to quotes for the monitor just replaced.
    m_pendingQuotes.clear();
    m_bSelection = false;
    m_nSelAnchor = m_nSelFirst = m_nSelLast = 0;
    m_strFileName = path;
    if (!m_strTitle.empty()) m_view->SetWindowText(m_strTitle);
    // The fields, the font and the alert flags just read set the cells'
    // widths and height: measured again before anything is laid out.
    m_view->RecalcFormat();
    // The symbol index always describes the cells just read; only a monitor
    // with a hub subscribes.
    ReactivateQuotes();
    InitializeAlarmRefs();
    if (m_cellMatrix.m_bSeparate || m_cellMatrix.IsFromFile(0) == 1) {
        m_view->RecalcLayout();
        const int lists = m_cellMatrix.m_bSeparate ? m_cellMatrix.ListCount() : 1;
        for (int i = 0; i < lists; ++i) {
            CQuoteCellList* l = m_cellMatrix.List(i);
            // Lists kept in their own files are read now, each into its own column. A file that
            // fails does not stop the others or the monitor's load.
            if (l && l->m_bFromFile && !l->m_strListFile.empty()) LoadSymbolList(ListFilePath(l->m_strListFile), i);
        }
    }
    m_cellMatrix.SortAll();
    m_view->RecalcLayout();
    m_view->InvalidateAll();
    m_bOldFormat = info.oldFormat;
    // A monitor read from the old format counts as changed at once, although the user did nothing.
    m_bModified = info.oldFormat;
    return true;
}

bool CPricewallCore::SaveMonitor(const std::string& pathIn) {
    // The name is taken from the argument, then from the last file used, and only then from the
    // dialog. Without any of them, or when the user cancels, nothing is saved and the result is
    // false.
    std::string path = pathIn.empty() ? m_strFileName : pathIn;
    if (path.empty()) {
        if (!m_dialogs) return false;
        FileDialogRequest req;
        req.save = true;
        req.title = !m_strTitle.empty() ? "Save '" + m_strTitle + "' As" : "Save Monitor As";
        req.filters = {{"Quote Monitor (*.QMN)", "*.QMN"}};
        req.initialFolder = m_strFolder;
        int filter = 0;
        if (!m_dialogs->AskFile(req, path, filter) || path.empty()) return false;
        if (pv::HasExtension(path, "")) path += ".QMN";
        m_strFileName = path;
    }
    if (!pv::SaveFileAtomic(path, Serialize())) return false;
    m_strFileName = path;
    return true;
}

// Keeps the folder of the last chosen file as the start of the next dialog. The host is told only
// when the folder differs by more than case; a name without a folder changes nothing.
void CPricewallCore::NotifyFileChanged(const std::string& chosen) {
    const std::string folder = FolderOf(chosen);
    if (!folder.empty() && !IEquals(folder, m_strFolder)) {
        m_strFolder = folder;
        SendMonitorNotify(PWN_FILECHANGED);
    }
}

void CPricewallCore::OnMonitorLoad() {
    if (!m_dialogs) return;
    FileDialogRequest req;
    req.filters = {{"Stock List (*.LST)", "*.lst"}, {"Quote Monitor (*.QMN)", "*.qmn"}};
    req.initialFolder = m_strFolder;
    std::string path;
    int filter = 0;
    if (!m_dialogs->AskFile(req, path, filter)) return;
    // Sent once a file is chosen, and matched by PWN_LOADEND below even when the load fails. A
    // cancelled dialog sends neither.
    SendMonitorNotify(PWN_LOADBEGIN);
    if (pv::HasExtension(path, "qmn")) {
        if (!LoadMonitor(path) && !m_strLastError.empty()) m_dialogs->Message(m_strLastError, 2);
        SendMonitorNotify(PWN_NEWLABEL);
    } else if (pv::HasExtension(path, "lst")) {
        int saved = 0;
        const int sortCommand = PrepareListLoad(saved);
        if (LoadSymbolList(path, m_nCurCol))
            if (CQuoteCellList* l = CurrentList()) l->m_strListFile = path;
        FinishListLoad(saved, sortCommand);
    }
    NotifyFileChanged(path);
    SendMonitorNotify(PWN_LOADEND);
}

void CPricewallCore::OnMonitorSave() {
    if (!m_dialogs) return;
    FileDialogRequest req;
    req.save = true;
    req.filters = {{"Quote Monitor (*.QMN)", "*.QMN"}};
    req.initialName = std::string(pv::FileNamePart(m_strFileName));
    req.initialFolder = m_strFileName.empty() ? m_strFolder : FolderOf(m_strFileName);
    std::string path;
    int filter = 0;
    if (!m_dialogs->AskFile(req, path, filter)) return;
    if (pv::HasExtension(path, "qmn") || pv::HasExtension(path, "")) {
        // A name without an extension gets one: "wall" is saved as "wall.QMN".
        if (pv::HasExtension(path, "")) path += ".QMN";
        if (!SaveMonitor(path)) m_dialogs->Message("Unable to save " + path, 2);
    } else if (!pv::HasExtension(path, "lst")) {
        return;
    }
    NotifyFileChanged(path);
}

// ---- Symbol lists and clipboard

int CPricewallCore::PrepareListLoad(int& saved) {
    // First half of a list load: sets the active cell aside, empties the target and returns the
    // sort command that FinishListLoad is to run. Both halves belong together, because the active
    // cell stays at -1 in between. A result of 0 means redraw only.
    saved = m_nActiveCell;
    m_nActiveCell = -1;
    if (m_cellMatrix.m_bSeparate)
        ClearColList(m_nCurCol);
    else
        OnClear();
    CQuoteCellList* l = CurrentList();
    if (!l) return 0;
    // A fixed list gives its cells set places, while loaded symbols are appended one after
    // another, so the list is switched to entry order first.
    if (l->m_bFixed) {
        l->SetLayout(0);
        l->m_nSortMode = kSortEntered;
        return ID_SORTBY_FIRST + kSortEntered;
    }
    if (l->m_nSortMode >= 0 && l->m_nSortMode <= 7) return ID_SORTBY_FIRST + l->m_nSortMode;
    return 0;
}

void CPricewallCore::FinishListLoad(int saved, int sortCommand) {
    m_nActiveCell = saved;
    m_view->RecalcLayout();
    if (sortCommand)
        OnSortBy(static_cast<unsigned>(sortCommand));
    else
        m_view->InvalidateAll();
    m_bModified = true;
}

// Appends a list file's symbols to the given column, which becomes the current one. It neither
// empties the column nor sorts it; callers do that around it. False means the file could not be
// read or is binary; refused lines are only counted and reported.
bool CPricewallCore::LoadSymbolList(const std::string& path, int col) {
    m_nCurCol = col;
    std::string bytes;
    if (!ReadRegularFile(pv::FindFileAnyCase(path), bytes, kListFileMaxBytes)) return false;
    pv::SymbolFileCheck check;
    check.binary = pv::LooksBinary(bytes);
    std::vector<std::string> lines;
    if (!check.binary)
        for (std::string& line : ReadSymbolListLines(bytes)) {
            if (IsMonitorSymbolLine(line))
                lines.push_back(std::move(line));
            else
                ++check.leftOut;
        }
    const std::string told = pv::SymbolFileMessage(path, check);
    if (!told.empty() && m_dialogs) m_dialogs->Message(told, 1);
    if (check.binary) return false;
    Bulk bulk(*this);
    if (m_progress) m_progress->Begin("Loading Quote Monitor", 0, 100);
    int shown = 0;
    std::size_t done = 0;
    for (const std::string& line : lines) {
        // Cancelling keeps the symbols added so far, and the function still returns true.
        if (m_progress && m_progress->TestCancel()) break;
        AddSymbol(line, -1);
        // The 1 stands for the line break. With 250 of 1000 bytes done the box shows 25; the cap
        // at 100 covers a last line that has no break.
        done += line.size() + 1;
        const int pct = bytes.empty() ? 100 : static_cast<int>(std::min<std::size_t>(done * 100 / bytes.size(), 100));
        if (m_progress && pct > shown) m_progress->SetPos(shown = pct);
    }
    if (m_progress) {
        m_progress->SetPos(100);
        m_progress->End();
    }
    return true;
}

void CPricewallCore::LoadSymbolArray(const std::vector<std::string>& symbols) {
    int saved = 0;
    const int sortCommand = PrepareListLoad(saved);
    {
        // The inner block ends the bulk load before FinishListLoad sorts, so quotes that waited
        // are already in the cells when their order is worked out.
        Bulk bulk(*this);
        if (m_progress) m_progress->Begin("Loading Quote Monitor", 0, 100);
        int shown = 0;
        const std::size_t n = symbols.size();
        for (std::size_t i = 0; i < n; ++i) {
            if (m_progress && m_progress->TestCancel()) break;
            AddSymbol(symbols[i], -1);
            // For 4 symbols this runs 0, 25, 50, 75; the 100 follows after the loop. The division
            // is reached only with at least one symbol.
            const int pct = static_cast<int>(i * 100 / n);
            if (m_progress && pct > shown) m_progress->SetPos(shown = pct);
        }
        if (m_progress) {
            m_progress->SetPos(100);
            m_progress->End();
        }
    }
    FinishListLoad(saved, sortCommand);
}

void CPricewallCore::OnSaveList() {
    if (!m_dialogs) return;
    CQuoteCellList* l = CurrentList();
    FileDialogRequest req;
    req.save = true;
    req.filters = {{"Stock List (*.LST)", "*.LST"}};
    if (l) {
        req.initialName = std::string(pv::FileNamePart(l->m_strListFile));
        req.initialFolder = l->m_strListFile.empty() ? m_strFolder : FolderOf(l->m_strListFile);
    } else {
        req.initialFolder = m_strFolder;
    }
    std::string path;
    int filter = 0;
    if (!m_dialogs->AskFile(req, path, filter) || path.empty()) return;
    if (pv::HasExtension(path, "") && filter == 0) path += ".LST";
    if (!l) return;
    std::vector<std::string> symbols;
    // Empty places are not written, so the file keeps the order of the symbols but not the gaps
    // between them.
    for (const CQuoteCell* c : l->ViewArray())
        if (c && !c->m_strSymbol.empty()) symbols.push_back(c->m_strSymbol);
    // A list that could not be written keeps its old name.
    if (!pv::SaveFileAtomic(path, WriteSymbolListText(symbols))) {
        m_dialogs->Message("Unable to write " + path, 2);
        return;
    }
    l->m_strListFile = path;
}

// Copies the whole current list, one symbol per line, even while a selection exists. With nothing
// to copy the clipboard keeps its content.
void CPricewallCore::OnrCopySymbols() {
    if (!m_clipboard) return;
    const CQuoteCellList* l = CurrentList();
    if (!l) return;
    std::string text;
    for (const CQuoteCell* c : l->ViewArray())
        if (c && !c->m_strSymbol.empty()) text += c->m_strSymbol + "\r\n";
    if (!text.empty()) m_clipboard->SetText(text);
}

// One line per cell: the monitor's fields in their order, each followed by a tab, so the line ends
// in a tab before the break. A cell without a record gives just its symbol.
std::string CPricewallCore::CopyLine(const CQuoteCell* c) const {
    if (!c->m_pQuote) return c->m_strSymbol + "\r\n";
    const RTQUOTE q = *c->m_pQuote;
    std::string line, field;
    for (unsigned short f : m_fields) {
        GetQuoteFieldStr(c, q, f, field, m_nGainerPct, m_nLoserPct);
        line += field + "\t";
    }
    return line + "\r\n";
}

void CPricewallCore::OnEditCopy() {
    if (!m_clipboard) return;
    std::string text;
    if (m_bSelection) {
        for (int i = m_nSelFirst; i <= m_nSelLast; ++i)
            if (const CQuoteCell* c = GetCell(i)) text += CopyLine(c);
    } else if (const CQuoteCellList* l = CurrentList()) {
        for (const CQuoteCell* c : l->ViewArray())
            if (c) text += CopyLine(c);
    }
    if (!text.empty()) m_clipboard->SetText(text);
}

void CPricewallCore::OnEditPaste() {
    if (!m_clipboard || !m_clipboard->HasText()) return;
    std::string text;
    if (!m_clipboard->GetText(text)) {
        if (m_dialogs) m_dialogs->Message("Unable to access Windows clipboard", 1);
        return;
    }
    std::vector<std::string> symbols, skipped;
    // Sorts the pasted entries into accepted and refused in one pass; refused ones are reported
    // together, and the rest are still added.
    for (std::string& s : PastedSymbols(text))
        (IsMonitorSymbolLine(s) ? symbols : skipped).push_back(std::move(s));
    if (!skipped.empty() && m_dialogs) m_dialogs->Message(pv::SkippedSymbolsText(skipped), 1);
    if (symbols.empty()) return;
    // The pasted symbols join the current column.
    Bulk bulk(*this);
    for (const std::string& s : symbols) AddSymbol(s, -1);
    m_view->RecalcLayout();
    // The bulk load is still open here. Quotes held back are applied on return, and ApplyQuote
    // then moves each changed cell to its place.
    DoFullSort(m_nCurCol);
}
