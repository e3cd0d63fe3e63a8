// CISList: instance management, loading, editing, combining and browsing of
// one server work-list instance.
#include "lists/ISList.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <utility>

#include "platform/base/Prompt.h"
#include "server/CallBuilder.h"
#include "server/KestroServer.h"
#include "server/SessionText.h"
#include "server/TextUtil.h"
#include "server/WorkListInstances.h"

// Borrowed: SetServer swaps the pointer and hands back the old one, and the class does not delete
// it.
CKestroServer* CISList::s_server = nullptr;
int& CISList::s_nextInstanceId = worklist::g_nextInstanceId;

namespace {

// Each callback may be empty, and calling an empty std::function throws, so DeleteSymbols tests
// each one before use.
ListStatusProgress g_statusProgress;

// Accepts a single y in either case; a spelled-out yes counts as no, which matters for columns
// that use the whole word.
bool IsYes(std::string_view cell) { return session_text::EqualNoCase(cell, "y"); }

// The cell of `name` in `row` when the column exists.
bool IntOf(const CResultSet& set, int row, const char* name, int* out) { return set.GetIntField(row, name, out); }

// A missing column leaves *out as it was, so the caller keeps its former value; an empty cell in
// an existing column does overwrite it.
bool TextOf(const CResultSet& set, int row, const char* name, std::string* out) {
    const int col = set.FindColumn(name);
    if (col < 0) return false;
    *out = set.GetCell(row, col);
    return true;
}

}  // namespace

// Returns the session installed before, so that a caller can put it back later.
CKestroServer* CISList::SetServer(CKestroServer* server) {
    CKestroServer* previous = s_server;
    s_server = server;
    return previous;
}

void CISList::SetStatusProgress(ListStatusProgress progress) { g_statusProgress = std::move(progress); }

// The caller owns the result. The session may write an error text over the call it is given, and
// here that text dies with the local copy; Save talks to the session directly because it wants to
// show it.
CResultSet* CISList::Query(std::string call) {
    if (!s_server) return nullptr;
    return s_server->Query(call, kServerData);
}

std::unique_ptr<CResultSet> AskDataServer(std::string call) {
    CKestroServer* server = CISList::GetServer();
    if (!server) return nullptr;
    int unused = 0;
    return std::unique_ptr<CResultSet>(server->QueryDataEx(call, &unused));
}

CResultSet* CISList::QueryConnected(std::string call) { return AskDataServer(std::move(call)).release(); }

// Afterwards both handles name the same instance, so one of them has to give up its number before
// it is destroyed. The number the target held is overwritten without a release call. The cursor
// row is copied deeply, because each handle owns its own.
CISList& CISList::operator=(const CISList& other) {
    if (this == &other) return *this;
    CopyProperties(other);
    m_instanceId = other.m_instanceId;
    m_sortMode = other.m_sortMode;
    m_modified = other.m_modified;
    m_isFindResult = other.m_isFindResult;
    m_quickFilterButton = other.m_quickFilterButton;
    m_current.reset(other.m_current ? new CResultSet(*other.m_current) : nullptr);
    return *this;
}

CISList::~CISList() { ReleaseInstance(); }

// ----- instance management -----

void CISList::ReleaseInstance() {
    // On these exits the number stays as it is. After the reset call it becomes -1, so a second
    // release, such as the destructor's after an explicit one, sends nothing.
    if (m_instanceId < 0 || !s_server || !s_server->IsLoggedOn()) return;
    s_server->Execute(BuildCall("work_list_reset", m_instanceId), kServerData);
    m_instanceId = -1;
}

// A handle that already has a number keeps it, so loads and edits can call this first without
// losing their instance.
void CISList::EnsureInstance() {
    if (m_instanceId < 0) m_instanceId = AllocateInstanceId();
}

