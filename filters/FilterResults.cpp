/*
 * Builds the calls for a security's filter results and alarms, and turns the replies into rows
 * ready for display. CFilterResultsModel keeps the security given to Show, and its later alarm
 * calls refer to that one, so Show has to come before them. Queries return a reply that is freed
 * here once it is read, while alarm changes are sent without looking at a result. The alarm
 * functions do not read the display again; Refresh does that.
 */
#include "filters/FilterResults.h"

#include "server/CallBuilder.h"
#include "server/ResultSet.h"
#include "server/SessionText.h"

#include <cstdlib>
#include <memory>

namespace filterresults {

namespace {

constexpr std::uint32_t Rgb(unsigned r, unsigned g, unsigned b) { return r | (g << 8) | (b << 16); }

constexpr std::uint32_t kDefaultColours[12] = {
    Rgb(0, 255, 255),   Rgb(255, 0, 255),   Rgb(255, 255, 0),   Rgb(128, 0, 128), Rgb(0, 128, 128), Rgb(192, 192, 192),
    Rgb(166, 202, 240), Rgb(192, 255, 192), Rgb(255, 0, 128), Rgb(128, 128, 0), Rgb(0, 255, 0),   Rgb(255, 0, 0)};

bool IsYes(std::string_view cell) { return session_text::EqualNoCase(cell, "y"); }
bool IsNo(std::string_view cell) { return session_text::EqualNoCase(cell, "n"); }

// Adds the security as the first argument and returns the same builder, so callers go on chaining
// the remaining arguments.
CallBuilder& AddSecurity(CallBuilder& b, const SECURITY& sec) {
    if (sec.id >= 1) return b.Int(sec.id);
    return b.Call(CallBuilder("fn_security_id").Str(sec.symbol).Null());
}

// A COLORREF written as a decimal number; false for anything else.
bool ReadColour(std::string_view cell, std::uint32_t* out) {
    // Ten digits are the length of the largest 32-bit number, 4294967295, so longer text is
    // refused and the 64-bit sum cannot overflow.
    if (cell.empty() || cell.size() > 10) return false;
    std::uint64_t v = 0;
    for (char c : cell) {
        if (c < '0' || c > '9') return false;
        v = v * 10 + static_cast<unsigned>(c - '0');
    }
    // Ten digits can still be too large for 32 bits: 4294967296 is refused here.
    if (v > 0xFFFFFFFFu) return false;
    *out = static_cast<std::uint32_t>(v);
    return true;
}

} // namespace

// The remainder of a negative number is negative in C++, so 12 is added before the second
// remainder: -1 gives colour 11, and 12 gives colour 0 again.
std::uint32_t DefaultColour(int n) { return kDefaultColours[((n % 12) + 12) % 12]; }

std::string ViewSecurityCall(const SECURITY& sec, bool all) {
    CallBuilder b("filter_view_security");
    AddSecurity(b, sec).Int(-1).Null().Str(all ? "ALL" : "PASS_ONLY");
    return b.Text();
}

std::string AlarmSetCall(const SECURITY& sec, int item, bool onTrue) {
    CallBuilder b("filter_alarm_set_properties");
    AddSecurity(b, sec).Int(item).Str("FILTER_ITEM").Str(onTrue ? "Y" : "N").Int(0).Str("DAILY_DIGEST");
    return b.Text();
}

std::string AlarmDeleteCall(const SECURITY& sec, int item) {
    CallBuilder b("filter_alarm_delete");
    AddSecurity(b, sec).Int(item).Str("FILTER_ITEM");
    return b.Text();
}

// NULL for both item and kind widens the deletion from one alarm to all of the security's alarms.
std::string AlarmDeleteAllCall(const SECURITY& sec) {
    CallBuilder b("filter_alarm_delete");
    AddSecurity(b, sec).Null().Null();
    return b.Text();
}

std::string DefaultsViewCall() {
    return BuildCall("filter_alarm_view", 0, kSqlNull, "FILTER_ITEM", "ADHOC", kSqlNull, kSqlNull);
}
std::string DefaultSetCall(int item, bool onTrue) {
    return BuildCall("filter_alarm_set_properties", 0, item, "FILTER_ITEM", onTrue ? "Y" : "N", 0, "DAILY_DIGEST");
}
std::string DefaultDeleteCall(int item) { return BuildCall("filter_alarm_delete", 0, item, "FILTER_ITEM"); }
std::string DefaultsClearCall() { return BuildCall("filter_alarm_delete", 0, kSqlNull, kSqlNull); }
// NULL in the security's place reaches every security, where the 0 of DefaultsClearCall reaches
// the defaults only. The two must not be confused.
std::string ClearEverySecurityCall() { return BuildCall("filter_alarm_delete", kSqlNull, kSqlNull, kSqlNull); }

DISPLAY ReadDisplay(const CResultSet* set, bool alarmView) {
    DISPLAY d;
    if (!set) return d;
    d.replied = true;
    const int rows = set->GetStoredRowCount();
    const int alarmCol = set->FindColumn("fa_filter_state");
    // Without the alarm column each row counts as having no alarm, so the alarm view comes out
    // empty. The view points into the reply and is valid only while that lives.
    auto alarmOf = [&](int r) { return alarmCol < 0 ? std::string_view() : set->GetCellView(r, alarmCol); };
    if (alarmView) {
        for (int r = 0; r < rows; ++r)
            if (!alarmOf(r).empty()) ++d.rowCount;
    } else {
        d.rowCount = rows;
    }
    int wells = 0;
    for (int r = 0; r < rows; ++r) {
        const std::string_view alarm = alarmOf(r);
        if (alarmView && alarm.empty()) continue;
        const int id = ReplyAtoi(set->GetField(r, "filter_id"));
        // Rows without a usable item id are left out, since the alarm calls need an id above 0.
        if (id <= 0) continue;
        ROW row;
        row.filterId = id;
        row.title = set->GetField(r, "filter_name");
        const std::string_view state = set->GetFieldView(r, "filter_state");
        row.state = IsYes(state) ? "TRUE" : IsNo(state) ? "FALSE" : "";
        if (IsYes(set->GetFieldView(r, "history_enabled"))) {
            row.history = true;
            row.showHistory = IsYes(set->GetFieldView(r, "static_display"));
            // A missing or damaged colour falls back to the default for this history row's
            // position, counted over history rows only.
            if (!ReadColour(set->GetFieldView(r, "color"), &row.colour)) row.colour = DefaultColour(wells);
            // History rows past the limit keep their check box but get no well. The counter goes
            // on, so their default colours still cycle.
            if (wells < kMaxWells) row.well = wells;
            ++wells;
        }
        row.alarmTrue = IsYes(alarm);
        row.alarmFalse = IsNo(alarm);
        d.rows.push_back(std::move(row));
    }
    // When any row was filled, the count drops to the filled ones: 5 reply rows with 2 lacking an
    // id give 3. When none was, the count taken from the reply stays.
    if (!d.rows.empty()) d.rowCount = static_cast<int>(d.rows.size());
    return d;
}

DISPLAY CFilterResultsModel::Show(const std::string& symbol, int id, const std::string& name) {
    m_sec.symbol = symbol;
    m_sec.id = id;
    m_name = name;
    std::string call = ViewSecurityCall(m_sec, ShowsAll());
    // The reply is owned here and freed on return; the display holds its own strings.
    std::unique_ptr<CResultSet> reply(m_query(call));
    return ReadDisplay(reply.get(), m_alarmView);
}

DISPLAY CFilterResultsModel::Refresh() {
    if (m_sec.symbol.empty()) return DISPLAY();
    // Passes the kept members back into Show, which assigns them to themselves; that leaves the
    // strings unchanged.
    return Show(m_sec.symbol, m_sec.id, m_name);
}

void CFilterResultsModel::ChoosePassed() {
    m_alarmView = false;
    m_mode = 0;
    m_modeChosen = true;
}
void CFilterResultsModel::ChooseAll() {
    m_alarmView = false;
    m_mode = kModeAll;
    m_modeChosen = true;
}
// Leaves the mode and its chosen flag alone, so the alarm view does not cause a mode to be written
// back.
void CFilterResultsModel::ChooseAlarms() { m_alarmView = true; }

bool CFilterResultsModel::AlarmChecked(int item, bool onTrue, bool checked) {
    if (item <= 0) return false;
    std::string call = checked ? AlarmSetCall(m_sec, item, onTrue) : AlarmDeleteCall(m_sec, item);
    m_send(call);
    return true;
}

void CFilterResultsModel::SaveItemToDefaults(int item, bool alarmTrue, bool alarmFalse) {
    if (item <= 0) return;
    // TRUE wins when both flags are set, and with neither set the item's default is deleted.
    std::string call = alarmTrue    ? DefaultSetCall(item, true)
                       : alarmFalse ? DefaultSetCall(item, false)
                                    : DefaultDeleteCall(item);
    m_send(call);
}

// The defaults are read before the clearing call, so a failed query leaves the security's alarms
// as they were.
bool CFilterResultsModel::SetAlarmsFromDefaults() {
    std::string view = DefaultsViewCall();
    std::unique_ptr<CResultSet> defaults(m_query(view));
    if (!defaults) return false;
    std::string clear = AlarmDeleteAllCall(m_sec);
    m_send(clear);
    // The old alarms are already cleared at this point. A reply without the id column holds
    // nothing to copy, and the result is still true.
    if (defaults->FindColumn("filter_id") < 0) return true;
    for (int r = 0; r < defaults->GetStoredRowCount(); ++r) {
        CallBuilder b("filter_alarm_set_properties");
        // The default's state cell is passed on as the server gave it, with the kept security in
        // place of number 0.
        AddSecurity(b, m_sec)
            .Int(ReplyAtoi(defaults->GetField(r, "filter_id")))
            .Str("FILTER_ITEM")
            .Str(defaults->GetField(r, "filter_state"))
            .Int(0)
            .Str("DAILY_DIGEST");
        std::string call = b.Text();
        m_send(call);
    }
    return true;
}

void CFilterResultsModel::ClearAlarms() {
    std::string call = AlarmDeleteAllCall(m_sec);
    m_send(call);
}
void CFilterResultsModel::ClearDefaults() {
    std::string call = DefaultsClearCall();
    m_send(call);
}
void CFilterResultsModel::ClearEverySecurity() {
    std::string call = ClearEverySecurityCall();
    m_send(call);
}

} // namespace filterresults
