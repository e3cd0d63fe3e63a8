/*
 * Carries a list's settings from a CISList through the save dialog and back to the server and the
 * list. FillFrom copies the list into the model. Open then fills the combo entries and notes the
 * starting access, which Accept and TakeChosenList rely on. After OK, Accept turns the combo
 * selections into ids, and RunSaveListSequence sends the calls in a fixed order, since the later
 * ones need the id the first one returns. Filter alarms of a stored list bypass that sequence and
 * go to the server as soon as a box changes.
 */
#include "lists/SaveList.h"

#include <algorithm>
#include <cstdlib>

#include "lists/ISList.h"
#include "server/CallBuilder.h"
#include "server/KestroServer.h"
#include "server/SessionText.h"

namespace {

using session_text::EqualNoCase;

CKestroServer* Server() { return CISList::GetServer(); }

// The call text is taken by value, so anything the server call writes into it is dropped here.
// Code that wants the error text has to call the server itself, as RunSaveListSequence does for
// work_list_save. Without a server the result is -1, which callers treat like any other number
// below 1.
int Update(std::string call) {
    CKestroServer* server = Server();
    return server ? server->Update(call, kServerData) : -1;
}

void Execute(const std::string& call) {
    if (CKestroServer* server = Server()) server->Execute(call, kServerData);
}

// Callers also pass the model's int switches, which convert to bool first, so any non-zero value
// gives "Y".
const char* YesNo(bool flag) { return flag ? "Y" : "N"; }

}  // namespace

// A given name is returned uncut, so the 14-character limit on it has to be kept where m_name is
// filled. A title that fits keeps its blanks; only a longer one is squeezed. "Large Cap Growth
// Names" (22 characters) becomes "LargeCapGrowthNames" (19) and is then cut to "LargeCapGrowth"
// (14).
std::string SaveListName(const std::string& name, const std::string& title) {
    if (!name.empty()) return name;
    constexpr std::size_t kLongest = CSaveListModel::kNameLength;
    if (title.size() <= kLongest) return title;
    std::string squeezed;
    for (char c : title)
        if (c != ' ') squeezed += c;
    if (squeezed.size() > kLongest) squeezed.resize(kLongest);
    return squeezed;
}

bool MayWriteList(bool editable, int access) { return editable || access == CISList::kAccessShared; }

CSaveListModel::CSaveListModel() = default;
CSaveListModel::~CSaveListModel() = default;

// Call this before Open, which replaces a zero colour and records the access copied here. The
// mode, lock and pending members are not touched, so they keep what the caller set.
void CSaveListModel::FillFrom(const CISList& list) {
    m_title = list.m_title;
    m_name = list.m_name.substr(0, kNameLength);
    m_access = list.m_access;
    m_listType = list.m_listType;
    m_editable = list.m_editable ? 1 : 0;
    // A negative id becomes 0, the value the save call sends for a list that has no number yet.
    m_listId = std::max(list.m_listId, 0);
    m_history = list.m_history ? 1 : 0;
    m_sendTo = list.m_sendTo ? 1 : 0;
    // The model holds the opposite of m_static: a band that is not static shows only while the
    // list is active. RunSaveListSequence inverts it again on the way back, so both places must
    // change together.
    m_bandOnlyWhenActive = list.m_static ? 0 : 1;
    m_shadeChart = list.m_sticky ? 1 : 0;
    m_stopLossPct = list.m_stopLossPct;
    m_bandColor = list.m_color;
}

// The fallback stands in only for a missing reply. A reply without rows gives an empty combo,
// which is why Accept checks its indexes against the entry count. An id text that is not a number
// is read as 0.
std::vector<SAVE_LIST_ENTRY> CSaveListModel::LookUp(const char* name, const char* textColumn, const char* idColumn,
                                                    std::vector<SAVE_LIST_ENTRY> fallback) {
    std::unique_ptr<CResultSet> reply = AskDataServer(CallBuilder("lookup").Str(name).Text());
    if (!reply) return fallback;
    std::vector<SAVE_LIST_ENTRY> entries;
    for (int r = 0; r < reply->GetStoredRowCount(); ++r) {
        SAVE_LIST_ENTRY e;
        e.text = reply->GetField(r, textColumn);
        e.id = std::atoi(reply->GetField(r, idColumn).c_str());
        entries.push_back(std::move(e));
    }
    return entries;
}