int CISList::AllocateInstanceId() {
    // Instance 0 is used to obtain the instance table, as in UpdateFromInstanceTable; the shared
    // allocator picks a number from it and is handed null when there was no reply.
    std::unique_ptr<CResultSet> table(Query(BuildCall("work_list_clear", 0)));
    return worklist::AllocateInstanceId(table.get());
}

void CISList::Reset(int minimumInstance) {
    ClearProperties();
    m_listId = 0;
    // ClearProperties leaves the list set alone, so starting over has to zero it here.
    m_listSetId = 0;
    if (m_instanceId < 0) {
        // The minimum raises a low number: with 2, an allocated 1 becomes 2 and an allocated 7
        // stays 7.
        m_instanceId = std::max(AllocateInstanceId(), minimumInstance);
        return;
    }
    // The reply is not read, but Query hands over ownership, so it must be deleted; deleting null
    // is harmless.
    delete Query(BuildCall("work_list_clear", m_instanceId));
}

// Returns the list's description and browse state to those of a blank list, but keeps
// m_instanceId, because the loaders call this after EnsureInstance and then load into that number.
// m_listSetId is kept as well.
void CISList::ClearProperties() {
    m_listId = 0;
    m_title.clear();
    m_name.clear();
    m_description.clear();
    m_access = 0;
    m_listType = 1;
    m_editable = true;
    m_sendTo = m_history = m_static = m_sticky = false;
    m_color = 0;
    m_lastDate = 0;
    m_sortMode = 0;
    m_stopLossPct = 0;
    m_count = 0;
    m_position = -1;
    m_current.reset();
    m_modified = false;
    m_isFindResult = false;
    m_quickFilterButton = 0;
}

// Leaves out the instance number, sort mode, cursor row and the modified, find and quick-filter
// marks. A handle can thus describe itself like another list while keeping its own instance, which
// CListBrowser::Remove depends on.
void CISList::CopyProperties(const CISList& other) {
    m_listId = other.m_listId;
    m_listSetId = other.m_listSetId;
    m_title = other.m_title;
    m_name = other.m_name;
    m_access = other.m_access;
    m_listType = other.m_listType;
    m_editable = other.m_editable;
    m_sendTo = other.m_sendTo;
    m_history = other.m_history;
    m_static = other.m_static;
    m_sticky = other.m_sticky;
    m_color = other.m_color;
    m_lastDate = other.m_lastDate;
    m_description = other.m_description;
    m_stopLossPct = other.m_stopLossPct;
    m_count = other.m_count;
    m_position = other.m_position;
}

void CISList::HandOver(CISList* receiver) {
    *receiver = *this;
    m_instanceId = -1;
}

// ----- reading rows -----

int CISList::FindInstanceRow(const CResultSet* set, int instance) {
    // A null set, a missing column and an absent instance all give -1, so callers can pass a reply
    // unchecked and test one value.
    if (!set) return -1;
    const int col = set->FindColumn("instance_id");
    if (col < 0) return -1;
    for (int r = 0; r < set->GetStoredRowCount(); ++r)
        if (ReplyAtoi(set->GetCell(r, col)) == instance) return r;
    return -1;
}

// For example "percent_change" gives 5 with "y" and 4 with "n". Group and size ignore the
// direction, and an unknown word returns the mode passed in.
int CISList::SortModeOf(const std::string& sortBy, const std::string& ascending, int mode) {
    const bool up = IsYes(ascending);
    using session_text::EqualNoCase;
    if (EqualNoCase(sortBy, "alpha")) return up ? 1 : 2;
    if (EqualNoCase(sortBy, "price")) return up ? mode : 3;
    if (EqualNoCase(sortBy, "percent_change")) return up ? 5 : 4;
    if (EqualNoCase(sortBy, "change")) return up ? 7 : 6;
    if (EqualNoCase(sortBy, "group")) return 8;
    if (EqualNoCase(sortBy, "size")) return 9;
    return mode;
}

