// The application object's services over the server's work filter: the
// program's filter catalogue, the outcome of the "Edit Filter" dialog, the
// Filter the Active List command and saving the active filter.
#include "shell/KestroApp.h"

#include "shell/FilterDialogHooks.h"
#include "filters/FilterCatalog.h"
#include "filters/WorkFilter.h"
#include "platform/base/Prompt.h"
#include "server/CallBuilder.h"
#include "server/ResultSet.h"

#include <strings.h>

#include <memory>

FILTER_DIALOG_HOOKS g_filterDialogs;

namespace {

// The catalogue the filter documents read, over the server session.
class ServerFilterCatalog : public IFilterCatalog {
public:
    explicit ServerFilterCatalog(CKestroServer& server) : m_server(server) {}
    // An empty catalogue counts as not loaded, so a load that brought no filters can be tried
    // again.
    bool IsLoaded() const override { return m_server.GetFilterCount() > 0; }
    void Load() override { m_server.LoadFilterCatalog(); }
    int GetBitsetBytes() const override { return m_server.GetFilterBitsetBytes(); }
    int GetServerFilterId(int localNumber) const override { return m_server.GetServerFilterId(localNumber); }
    const unsigned char* GetSecurityBits(const std::string&) const override { return nullptr; }
    // The caller owns the reply, which is null when the query gave none.
    std::unique_ptr<CResultSet> ViewDetail(int filterId) override {
        std::string call = BuildCall("filter_view_detail", filterId);
        int unused = 0;
        return std::unique_ptr<CResultSet>(m_server.QueryDataEx(call, &unused));
    }

private:
    CKestroServer& m_server;
};

// The count of one instance from the instance table ("work_list_clear(0)");
// -1 without a reply or a row.
int InstanceCount(CKestroServer& server, int instance) {
    std::string call = BuildCall("work_list_clear", 0);
    int unused = 0;
    std::unique_ptr<CResultSet> set(server.QueryDataEx(call, &unused));
    // A row of 0 or more is the condition for touching the reply below, as the reply may be null.
    // The -1 for "unknown" stays distinct from 0, which callers accept as a list that the filter
    // emptied.
    const int row = CISList::FindInstanceRow(set.get(), instance);
    int count = -1;
    if (row >= 0) set->GetIntField(row, "security_count", &count);
    return count;
}

} // namespace

void CKESTROApp::EnsureFilterCatalog() {
    // Static, because the global pointer set below must stay valid after this call returns. A
    // catalogue that is already installed is left in place.
    static ServerFilterCatalog catalog(m_server);
    if (!g_pFilterCatalog) g_pFilterCatalog = &catalog;
    if (m_server.GetFilterCount() == 0) m_server.LoadFilterCatalog();
    // Allocates only when the filter's buffer size differs from the current one, so repeated calls
    // cost little.
    if (m_activeFilter.m_serverBitsetSize != FilterBitsetBytes()) m_activeFilter.AllocServerBits();
}

// The caller owns the raw pointer that the returned function yields. The call text goes by
// reference and may come back changed, which SaveActiveFilter checks for. The function holds this
// object's address and must not outlive it.
std::function<CResultSet*(std::string& call)> CKESTROApp::FilterQuery() {
    return [this](std::string& call) {
        int unused = 0;
        return m_server.QueryDataEx(call, &unused);
    };
}

// The edited filter becomes the active one whether or not the dialog ended with OK; ok only
// decides whether the result list replaces the active list.
void CKESTROApp::TakeEditedFilter(const CLocalFilter& edited, CISList& result, bool ok, bool historyChanged) {
    m_activeFilter = edited;
    std::string call = workfilter::StatusCall();
    std::unique_ptr<CResultSet> status(FilterQuery()(call));
    int changed = 0;
    // The server's answer can only raise the modified flag. Any other answer, or none, keeps the
    // flag copied from the edited filter.
    if (status && status->GetStoredRowCount() > 0 && status->GetIntField(0, "has_changed", &changed) && changed == 1)
        m_activeFilter.m_modified = true;
    status.reset();
    // SaveModifiedFiles is asked only after OK, and a false from it keeps the result from
    // replacing the active list.
    if (ok && SaveModifiedFiles(1)) {
        const int count = InstanceCount(m_server, result.m_instanceId);
        if (count >= 0) {
            // Count and modified flag are set on the result before it is handed over to the active
            // list; the captions are updated only afterwards.
            result.m_count = count;
            result.m_modified = true;
            result.HandOver(&m_activeList);
            UpdateListCaptions(1, 0, 1);
            pv::MessageBox(workfilter::PassedMessage(count), pv::MB_OK);
        }
    }
    // Stands outside the OK branch, so the charts are redrawn for a changed history even after a
    // cancelled dialog.
    if (historyChanged && m_frame.updateChartWindows) m_frame.updateChartWindows(9);
}