// Runs once m_access holds the list's stored value, because m_initialAccess is what Accept
// compares with to decide whether Public is a new choice. A colour of 0 counts as not set, so a
// band colour of 0 cannot be kept through the dialog.
void CSaveListModel::Open() {
    if (m_bandColor == 0) m_bandColor = kDefaultBandColor;
    m_accessEntries = LookUp("Access", "access_name", "access_id", {{"Private", 0}, {"Shared", 1}, {"Read Only", 2}});
    m_initialAccess = m_access;
    m_typeEntries = LookUp("List Type", "list_type_name", "list_type_id",
                           {{"Normal", 1}, {"Basket", 2}, {"Portfolio", 3}, {"Index", 4}, {"Group", 5},
                            {"Sub-Sector", 6}, {"Sector", 7}, {"Dynamic", 8}});
}

std::string CSaveListModel::Caption() const {
    // Properties mode is tested first and wins when both modes are set.
    if (m_propertiesMode) return "Set List Properties";
    if (m_saveAsMode) return "Save List As";
    return "Save Stock List";
}

int CSaveListModel::IndexOfId(const std::vector<SAVE_LIST_ENTRY>& entries, int id) {
    for (std::size_t i = 0; i < entries.size(); ++i)
        if (entries[i].id == id) return static_cast<int>(i);
    return -1;
}

bool CSaveListModel::IsHistoryControl(int id) {
    using namespace savelist;
    switch (id) {
        case kBandColor:
        case kBandOnlyWhenActive:
        case kShadeChart:
        case kBandColorLabel:
        case kStopLossLabel:
        case kStopLoss:
        case kPercentLabel:
        case kStopLossSpin: return true;
        default: return false;
    }
}

bool CSaveListModel::IsEnabled(int id) const {
    using namespace savelist;
    // Another owner's list is read-only unless it is shared.
    const bool readOnly = !m_editable && m_access != CISList::kAccessShared;
    switch (id) {
        case kTitle:
        case kName:
        case kAccess:
        case kSendTo:
        case kHistory: return !readOnly;
        case kType: return !readOnly && !m_typeLocked;
        case kStopLossLabel:
        case kStopLoss:
        case kStopLossSpin:
        case kPercentLabel: return !readOnly && m_history;
        // The band controls ignore readOnly on purpose: RunSaveListSequence still stores the band
        // of a list that may not be written, provided it keeps a history.
        case kBandColor:
        case kBandOnlyWhenActive:
        case kShadeChart:
        case kBandColorLabel: return m_history != 0;
        // This is the exact opposite of the kAlarmGrid condition below, so one of the two is
        // enabled and the other is not. The alarm grid needs a stored list's id or a locked type.
        case kSaveAs: return m_listId <= 0 && !m_typeLocked;
        case kAlarmGrid: return m_listId > 0 || m_typeLocked;
        default: return true;
    }
}

// On a refusal it returns before m_listType is set, so the model is complete only after true. An
// access index outside the entries leaves m_access as it was. accessIndexOut is written only on a
// refusal, and the caller then has to move the combo to it.
bool CSaveListModel::Accept(int typeIndex, int accessIndex, int* accessIndexOut,
                            const std::function<bool()>& askPublic) {
    if (m_title.empty()) m_title = m_name;
    if (accessIndex >= 0 && accessIndex < static_cast<int>(m_accessEntries.size()))
        m_access = m_accessEntries[static_cast<std::size_t>(accessIndex)].id;
    // The question comes up only on a change to Public; a list that opened as Public passes
    // silently, and so does any list when no askPublic is given. m_initialAccess stays as it was
    // after a No, so choosing Public again asks again.
    if (m_access == CISList::kAccessPublic && m_initialAccess != CISList::kAccessPublic && askPublic &&
        !askPublic()) {
        const int readOnly = IndexOfId(m_accessEntries, CISList::kAccessReadOnly);
        // With the fixed entries, Read Only is found at index 2. Index 0 is the substitute when no
        // entry has that id, and the size check below covers an empty combo.
        const int index = readOnly >= 0 ? readOnly : 0;
        if (accessIndexOut) *accessIndexOut = index;
        if (index < static_cast<int>(m_accessEntries.size()))
            m_access = m_accessEntries[static_cast<std::size_t>(index)].id;
        return false;
    }
    // No type chosen: the type goes back as -1 (the save sends 1).
    m_listType = typeIndex >= 0 && typeIndex < static_cast<int>(m_typeEntries.size())
                     ? m_typeEntries[static_cast<std::size_t>(typeIndex)].id
                     : -1;
    return true;
}