int CISList::ParseListDate(const std::string& text) {
    auto number = [&](size_t at, size_t n) { return std::atoi(text.substr(at, n).c_str()); };
    // Two layouts are read. "2024-03-15 10:20:30" has 19 characters and gives 2024 * 10000 + 3 *
    // 100 + 15 = 20240315; "20240315" gives the same through the branch below. The length tests
    // also keep substr from starting past the end, which would throw.
    if (text.size() == 19 || (text.size() > 9 && text.find('-') != std::string::npos))
        return number(0, 4) * 10000 + number(5, 2) * 100 + number(8, 2);
    if (text.size() >= 8) return number(0, 4) * 10000 + number(4, 2) * 100 + number(6, 2);
    return 0;
}

int CISList::AccessOfRights(const std::string& rights) {
    using session_text::EqualNoCase;
    if (EqualNoCase(rights, "shared")) return kAccessShared;
    if (EqualNoCase(rights, "read_only")) return kAccessReadOnly;
    if (EqualNoCase(rights, "public")) return kAccessPublic;
    if (EqualNoCase(rights, "shared d&e")) return kAccessSharedDE;
    // Any word not matched above is treated as private, the most restrictive reading.
    return kAccessPrivate;
}

void CISList::ReadLoadRow(const CResultSet& set, LoadKind kind) {
    // Without a row for this instance the handle stays as the caller left it.
    const int row = FindInstanceRow(&set, m_instanceId);
    if (row < 0) return;
    IntOf(set, row, "security_count", &m_count);
    int index = 0;
    // item_index counts from 1 and m_position from 0, with -1 for not started. An index of 5
    // becomes 4 in each case that reads it. They differ at index 1: List gives -1, so that Next
    // begins with the first symbol, Reload keeps the old position, and ByName gives 0.
    switch (kind) {
        case LoadKind::List:
            if (IntOf(set, row, "item_index", &index)) m_position = index <= 1 ? -1 : index - 1;
            break;
        case LoadKind::Merge:
            m_position = -1;
            break;
        case LoadKind::Reload:
            if (IntOf(set, row, "item_index", &index) && index > 1) m_position = index - 1;
            break;
        case LoadKind::ByName:
            if (IntOf(set, row, "item_index", &index) && index >= 1) m_position = index - 1;
            break;
    }
    // Reload keeps the names, type and access the handle already has, and a load by name does not
    // take them from the row.
    if (kind == LoadKind::List || kind == LoadKind::Merge) {
        TextOf(set, row, "list_name", &m_name);
        TextOf(set, row, "list_desc", &m_title);
        IntOf(set, row, "list_type_id", &m_listType);
        IntOf(set, row, "access_id", &m_access);
    }
    IntOf(set, row, "stop_loss_pct", &m_stopLossPct);
    const std::string sortBy = set.GetField(row, "sort_by");
    if (sortBy.empty()) return;
    m_sortMode = SortModeOf(sortBy, set.GetField(row, "ascending"), m_sortMode);
}

// ----- loading -----

bool CISList::Load(int listId, bool asList) {
    EnsureInstance();
    // Clearing comes before the query, so a failed load leaves a blank handle with list id 0
    // instead of the former list's names.
    if (asList) ClearProperties();
    std::unique_ptr<CResultSet> reply(Query(CallBuilder("work_list_load").Spaced().Int(m_instanceId).Int(listId).Int(asList ? 1 : 0)));
    if (!reply) return false;
    ReadLoadRow(*reply, asList ? LoadKind::List : LoadKind::Merge);
    // After a merge the instance no longer stands for one stored list. The -1 makes Save and
    // Reload refuse it.
    m_listId = asList ? listId : -1;
    return true;
}

// Needs a handle tied to one stored list: m_listId is 0 after a clear and -1 after a merge or a
// load by name, and both are refused. Unlike Load it does not clear the properties first.
bool CISList::Reload() {
    if (m_listId < 1) return false;
    EnsureInstance();
    std::unique_ptr<CResultSet> reply(Query(CallBuilder("work_list_load").Spaced().Int(m_instanceId).Int(m_listId).Int(1)));
    if (!reply) return false;
    ReadLoadRow(*reply, LoadKind::Reload);
    return true;
}