// Filters the list in place on the server: the list gets an instance, the filter runs over that
// instance, and the new count is read back from the instance table. The local list is altered only
// after the run was not refused.
void CKESTROApp::OnFilterActiveList() {
    if (m_activeList.m_count <= 0) {
        pv::MessageBox("No stocks to filter in the active list", pv::MB_OK | pv::MB_ICONEXCLAMATION);
        return;
    }
    // Must come before the execute call, which names the list by its instance id.
    m_activeList.EnsureInstance();
    auto query = FilterQuery();
    // The execute call carries the instance but no filter id, so a stored filter is loaded on the
    // server first. A filter without a server id skips this step.
    if (m_activeFilter.m_serverId > 0) {
        std::string call = workfilter::LoadCall(m_activeFilter.m_serverId);
        delete query(call);
    }
    std::string call = workfilter::ExecuteInPlaceCall(m_activeList.m_instanceId);
    // A null reply alone is not a failure; the server's failed flag must be set as well.
    std::unique_ptr<CResultSet> reply(query(call));
    // A run the server refused leaves the list as it was.
    if (!reply && m_server.m_lastQueryFailed) {
        pv::MessageBox("Unable to run the filter on the server; the active list is unchanged.",
                       pv::MB_OK | pv::MB_ICONEXCLAMATION);
        return;
    }
    reply.reset();
    m_activeList.ClearProperties();
    const int count = InstanceCount(m_server, m_activeList.m_instanceId);
    if (count < 0) return;
    m_activeList.m_count = count;
    m_activeList.m_modified = true;
    pv::MessageBox(workfilter::PassedMessage(count), pv::MB_OK);
    UpdateListCaptions(1, 1, 1);
}

// Works in stages: the dialog edits a copy of the values, the server stores the filter, then its
// properties are set. Name, title, type and access reach the active filter only after both calls
// went through. False means no dialog, a cancel or a refusal.
bool CKESTROApp::SaveActiveFilter() {
    CLocalFilter& f = m_activeFilter;
    SAVE_FILTER_VALUES v;
    // The placeholder title is not offered as a description, so it cannot be saved as a real one
    // by accident.
    if (strcasecmp(f.m_title.c_str(), "(untitled)") != 0) v.description = f.m_title;
    v.name = f.m_name;
    v.access = f.m_access;
    v.typeIndex = f.m_type;
    v.readOnly = f.m_readOnly;
    if (!m_frame.saveFilterDialog || !m_frame.saveFilterDialog(&v)) return false;
    const bool shortType = v.typeIndex == 1;
    auto query = FilterQuery();
    if (f.m_serverId < 1) {
        // The branch for a filter the server does not know yet. The id is kept at once, so if
        // setting the properties fails below, the next attempt saves the same filter instead of
        // creating a second one.
        std::string call = workfilter::SaveCall(-1);
        std::unique_ptr<CResultSet> reply(query(call));
        int id = 0;
        if (reply && reply->GetStoredRowCount() > 0 && reply->GetIntField(0, "filter_user_id", &id) && id > 0)
            f.m_serverId = id;
        // Without a new id nothing was stored: the filter stays changed.
        if (f.m_serverId < 1) {
            pv::MessageBox("Unable to save the filter on the server", pv::MB_OK | pv::MB_ICONEXCLAMATION);
            return false;
        }
    } else {
        std::string call = workfilter::SaveCall(0);
        std::unique_ptr<CResultSet> reply(query(call));
        // A save the server refused leaves the filter changed.
        if (!reply && (m_server.m_lastQueryFailed || call != workfilter::SaveCall(0))) {
            pv::MessageBox("Unable to save the filter on the server", pv::MB_OK | pv::MB_ICONEXCLAMATION);
            return false;
        }
    }
    std::string call = workfilter::SetPropertiesCall(f.m_serverId, v.name, v.description, shortType, v.access);
    // The query may change the text it is given, so a copy is kept to compare with. A null reply
    // with altered text counts as a refusal; with unaltered text and no failed flag it counts as
    // success.
    const std::string sent = call;
    std::unique_ptr<CResultSet> props(query(call));
    if (!props && (m_server.m_lastQueryFailed || call != sent)) {
        pv::MessageBox("Unable to save the filter on the server", pv::MB_OK | pv::MB_ICONEXCLAMATION);
        return false;
    }
    props.reset();
    f.m_name = v.name;
    // An empty description keeps the former title.
    if (!v.description.empty()) f.m_title = v.description;
    f.m_type = v.typeIndex;
    f.m_access = v.access;
    // Cleared only here, so each earlier return leaves the filter marked as it was.
    f.m_modified = false;
    if (m_frame.setFilterComboFile) m_frame.setFilterComboFile(f.m_title);
    return true;
}

// The callbacks hold this object's address, so the host must not be used after the application
// object is gone.
FilterComboHost CKESTROApp::MakeFilterComboHost() {
    FilterComboHost h;
    // Before the logon the combo stays empty (it fills again as it drops down).
    h.query = [this](std::string& call) -> CResultSet* {
        if (!m_server.IsLoggedOn()) return nullptr;
        int unused = 0;
        return m_server.QueryDataEx(call, &unused);
    };
    h.saveModifiedFilter = [this] { return SaveModifiedFiles(2); };
    h.loadAndRun = [this](int id, const std::string& name, const std::string& title, int access) {
        // The catalogue and the bit buffers have to be ready before the filter is loaded and run.
        EnsureFilterCatalog();
        m_activeFilter.LoadFromServer(id, name.c_str(), title.c_str());
        // Set separately, since the load is given only id, name and title.
        m_activeFilter.m_access = access;
        RunServerFilter(id, title, 0, 1);
    };
    h.clearActiveFilter = [this] {
        m_activeFilter.Clear();
        if (m_frame.setFilterComboFile) m_frame.setFilterComboFile("");
    };
    h.activeFilterTitle = [this] {
        const std::string& title = m_activeFilter.m_title;
        // An untitled filter is reported as an empty title, the same text the combo gets when the
        // filter is cleared.
        return strcasecmp(title.c_str(), "(untitled)") == 0 ? std::string() : title;
    };
    return h;
}
