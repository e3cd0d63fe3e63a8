/*
 * Lets the user pick a stored server list, or a version of one, and loads that version into a
 * CISList. CGetListModel asks for the document sets, then for the lists of one set, and keeps that
 * reply so that Accept can read the chosen row from it. CListChangesModel holds only the choice of
 * list, mode and dates. LoadListVersion takes these as plain arguments and makes the matching
 * server call.
 */
#include "lists/SelectList.h"

#include <cstdlib>

#include "lists/ISList.h"
#include "server/CallBuilder.h"
#include "server/KestroServer.h"
#include "server/SessionText.h"

namespace {

// Set 0 is this code's own mark for "Most Recent" and is sent as null; other set numbers go out as
// they are.
std::string DocViewCall(int setId) {
    CallBuilder call("doc_view");
    call.Str("LIST");
    if (setId == 0)
        call.Null();
    else
        call.Int(setId);
    return call.Str("N").Text();
}

}  // namespace

CGetListModel::CGetListModel() = default;
CGetListModel::~CGetListModel() = default;

// m_categories and m_setIds are filled in step, so one index serves both. The first entry is added
// before the server is asked, so m_setIds[0] exists even without a reply.
void CGetListModel::Open() {
    m_categories.clear();
    m_setIds.clear();
    if (m_ownListsOnly) {
        m_categories.push_back("My Lists");
        m_setIds.push_back(1);
    } else {
        m_categories.push_back("Most Recent");
        m_setIds.push_back(0);
        if (std::unique_ptr<CResultSet> sets = AskDataServer(CallBuilder("doc_view_sets").Text())) {
            for (int r = 0; r < sets->GetStoredRowCount(); ++r) {
                if (!session_text::EqualNoCase(sets->GetFieldView(r, "doc_type"), "list")) continue;
                m_categories.push_back(sets->GetField(r, "set_desc"));
                m_setIds.push_back(std::atoi(sets->GetField(r, "set_id").c_str()));
            }
        }
    }
    m_category = 0;
    Fill(m_setIds[0]);
}

void CGetListModel::ChooseCategory(int index) {
    // An index outside the sets, such as -1 for no selection, leaves the current category and its
    // lists in place.
    if (index < 0 || index >= static_cast<int>(m_setIds.size())) return;
    m_category = index;
    Fill(m_setIds[static_cast<std::size_t>(index)]);
}

void CGetListModel::Fill(int setId) {
    m_titles.clear();
    m_lists = AskDataServer(DocViewCall(setId));
    if (!m_lists || m_lists->GetStoredRowCount() == 0) {
        // An empty reply is dropped, so a non-null m_lists has at least one row. Title i belongs
        // to row i, and Accept depends on that order.
        m_lists.reset();
        return;
    }
    for (int r = 0; r < m_lists->GetStoredRowCount(); ++r) m_titles.push_back(m_lists->GetField(r, "List Title"));
}

// Without a valid entry only title, name and id are reset; rights, switches and type keep their
// old values. Callers should therefore test m_listId first.
void CGetListModel::Accept(int index) {
    m_title.clear();
    m_name.clear();
    m_listId = -1;
    if (!m_lists || index < 0 || index >= m_lists->GetStoredRowCount()) return;
    const CResultSet& s = *m_lists;
    m_listId = std::atoi(s.GetField(index, "id").c_str());
    m_title = s.GetField(index, "List Title");
    m_name = s.GetField(index, "List Name");
    m_history = session_text::EqualNoCase(s.GetFieldView(index, "History"), "y") ? 1 : 0;
    m_sendTo = session_text::EqualNoCase(s.GetFieldView(index, "Send To"), "y") ? 1 : 0;
    CKestroServer* server = CISList::GetServer();
    m_listType = server ? server->LoadListTypes(s.GetField(index, "List Type").c_str()) : 1;
    m_rights = s.GetField(index, "Rights");
}

void CListChangesModel::Open(const CISList& activeList) {
    m_mode = listchanges::CurrentVersion;
    // A list id set beforehand wins over the active list. The title of an active list without an
    // id is not taken, so the caption is then plain "Load List".
    if (m_listId <= 0) {
        m_listId = activeList.m_listId;
        m_title = m_listId > 0 ? activeList.m_title : std::string();
    }
}

void CListChangesModel::Choose(int radioId) {
    using namespace listchanges;
    switch (radioId) {
        case kAdditions: m_mode = Additions; break;
        case kDeletions: m_mode = Deletions; break;
        case kCurrentVersion: m_mode = CurrentVersion; break;
        case kPreviousVersion: m_mode = PreviousVersion; break;
        default: break;
    }
}

std::string CListChangesModel::Caption() const { return m_title.empty() ? "Load List" : "Load " + m_title; }

bool CListChangesModel::IsEnabled(int id) const {
    using namespace listchanges;
    switch (id) {
        case kFromDate:
        // Only a range of changes needs a start. A previous version uses the "To" date alone, as
        // its "As Of" day.
        case kFromLabel: return m_mode == Additions || m_mode == Deletions;
        case kToDate:
        case kToLabel: return m_mode != CurrentVersion;
        default: return true;
    }
}

bool LoadListVersion(CISList& list, int listId, int mode, int fromDate, int toDate) {
    using namespace listchanges;
    if (mode == CurrentVersion) return list.Load(listId, true);
    // The history and changes calls carry the instance id, and the reply row is found by it, so
    // the instance must exist first.
    list.EnsureInstance();
    std::unique_ptr<CResultSet> reply;
    if (mode == PreviousVersion)
        reply = AskDataServer(CallBuilder("work_list_load_history")
                                  .Int(list.m_instanceId)
                                  .Int(listId)
                                  .Int(1)
                                  .Int(toDate)
                                  .Text());
    else
        reply = AskDataServer(CallBuilder("work_list_load_changes")
                                  .Int(list.m_instanceId)
                                  .Int(listId)
                                  .Int(1)
                                  .Str(mode == Deletions ? "DELETIONS" : "ADDITIONS")
                                  .Int(fromDate)
                                  .Int(toDate)
                                  .Text());
    // FindInstanceRow must give a negative row for a null reply, since `reply` is used below
    // without a further check.
    const int row = CISList::FindInstanceRow(reply.get(), list.m_instanceId);
    if (row < 0) return false;
    int count = 0;
    // Only the count is taken over, and only when the field can be read; the list's id, title and
    // properties are not changed here.
    if (reply->GetIntField(row, "security_count", &count)) list.m_count = count;
    return true;
}