bool CISList::LoadByName(const std::string& name, bool asList) {
    EnsureInstance();
    if (asList) ClearProperties();
    CallBuilder call("work_list_load");
    // The server turns the name into a list id inside the same call, so the client does not learn
    // the id and has to store -1 below.
    call.Int(m_instanceId).Call(CallBuilder("fn_get_list_id").Str(name)).Spaced().Int(asList ? 1 : 0);
    std::unique_ptr<CResultSet> reply(Query(call));
    if (!reply) return false;
    ReadLoadRow(*reply, LoadKind::ByName);
    m_listId = -1;
    return true;
}

bool CISList::LoadChanges(const std::string& listName, const std::string& kind, bool asList) {
    EnsureInstance();
    if (asList) ClearProperties();
    CallBuilder call("work_list_load_changes");
    call.Int(m_instanceId).Call(CallBuilder("fn_get_list_id").Str(listName)).Int(asList ? 1 : 0).Str(kind).Null().Null();
    std::unique_ptr<CResultSet> reply(Query(call));
    if (!reply) return false;
    const int row = FindInstanceRow(reply.get(), m_instanceId);
    // The count is the only value taken from the reply; position, names and sort mode stay as they
    // were or as ClearProperties set them.
    if (row >= 0) IntOf(*reply, row, "security_count", &m_count);
    m_listId = -1;
    return true;
}

void CISList::SetFromInstanceRow(const CResultSet* set, int row) {
    if (!set) return;
    // A negative row means that the handle looks up its own row; a row given by the caller is used
    // without comparing its instance number.
    if (row < 0) row = FindInstanceRow(set, m_instanceId);
    if (row < 0 || row >= set->GetStoredRowCount()) return;
    const CResultSet& s = *set;
    IntOf(s, row, "list_id", &m_listId);
    m_title = s.GetField(row, "list_desc");
    m_name = s.GetField(row, "list_name");
    IntOf(s, row, "security_count", &m_count);
    int index = 0;
    if (IntOf(s, row, "item_index", &index)) m_position = index <= 1 ? -1 : index - 1;
    if (!IntOf(s, row, "list_type_id", &m_listType)) m_listType = 1;
    if (!IntOf(s, row, "access_id", &m_access)) m_access = 0;
    if (!IntOf(s, row, "stop_loss_pct", &m_stopLossPct)) m_stopLossPct = 0;
    int owner = 0;
    IntOf(s, row, "owner_id", &owner);
    const auto user = s_server ? static_cast<std::uint16_t>(s_server->m_logonId) : std::uint16_t{0};
    // The owner and the logon number are compared by their low 16 bits: an owner of 65541 (65536 +
    // 5) matches logon 5.
    m_editable = static_cast<std::uint16_t>(owner) == user;
    m_sortMode = SortModeOf(s.GetField(row, "sort_by"), s.GetField(row, "ascending"), m_sortMode);
    m_sendTo = IsYes(s.GetFieldView(row, "send_to"));
    m_history = IsYes(s.GetFieldView(row, "audit_changes"));
    m_lastDate = ParseListDate(s.GetField(row, "last_date"));
    IntOf(s, row, "list_set_id", &m_listSetId);
}