// A list without an id cannot be named to the server yet, so the wish is only noted here and
// RunSaveListSequence sends it once the save has given a number.
void CSaveListModel::MakeDefault() {
    if (m_listId >= 1)
        AskDataServer(CallBuilder("set_default").Str("def_list_id").Int(m_listId).Text());
    else
        m_makeDefaultPending = 1;
}

// Works as MakeDefault does, with its own pending flag, so both wishes can wait for the same save.
void CSaveListModel::TagAllSubstitute() {
    if (m_listId >= 1)
        AskDataServer(CallBuilder("set_default").Str("tag_all_list_id").Int(m_listId).Text());
    else
        m_tagAllPending = 1;
}

// Needs the access entries from Open to turn the rights text into an id. Taking a list sets
// m_listId, so the following save is sent under that list's number. With no list chosen, only the
// id and the mode are reset and the typed title and name stay.
int CSaveListModel::TakeChosenList(const CHOSEN_LIST& chosen) {
    if (chosen.listId < 1) {
        m_listId = 0;
        m_saveAsMode = 0;
        return -1;
    }
    m_listId = chosen.listId;
    m_saveAsMode = 1;
    m_title = chosen.title;
    m_name = chosen.name.substr(0, kNameLength);
    m_history = chosen.history;
    m_sendTo = chosen.sendTo;
    m_listType = chosen.listType;
    // An empty text is a prefix of every entry and would pick the first one, so it is turned away
    // before the search.
    if (chosen.rights.empty()) return -1;
    for (std::size_t i = 0; i < m_accessEntries.size(); ++i) {
        const std::string& text = m_accessEntries[i].text;
        // Rights may be a shortened form of the entry's text, in any case: "read" matches "Read
        // Only" and gives index 2 among the fixed entries. The length test keeps a longer rights
        // text from being compared with a shorter entry. The first match wins.
        if (text.size() >= chosen.rights.size() &&
            EqualNoCase(std::string_view(text).substr(0, chosen.rights.size()), chosen.rights)) {
            m_access = m_accessEntries[i].id;
            return static_cast<int>(i);
        }
    }
    return -1;
}

// Builds the grid in two steps: one call gives the filter items as rows, a second gives the list's
// stored states, which are joined to the rows by filter id. Rows are rebuilt from nothing each
// time, so row numbers and references from before the call no longer hold.
void CSaveListModel::LoadFilterAlarms() {
    m_alarms.clear();
    m_filterItems.reset();
    if (m_listId < 1) {
        m_alarmsLoaded = 1;
        return;
    }
    const std::string allItems = CallBuilder("work_filter_view_detail").Int(1).Text();
    std::unique_ptr<CResultSet> items =
        AskDataServer(m_showAllFilterItems ? allItems
                                           : CallBuilder("filter_alarm_view")
                                                 .Int(0)
                                                 .Null()
                                                 .Str("FILTER_ITEM")
                                                 .Str("ADHOC")
                                                 .Null()
                                                 .Null()
                                                 .Text());
    // No default items on the first fill: every item of the work filter.
    if ((!items || items->GetStoredRowCount() == 0) && !m_alarmsLoaded && !m_showAllFilterItems) {
        m_showAllFilterItems = 1;
        items = AskDataServer(allItems);
    }
    if (items) {
        // Without this column every row keeps filterId 0. The states then cannot be joined, and
        // SetAlarm refuses those rows.
        const bool hasIds = items->FindColumn("filter_id") >= 0;
        for (int r = 0; r < items->GetStoredRowCount(); ++r) {
            SAVE_LIST_ALARM a;
            a.filterName = items->GetField(r, "filter_name");
            if (hasIds) a.filterId = std::atoi(items->GetField(r, "filter_id").c_str());
            m_alarms.push_back(std::move(a));
        }
        // The move leaves `items` null, so the rows have to be read before it.
        m_filterItems = std::move(items);
        std::unique_ptr<CResultSet> states = AskDataServer(CallBuilder("filter_alarm_view")
                                                               .Int(m_listId)
                                                               .Null()
                                                               .Str("LIST_FILTER_ITEM")
                                                               .Null()
                                                               .Null()
                                                               .Null()
                                                               .Text());
        if (states && hasIds) {
            for (int r = 0; r < states->GetStoredRowCount(); ++r) {
                const int id = std::atoi(states->GetField(r, "filter_id").c_str());
                auto it = std::find_if(m_alarms.begin(), m_alarms.end(),
                                       [id](const SAVE_LIST_ALARM& a) { return a.filterId == id; });
                // A stored state may belong to a filter that is not among the items shown, for
                // example while only the default items are listed. It is passed over and stays on
                // the server.
                if (it == m_alarms.end()) continue;
                const std::string state = states->GetField(r, "filter_state");
                if (EqualNoCase(state, "y"))
                    it->onTrue = true;
                else if (EqualNoCase(state, "n"))
                    it->onFalse = true;
            }
        }
    }
    m_alarmsLoaded = 1;
}

