/*
 * Builds the work filter's server calls, reads their replies, and keeps an editing session in step
 * with a CLocalFilter. A state change goes through ApplyState into the filter's bits and then to
 * the server; item lists are read back with view-detail calls. The session holds the filter by
 * reference, so the filter must outlive it, and Open must run before categories can be chosen.
 * RunTimer is separate: it gathers quick changes into one delayed callback.
 */
#include "filters/WorkFilter.h"

#include "filters/LocalFilter.h"
#include "server/CallBuilder.h"
#include "server/ResultSet.h"
#include "server/SessionText.h"

#include <cstdlib>
#include <limits>

namespace workfilter {

namespace {
constexpr pv::UINT_PTR kRunTimerId = 1;

// A reply cell as a number; nullopt for anything but an optional sign and
// digits that fit in 64 bits.
std::optional<std::int64_t> Number(std::string_view cell) {
    while (!cell.empty() && (cell.front() == ' ' || cell.front() == '\t')) cell.remove_prefix(1);
    while (!cell.empty() && (cell.back() == ' ' || cell.back() == '\t')) cell.remove_suffix(1);
    if (cell.empty() || cell.size() > 19) return std::nullopt;
    bool negative = false;
    if (cell.front() == '-' || cell.front() == '+') {
        negative = cell.front() == '-';
        cell.remove_prefix(1);
        // A sign alone is no number.
        if (cell.empty()) return std::nullopt;
    }
    std::int64_t value = 0;
    for (char c : cell) {
        if (c < '0' || c > '9') return std::nullopt;
        value = value * 10 + (c - '0');
    }
    return negative ? -value : value;
}
} // namespace

int StateFromReply(std::string_view cell) {
    if (session_text::EqualNoCase(cell, "y")) return kTrue;
    if (session_text::EqualNoCase(cell, "n")) return kFalse;
    return kOff;
}

const char* StateWord(int state) { return state == kTrue ? "Y" : state == kFalse ? "N" : "DELETE"; }

std::string SetStateCall(std::int64_t filterId, int state) {
    return CallBuilder("work_filter_set_state").Int(filterId).Str(StateWord(state)).Text();
}

std::string ViewDetailCall(std::optional<int> categoryId) {
    CallBuilder b("work_filter_view_detail");
    if (categoryId)
        b.Int(*categoryId);
    else
        b.Null();
    return b.Text();
}

std::string ClearCall(int flag) { return BuildCall("work_filter_clear", flag); }
std::string LoadCall(std::int64_t serverId) { return BuildCall("work_filter_load", serverId); }
std::string StatusCall() { return BuildCall("work_filter_status"); }
std::string SaveCall(int mode) { return BuildCall("work_filter_save", mode); }

std::string SetPropertiesCall(std::int64_t id, const std::string& name, const std::string& desc, bool shortType,
                              int access) {
    // The flag picks the word: true sends SHORT, false LONG.
    return BuildCall("filter_set_properties", id, name, desc, shortType ? "SHORT" : "LONG", access);
}

std::string HistoryConfigCall(std::int64_t filterId, std::uint32_t colour, bool shade, bool history,
                              bool onlyInActive) {
    // History off wins over onlyInActive, so the band is deleted whatever that flag says.
    const char* display = !history ? "DELETE" : onlyInActive ? "N" : "Y";
    // Widening the unsigned colour to 64 bits keeps it positive: 0xFFFFFFFF is sent as 4294967295,
    // not -1.
    return BuildCall("filter_history_config", filterId, kSqlNull, static_cast<std::int64_t>(colour), shade ? "Y" : "N",
                     display);
}

std::string ExecuteCall(const RUN_ARGS& a) {
    CallBuilder b("work_filter_execute");
    b.Spaced();
    // YYYYMMDD numbers compare in calendar order. With latestDate 0 (unknown) the test can't hold,
    // so the date goes as NULL.
    if (a.filterDate > 0 && a.filterDate < a.latestDate)
        b.Int(a.filterDate);
    else
        b.Null();
    b.Str(a.passAll ? "N" : "Y");
    if (a.source > 0)
        b.Int(a.source);
    else
        b.Null();
    b.Int(a.result).Str("Y");
    return b.Text();
}

std::string ExecuteInPlaceCall(int instance) {
    // Same argument order as ExecuteCall: no date, Pass All, the instance as source, and NULL
    // where the result instance would go.
    return BuildCall("work_filter_execute", kSqlNull, "N", instance, kSqlNull, "Y");
}

// The selected bit is tested first, as the state bit means nothing without it. An id outside the
// server bitsets reads as kOff.
int StateOfBits(const CLocalFilter& f, int filterId) {
    if (!f.GetSelectedBit(filterId)) return kOff;
    return f.GetStateBit(filterId) ? kFalse : kTrue;
}

bool ApplyState(CLocalFilter& f, int filterId, int state) {
    if (StateOfBits(f, filterId) == state) return false;
    // kTrue is stored as selected 1, state 0; kFalse as 1, 1; kOff as 0, 0. Turning a condition
    // off thus clears its state bit too.
    f.SetSelectedBit(filterId, state != kOff);
    f.SetStateBit(filterId, state == kFalse);
    return true;
}

std::vector<ITEM> ReadItems(const CResultSet* set, const char* stateColumn) {
    std::vector<ITEM> items;
    if (!set) return items;
    const int idCol = set->FindColumn("filter_id");
    if (idCol < 0) return items;
    // The state column may be missing: the items are still listed, each as kOff. Without the id
    // column the list is empty.
    const int stateCol = set->FindColumn(stateColumn);
    for (int r = 0; r < set->GetStoredRowCount(); ++r) {
        const auto id = Number(set->GetCellView(r, idCol));
        // Ids are held to 32 bits because ChangeState later casts them to int for the bit
        // functions.
        if (!id || *id < 0 || *id > std::numeric_limits<std::int32_t>::max()) continue;
        items.push_back({*id, stateCol < 0 ? kOff : StateFromReply(set->GetCellView(r, stateCol))});
    }
    return items;
}

RUN_RESULT ReadRun(const CResultSet* set) {
    RUN_RESULT out;
    if (!set) return out;
    const int rows = set->GetStoredRowCount();
    for (int r = 0; r < rows; ++r)
        out.rows.push_back({set->GetField(r, "filter_desc"), set->GetField(r, "filter_state"),
                            set->GetField(r, "affected")});
    const int col = set->FindColumn("remaining");
    // Passing through atoi makes a blank or unreadable cell "0", while a reply without rows or
    // without the column leaves the text empty.
    if (rows > 0 && col >= 0) out.passed = std::to_string(std::atoi(set->GetCell(rows - 1, col).c_str()));
    return out;
}

HISTORY_SETTINGS ReadHistorySettings(const CResultSet* set, std::int64_t filterId) {
    HISTORY_SETTINGS s;
    if (!set) return s;
    const std::string id = std::to_string(filterId);
    for (int r = 0; r < set->GetStoredRowCount(); ++r) {
        // Ids are compared as text, so the reply must write them as std::to_string does: "7"
        // matches 7, "007" doesn't.
        if (!session_text::EqualNoCase(set->GetFieldView(r, "filter_id"), id)) continue;
        const std::string_view sticky = set->GetFieldView(r, "sticky");
        // The cell answers two questions: any text means there is a history, and "y" also means
        // shading. With "n" the history is on without shade.
        if (!sticky.empty()) {
            s.history = true;
            s.shade = session_text::EqualNoCase(sticky, "y");
        }
        s.staticDisplay = session_text::EqualNoCase(set->GetFieldView(r, "static_display"), "y");
        const std::string_view colour = set->GetFieldView(r, "color");
        if (!colour.empty())
            if (auto n = Number(colour)) s.colour = static_cast<std::uint32_t>(*n);
        // The first row with the id decides; later duplicates are ignored.
        break;
    }
    return s;
}

std::vector<ACCESS_ENTRY> ReadAccessEntries(const CResultSet* set) {
    // The built-in entries stand in only for a missing reply. A reply without rows gives an empty
    // list.
    if (!set) return {{"Private", 0}, {"Shared", 1}, {"Read Only", 2}};
    std::vector<ACCESS_ENTRY> out;
    const int idCol = set->FindColumn("access_id");
    for (int r = 0; r < set->GetStoredRowCount(); ++r) {
        const auto id = idCol < 0 ? std::nullopt : Number(set->GetCellView(r, idCol));
        out.push_back({set->GetField(r, "access_name"),
                       id && *id >= 0 && *id <= std::numeric_limits<std::int32_t>::max() ? static_cast<int>(*id) : 0});
    }
    return out;
}

std::string PassedMessage(int count) {
    // Only 1 takes the singular, so 0 reads "0 Stocks passed the filter".
    return count == 1 ? "1 Stock passed the filter" : std::to_string(count) + " Stocks passed the filter";
}

// ----- RunTimer

RunTimer::RunTimer(std::function<void()> run, pv::EventLoop* loop) : MessageTarget(loop), m_run(std::move(run)) {}

// Called from this destructor's body, while m_run still exists and virtual calls still reach
// RunTimer.
RunTimer::~RunTimer() { DestroyTarget(); }

// Drops the running delay and starts a full one. Changes at 0, 300 and 600 ms lead to a single run
// at about 1100 ms.
void RunTimer::Restart() {
    pv::KillTimer(GetSafeHwnd(), kRunTimerId);
    pv::SetTimer(GetSafeHwnd(), kRunTimerId, kDelayMs);
    m_pending = true;
}

void RunTimer::Stop() {
    pv::KillTimer(GetSafeHwnd(), kRunTimerId);
    m_pending = false;
}

pv::LRESULT RunTimer::WndProc(pv::UINT message, pv::WPARAM wParam, pv::LPARAM) {
    if (message == pv::WM_TIMER && wParam == kRunTimerId) {
        // Stopped before the callback, which makes the timer fire once and lets the callback call
        // Restart; stopping afterwards would cancel that new delay.
        Stop();
        if (m_run) m_run();
    }
    return 0;
}

// ----- CWorkFilterSession

CWorkFilterSession::CWorkFilterSession(Query query, CLocalFilter& filter)
    : m_query(std::move(query)), m_filter(filter) {}

// Defined here, where CResultSet is complete: the header only declares it, and the unique_ptr
// member needs the full type to delete it.
CWorkFilterSession::~CWorkFilterSession() = default;

// Takes ownership of the raw pointer the query returns. The text is passed by value because Query
// takes a reference it may change. An empty query function counts as no reply.
std::unique_ptr<CResultSet> CWorkFilterSession::Ask(std::string call) {
    return std::unique_ptr<CResultSet>(m_query ? m_query(call) : nullptr);
}

// The reply is freed at once and not looked at, so a failed call goes unnoticed here.
void CWorkFilterSession::Send(std::string call) { Ask(std::move(call)); }

bool CWorkFilterSession::Open() {
    m_categoryIds.clear();
    m_categoryNames.clear();
    if (auto cats = Ask(BuildCall("filter_view_cat"))) {
        const int idCol = cats->FindColumn("filter_cat_id");
        for (int r = 0; r < cats->GetStoredRowCount(); ++r) {
            const auto id = idCol < 0 ? std::nullopt : Number(cats->GetCellView(r, idCol));
            // A category with an unusable id still gets an entry, -1, so ids and names keep the
            // same indexes. FillItems shows such a category as empty.
            m_categoryIds.push_back(id && *id >= 0 && *id <= std::numeric_limits<std::int32_t>::max()
                                        ? static_cast<int>(*id)
                                        : -1);
            m_categoryNames.push_back(cats->GetField(r, "filter_cat_name"));
        }
    }
    SetCategory(0);
    // Asked only to learn whether the work filter holds rows; m_selected stays as it is until
    // FillSelected.
    auto whole = Ask(ViewDetailCall(std::nullopt));
    return whole && whole->GetStoredRowCount() > 0;
}

void CWorkFilterSession::SetCategory(int index) {
    m_category = index;
    FillItems();
}

void CWorkFilterSession::FillItems() {
    // Emptied before the checks, so a bad index, an unusable category or a missing reply leaves no
    // items of the previous category.
    m_items.clear();
    if (m_category < 0 || m_category >= static_cast<int>(m_categoryIds.size())) return;
    const int id = m_categoryIds[static_cast<size_t>(m_category)];
    if (id < 0) return;
    auto reply = Ask(ViewDetailCall(id));
    // This reply is read by its "State" column, the whole-filter reply in FillSelected by
    // "filter_state".
    m_items = ReadItems(reply.get(), "State");
}

void CWorkFilterSession::FillSelected() {
    auto reply = Ask(ViewDetailCall(std::nullopt));
    m_selected = ReadItems(reply.get(), "filter_state");
}

bool CWorkFilterSession::ChangeState(std::int64_t filterId, int state) {
    // Nothing is sent when the bits already agree, so repeating a state costs no server call.
    if (!ApplyState(m_filter, static_cast<int>(filterId), state)) return false;
    // Keeps the shown category in step without asking again. m_selected isn't touched and needs
    // FillSelected.
    for (ITEM& i : m_items)
        if (i.filterId == filterId) i.state = state;
    Send(SetStateCall(filterId, state));
    return true;
}

// Changes the local filter only. A run takes its mode from RUN_ARGS, so the caller must set it
// there too.
void CWorkFilterSession::SetPassAll(bool passAll) { m_filter.m_passAll = passAll ? 1 : 0; }

void CWorkFilterSession::Clear() {
    m_filter.Clear();
    // The server's filter is cleared before the two refills, which would otherwise read back the
    // old states.
    Send(ClearCall(0));
    FillItems();
    FillSelected();
}

RUN_RESULT CWorkFilterSession::Execute(const RUN_ARGS& args) {
    auto reply = Ask(ExecuteCall(args));
    return ReadRun(reply.get());
}

HISTORY_SETTINGS CWorkFilterSession::HistorySettings(std::int64_t filterId) {
    if (!m_columnsAsked) {
        // Set before the call, so the columns are asked for once per session even if no reply
        // comes; the defaults are then returned each time.
        m_columnsAsked = true;
        m_columns = Ask(BuildCall("filter_view_columns"));
    }
    return ReadHistorySettings(m_columns.get(), filterId);
}

void CWorkFilterSession::SendHistory(std::int64_t filterId, const HISTORY_SETTINGS& s, bool onlyInActive) {
    Send(HistoryConfigCall(filterId, s.colour, s.shade, s.history, onlyInActive));
    // Never reset, so it tells whether any history call was sent during the session.
    m_historyChanged = true;
}

} // namespace workfilter