// Reads rows whose columns carry display headings and whose list type and rights are words. List
// id, position and sort mode are not touched, so they must come from elsewhere.
void CISList::SetFromPropertyRow(const CResultSet* set, int row) {
    if (!set) return;
    if (row < 0) row = FindInstanceRow(set, m_instanceId);
    if (row < 0 || row >= set->GetStoredRowCount()) return;
    const CResultSet& s = *set;
    m_title = s.GetField(row, "List Title");
    m_name = s.GetField(row, "List Name");
    IntOf(s, row, "security_count", &m_count);
    m_access = AccessOfRights(s.GetField(row, "Rights"));
    const std::string type = s.GetField(row, "List Type");
    // The session translates the type's name into its number; without a session the default type 1
    // is used.
    m_listType = s_server ? s_server->LoadListTypes(type.c_str()) : 1;
    // This column spells out yes where the other flags hold y, so IsYes would reject it.
    m_editable = session_text::EqualNoCase(s.GetFieldView(row, "Owner"), "yes");
    m_sendTo = IsYes(s.GetFieldView(row, "Send To"));
    m_history = IsYes(s.GetFieldView(row, "History"));
    m_static = IsYes(s.GetFieldView(row, "Static"));
    m_sticky = IsYes(s.GetFieldView(row, "sticky"));
    m_color = static_cast<int>(std::atol(s.GetField(row, "Color Value").c_str()));
    m_lastDate = ParseListDate(s.GetField(row, "Last Date"));
    IntOf(s, row, "List Set", &m_listSetId);
    IntOf(s, row, "stop_loss_pct", &m_stopLossPct);
}

void CISList::UpdateFromInstanceTable(const CResultSet* set) {
    // Zeroed first, so a missing reply or row reads as an empty list; callers such as QuickFilter
    // test the count for that.
    m_count = 0;
    std::unique_ptr<CResultSet> fetched;
    // With null the handle fetches the instance table itself, for edits whose session call hands
    // back no table.
    if (!set) {
        fetched.reset(Query(BuildCall("work_list_clear", 0)));
        if (!fetched) return;
        set = fetched.get();
    }
    const int row = FindInstanceRow(set, m_instanceId);
    if (row < 0) return;
    IntOf(*set, row, "security_count", &m_count);
    // A position past the end goes back to the first symbol: position 9 with 5 symbols left
    // becomes 0.
    if (m_position >= m_count) m_position = 0;
}

void CISList::UpdatePosition(const CResultSet* set) {
    const int row = FindInstanceRow(set, m_instanceId);
    int index = 0;
    // An index of 0 or a missing row keeps the old position. The row test also covers a null set,
    // for which the lookup returns -1.
    if (row >= 0 && IntOf(*set, row, "item_index", &index) && index > 0) m_position = index - 1;
}

// ----- editing -----

bool CISList::AddSymbol(const std::string& symbol, bool save) {
    EnsureInstance();
    // Allocation can fail to give a usable number, so it is tested again before the call is built.
    if (m_instanceId < 1) return false;
    std::unique_ptr<CResultSet> reply(Query(BuildCall("work_list_add", m_instanceId, "~", symbol)));
    if (!reply) return false;
    UpdateFromInstanceTable(reply.get());
    m_modified = true;
    // The mark is dropped only when the save went through; a refused save leaves the list
    // modified.
    if (save && Save()) m_modified = false;
    return true;
}

bool CISList::AddSymbols(std::vector<std::string>* symbols, bool clearFirst) {
    EnsureInstance();
    if (!s_server || !s_server->AddToWorkList(symbols, clearFirst ? 1 : 0, m_instanceId)) return false;
    m_modified = true;
    UpdateFromInstanceTable(nullptr);
    return true;
}

bool CISList::DeleteSymbols(std::vector<std::string>* symbols) {
    if (!s_server || !s_server->IsConnected()) return false;
    // Duplicates go first, so that the total, the batches and the progress range count distinct
    // symbols.
    RemoveDuplicateStrings(symbols);
    const int total = static_cast<int>(symbols->size());
    const bool progress = total > 100 && g_statusProgress.begin;
    if (progress) g_statusProgress.begin("Clearing Symbols", total);
    for (int first = 0; first < total; first += CKestroServer::kWorkListBatch) {
        // The last batch may be shorter than kWorkListBatch; min keeps the inner loop within the
        // vector.
        const int last = std::min(total, first + CKestroServer::kWorkListBatch);
        std::string joined;
        for (int i = first; i < last; ++i) {
            if (i > first) joined += '~';
            joined += (*symbols)[static_cast<size_t>(i)];
        }
        // The symbols travel as one text such as A~B~C, with the separator passed as its own
        // argument ahead of it.
        std::string call = CallBuilder("work_list_delete").Spaced().Int(m_instanceId).Str("~").Str(joined).Text();
        s_server->RunUpdate(call, kServerData, nullptr);
        if (progress && g_statusProgress.set) g_statusProgress.set(last);
    }
    if (progress && g_statusProgress.end) g_statusProgress.end();
    m_modified = true;
    // The count is read back instead of subtracting the total, so symbols the list did not hold do
    // not distort it.
    UpdateFromInstanceTable(nullptr);
    return true;
}