// The grid's row number is used directly as the index into m_alarms, so the grid must show the
// rows in that order. With no list id only the flags change and nothing is sent.
bool CSaveListModel::SetAlarm(int row, int column, bool checked) {
    if (column != 2 && column != 3) return false;
    if (row < 0 || row >= static_cast<int>(m_alarms.size())) return false;
    SAVE_LIST_ALARM& a = m_alarms[static_cast<std::size_t>(row)];
    if (a.filterId <= 0) return false;
    const char* state = column == 2 ? "Y" : "N";
    (column == 2 ? a.onTrue : a.onFalse) = checked;
    if (checked) {
        // The two alarm columns exclude each other.
        (column == 2 ? a.onFalse : a.onTrue) = false;
        if (m_listId > 0)
            Execute(CallBuilder("filter_alarm_set_properties")
                        .Int(m_listId)
                        .Int(a.filterId)
                        .Str("LIST_FILTER_ITEM")
                        .Str(state)
                        .Int(0)
                        .Str("DAILY_DIGEST")
                        .Text());
    } else if (m_listId > 0) {
        // The delete names no state: the two columns exclude each other, so a filter has one alarm
        // at most and clearing either box removes it.
        Execute(CallBuilder("filter_alarm_delete").Int(m_listId).Int(a.filterId).Str("LIST_FILTER_ITEM").Text());
    }
    return true;
}

// The flag is set first because LoadFilterAlarms reads it to choose the call.
void CSaveListModel::ShowAllFilterItems(bool all) {
    m_showAllFilterItems = all ? 1 : 0;
    LoadFilterAlarms();
}

void CSaveListModel::ClearFilterAlarms() {
    // The null stands where SetAlarm sends one filter's id, so the call is not limited to a single
    // filter. The reload afterwards makes the grid show what the server now holds.
    if (m_listId > 0) Update(CallBuilder("filter_alarm_delete").Int(m_listId).Null().Str("LIST_FILTER_ITEM").Text());
    LoadFilterAlarms();
}