bool CISList::DeleteSymbol(const std::string& symbol, bool save) {
    if (m_instanceId < 1) return false;
    std::unique_ptr<CResultSet> reply(Query(BuildCall("work_list_delete", m_instanceId, "~", symbol)));
    if (!reply) return false;
    UpdateFromInstanceTable(reply.get());
    // Stepping back lets a following Next count up to the slot the deleted symbol had: 3 becomes
    // 2, then 3 again. A negative result is fine, because Next treats it as a fresh start.
    --m_position;
    m_modified = true;
    if (save && Save()) m_modified = false;
    return true;
}

// Empties the instance but, unlike Reset, keeps the names and m_listId, so a later Save still goes
// to the same stored list.
void CISList::ClearDetail() {
    if (m_instanceId < 0) return;
    delete Query(BuildCall("work_list_clear_detail", m_instanceId));
    m_position = -1;
    m_count = 0;
    m_modified = true;
}

bool CISList::Save() {
    // New and merged lists have no id above 0 and are refused without a message. Someone else's
    // list passes with shared access only; kAccessSharedDE is not enough. Clearing m_modified is
    // left to the caller.
    if (m_instanceId < 1 || m_listId < 1 || !(m_editable || m_access == kAccessShared)) return false;
    std::string call = CallBuilder("work_list_save")
                           .Spaced()
                           .Int(m_instanceId)
                           .Int(m_listId)
                           .Str(m_name)
                           .Str(m_title)
                           .Int(m_listSetId)
                           .Int(m_listType)
                           .Text();
    const std::string sent = call;
    std::unique_ptr<CResultSet> reply(s_server ? s_server->Query(call, kServerData) : nullptr);
    if (!reply) {
        // The session leaves the server's error text in place of the call
        // (a refused call keeps its text: nothing to tell then).
        if (s_server && !call.empty() && call != sent) pv::MessageBox(call, pv::MB_OK | pv::MB_ICONEXCLAMATION);
        return false;
    }
    return true;
}

bool CISList::SetIndex(const std::string& symbol) {
    if (m_instanceId < 1) return false;
    std::unique_ptr<CResultSet> reply(
        Query(BuildCall("work_list_set_index", m_instanceId, CallBuilder("fn_get_security_id").Str(symbol))));
    // The reply is tested but not read, so m_position keeps its old value.
    // CListBrowser::OnClickRow sends the same procedure and does update it.
    return reply != nullptr;
}

// ----- combining -----

bool CISList::Merge(int otherInstance, int targetInstance) {
    // The handle is pointed at the target before the other instance is checked, so it has changed
    // even when the merge is then refused.
    if (targetInstance > 0)
        m_instanceId = targetInstance;
    else if (m_instanceId < 1)
        m_instanceId = AllocateInstanceId();
    if (otherInstance < 0) return false;
    std::unique_ptr<CResultSet> reply(QueryConnected(BuildCall("work_list_merge", m_instanceId, otherInstance)));
    if (!reply) return false;
    const int row = FindInstanceRow(reply.get(), m_instanceId);
    if (row >= 0) IntOf(*reply, row, "security_count", &m_count);
    return true;
}

bool CISList::Extract(int otherInstance, int targetInstance) {
    if (targetInstance > 0) m_instanceId = targetInstance;
    // Nothing is allocated here: a handle without an instance is refused, whereas Merge gives it
    // one.
    if (otherInstance < 0 || m_instanceId < 0) return false;
    std::unique_ptr<CResultSet> reply(QueryConnected(BuildCall("work_list_extract", m_instanceId, otherInstance)));
    if (!reply) return false;
    const int row = FindInstanceRow(reply.get(), m_instanceId);
    if (row >= 0) IntOf(*reply, row, "security_count", &m_count);
    return true;
}

bool CISList::Common(int otherInstance) {
    if (otherInstance < 0 || m_instanceId < 0) return false;
    std::unique_ptr<CResultSet> reply(QueryConnected(BuildCall("work_list_common", m_instanceId, otherInstance)));
    if (!reply) return false;
    const int row = FindInstanceRow(reply.get(), m_instanceId);
    if (row >= 0) IntOf(*reply, row, "security_count", &m_count);
    // Merge and Extract leave this mark alone, so their callers set it where the result counts as
    // an edit.
    m_modified = true;
    return true;
}

// ----- browsing -----

std::string CISList::CursorSymbol(const CResultSet* set, int* securityId) {
    if (!set || set->GetStoredRowCount() < 1) return {};
    const std::string id = set->GetField(0, "security_id");
    // An empty id leaves *securityId untouched, so the -1 that most browse methods store
    // beforehand survives as "no id".
    if (securityId && !id.empty()) *securityId = std::atoi(id.c_str());
    return set->GetField(0, "Ticker");
}

namespace {
// One call moves the cursor and reads the security: the inner function takes the instance and the
// move and gives an id, which reaches the view behind a "#".
std::string CursorCall(int instance, const char* move) {
    return CallBuilder("view_security_info")
        .Call(CallBuilder("CONCAT").Str("#").Call(CallBuilder("fn_get_security_id_from_worklist").Int(instance).Str(move)))
        .Null()
        .Int(0)
        .Text();
}
}  // namespace

// The former row is dropped whatever happens, so a failed move leaves m_current null.
bool CISList::MoveCursor(const char* move) {
    m_current.reset();
    m_current.reset(QueryConnected(CursorCall(m_instanceId, move)));
    return m_current != nullptr;
}

std::string CISList::First(int* securityId) {
    if (securityId) *securityId = -1;
    if (!MoveCursor("FIRST")) return {};
    m_position = 0;
    return CursorSymbol(m_current.get(), securityId);
}

std::string CISList::Next(int* securityId) {
    if (securityId) *securityId = -1;
    // With 5 symbols, position 4 is the last and the next move is FIRST, giving 0; position 2
    // moves on to 3. An empty list also takes this branch.
    const bool wrap = m_position < 0 || m_position >= m_count - 1;
    // Set before the move, so that a failed wrap leaves -1 and the following call tries FIRST
    // again.
    if (wrap) m_position = -1;
    if (!MoveCursor(wrap ? "FIRST" : "NEXT")) return {};
    m_position = m_position < 0 ? 0 : m_position + 1;
    return CursorSymbol(m_current.get(), securityId);
}

std::string CISList::Prev(int* securityId) {
    if (securityId) *securityId = -1;
    if (!MoveCursor("PREV")) return {};
    // Going back does not wrap here: at 0 the position stays, while the server still decides which
    // symbol PREV returns.
    if (m_position > 0) --m_position;
    return CursorSymbol(m_current.get(), securityId);
}

std::string CISList::Current(int* securityId) {
    if (securityId) *securityId = -1;
    if (!MoveCursor("CURRENT")) return {};
    return CursorSymbol(m_current.get(), securityId);
}

// Looks without moving: the reply stays local, so m_current and m_position are unchanged. With no
// symbols securityId keeps the caller's value, since it is not preset here.
std::string CISList::Peek(int* securityId) {
    if (m_count <= 0) return {};
    std::unique_ptr<CResultSet> reply(QueryConnected(CursorCall(m_instanceId, "PEEK")));
    return CursorSymbol(reply.get(), securityId);
}