// Returns at one of three points: after a failed save, after storing only the band of a list that
// may not be written, or at the end. A failed save can be told by `written` being true with listId
// 0, since `failure` may be empty. The model is const, so its pending flags remain set afterwards.
SAVE_LIST_OUTCOME RunSaveListSequence(CISList& list, const CSaveListModel& d, SaveListCaller caller) {
    SAVE_LIST_OUTCOME out;
    const int listType = d.m_listType < 1 ? 1 : d.m_listType;
    const int access = std::max(d.m_access, 0);
    int listId = std::max(d.m_listId, 0);
    const bool saveAs = caller == SaveListCaller::SaveAs;
    // What the list held before the dialog decides whether it may be written.
    const bool mayWrite = saveAs || MayWriteList(list.m_editable, list.m_access);
    // Worked out once, so that both server calls and the list itself get the same name.
    const std::string name = SaveListName(d.m_name, d.m_title);
    int last = 0;  // the number the last update gave

    if (mayWrite) {
        // Must come before the call is built: the instance id goes into it and later picks this
        // list's row out of the reply.
        list.EnsureInstance();
        // Save As puts the list into set 1. Other callers keep the list's own set, with 1 in place
        // of a set number below 1.
        const int listSet = saveAs ? 1 : (list.m_listSetId > 0 ? list.m_listSetId : 1);
        std::string call = CallBuilder("work_list_save")
                               .Spaced()
                               .Int(list.m_instanceId)
                               .Int(listId)
                               .Str(name)
                               .Str(d.m_title)
                               .Int(listSet)
                               .Int(listType)
                               .Text();
        // The server call may replace the text in `call` with an error text. This copy is what
        // shows the difference after a failure.
        const std::string sent = call;
        int newId = -1;
        CKestroServer* server = Server();
        if (server && server->IsConnected()) {
            std::unique_ptr<CResultSet> reply(server->Query(call, kServerData));
            // The reply is used only when the row is 0 or more, so FindInstanceRow has to give a
            // negative row for a null reply. newId then stays -1 and the save counts as failed.
            const int row = CISList::FindInstanceRow(reply.get(), list.m_instanceId);
            if (row >= 0) reply->GetIntField(row, "list_id", &newId);
        } else if (server) {
            newId = server->Update(call, kServerData);
        }
        out.written = true;
        if (newId <= 0) {
            // The failed save names the server's error text; nothing more is stored.
            if (!call.empty() && call != sent) out.failure = call;
            return out;
        }
        last = newId;
        out.showTitle = true;
        // A list that already had a number keeps it; only a new list takes the returned one.
        if (listId <= 0) listId = newId;
    } else if (saveAs) {
        out.showTitle = true;
    }

    if (mayWrite && listId > 0) {
        list.m_listId = listId;
        list.m_title = d.m_title;
        list.m_name = name;
        list.m_listType = listType;
        list.m_access = access;
        list.m_history = d.m_history != 0;
        list.m_static = d.m_bandOnlyWhenActive == 0;
        list.m_sticky = d.m_shadeChart != 0;
        // With the daily history off, the list keeps its earlier colour instead of taking the
        // dialog's.
        if (d.m_history) list.m_color = d.m_bandColor;
        list.m_sendTo = d.m_sendTo != 0;
        list.m_stopLossPct = d.m_stopLossPct;
        list.m_modified = false;
        if (saveAs) list.m_editable = true;
        const int result = Update(CallBuilder("list_set_properties")
                                      .Int(listId)
                                      .Str(name)
                                      .Str(d.m_title)
                                      .Null()
                                      .Int(listType)
                                      .Int(access)
                                      .Null()
                                      .Str(YesNo(d.m_history))
                                      .Str(YesNo(d.m_sendTo))
                                      .Int(d.m_stopLossPct)
                                      .Text());
        // Only a positive result replaces the id. After 0 or -1 the number from work_list_save
        // stays valid, but `last` still records the result for the Save As step below.
        if (result > 0) {
            listId = result;
            list.m_listId = result;
        }
        last = result;
    } else if (!mayWrite && list.m_history && list.m_listId > 0) {
        // Only the band of a list that keeps a history is stored.
        const bool shown = d.m_bandOnlyWhenActive == 0;
        // `list` still holds the values from before the dialog, so an unchanged band costs no
        // server call.
        if (d.m_bandColor != list.m_color || (d.m_shadeChart != 0) != list.m_sticky || shown != list.m_static) {
            list.m_color = d.m_bandColor;
            list.m_sticky = d.m_shadeChart != 0;
            list.m_static = shown;
            last = Update(CallBuilder("list_history_config")
                              .Int(list.m_listId)
                              .Null()
                              .Int(list.m_color)
                              .Str(YesNo(list.m_sticky))
                              .Str(YesNo(list.m_static))
                              .Text());
        }
        out.listId = list.m_listId;
        // Leaves before the pending choices are handled. For a model filled from this list none
        // are waiting, because MakeDefault and TagAllSubstitute send at once when the id is 1 or
        // more.
        return out;
    }
    if (mayWrite && listId > 0 && d.m_history)
        last = Update(CallBuilder("list_history_config")
                          .Int(listId)
                          .Null()
                          .Int(d.m_bandColor)
                          .Str(YesNo(d.m_shadeChart))
                          .Str(YesNo(d.m_bandOnlyWhenActive == 0))
                          .Text());
    // Save As names the list by the number the last update gave.
    const int defaultId = saveAs ? last : listId;
    // A Save As whose last update gave 0 or -1 skips both choices. Other callers use listId, which
    // holds the number even when a later update failed.
    if (defaultId > 0) {
        if (d.m_makeDefaultPending)
            AskDataServer(CallBuilder("set_default").Str("def_list_id").Int(defaultId).Text());
        if (d.m_tagAllPending)
            AskDataServer(CallBuilder("set_default").Str("tag_all_list_id").Int(defaultId).Text());
    }
    out.listId = listId;
    return out;
}
