/*
 * Shows monitor alerts as a tree of monitors and alarm kinds beside a list of the rows that match
 * the chosen node. New monitors, names and alarms go into m_model first and then rebuild the tree,
 * while a node picked by the user sets the model's filter and refills the list. m_building keeps a
 * rebuild from being taken for such a pick. The rows hold bare pointers to alerts kept by m_model.
 */
#include "app/ui/AlarmSplit.h"

#include "shell/KestroApp.h"
#include "app/ui/AlertsBoard.h"
#include "app/ui/ISplitterWnd.h"
#include "platform/ui/DialogTemplate.h"

#include <wx/artprov.h>
#include <wx/imaglist.h>
#include <wx/sizer.h>

#include <cctype>

namespace {

// Tree data: the kind (1 a monitor node, 0 an alarm kind node) and its id.
struct AlarmNodeData : wxTreeItemData {
    AlarmNodeData(int k, int i) : kind(k), id(i) {}
    int kind;
    int id;
};

// These are positions in the image list, so they must follow the order of the Add calls in the
// constructor.
enum { kImgRoot = 0, kImgMonitor = 1, kImgKind = 2 };

} // namespace

CAlarmSplit::CAlarmSplit(wxWindow* parent, int id) : wxPanel(parent, id) {
    SetName("Alarms");
    m_splitter = new CISplitterWnd(this, wxID_ANY);
    m_splitter->SetMinimumPaneSize(50);
    m_tree = new wxTreeCtrl(m_splitter, wxID_ANY, wxDefaultPosition, wxSize(300, 50),
                            wxTR_HAS_BUTTONS | wxTR_LINES_AT_ROOT | wxTR_SINGLE);
    m_list = new CAlarmList(m_splitter, wxID_ANY, 0);
    // The list is made with board 0, so clearing it drops rows and leaves the alerts in the model;
    // Refresh Alarms can bring them back through this callback.
    m_list->refreshAlarms = [this] { RebuildRows(); };
    auto* images = new wxImageList(16, 16, true, 3);
    images->Add(wxArtProvider::GetBitmap(wxART_LIST_VIEW, wxART_OTHER, wxSize(16, 16)));
    images->Add(wxArtProvider::GetBitmap(wxART_REPORT_VIEW, wxART_OTHER, wxSize(16, 16)));
    images->Add(wxArtProvider::GetBitmap(wxART_INFORMATION, wxART_OTHER, wxSize(16, 16)));
    m_tree->AssignImageList(images);
    m_splitter->SplitVertically(m_tree, m_list, 300);
    auto* sizer = new wxBoxSizer(wxVERTICAL);
    sizer->Add(m_splitter, 1, wxEXPAND);
    SetSizer(sizer);
    RebuildTree();
    m_tree->Bind(wxEVT_TREE_SEL_CHANGED, &CAlarmSplit::OnSelChanged, this);
    m_tree->Bind(wxEVT_TREE_KEY_DOWN, [](wxTreeEvent& e) {
        // A letter that starts the symbol entry is not skipped, which keeps the tree from also
        // using it to search its labels.
        if (!LetterToSymbolEntry(e.GetKeyEvent())) e.Skip();
    });
}

void CAlarmSplit::RebuildTree() {
    // Deleting and selecting items can send selection events; while this is set OnSelChanged
    // ignores them, so the filter and the rows stay as they are.
    m_building = true;
    // The selection survives the rebuild by its data.
    int selKind = -1, selId = 0, selParent = -1;
    const wxTreeItemId sel = m_tree->GetSelection();
    if (sel.IsOk())
        if (auto* d = dynamic_cast<AlarmNodeData*>(m_tree->GetItemData(sel))) {
            selKind = d->kind;
            selId = d->id;
            const wxTreeItemId parent = m_tree->GetItemParent(sel);
            if (auto* p = dynamic_cast<AlarmNodeData*>(m_tree->GetItemData(parent))) selParent = p->id;
        }
    m_tree->DeleteAllItems();
    const wxTreeItemId root = m_tree->AddRoot("All Quote Monitor Alerts", kImgRoot, kImgRoot);
    wxTreeItemId keep = root;
    for (const auto& m : m_model.Monitors()) {
        const wxTreeItemId node = m_tree->AppendItem(root, pv::ui::FromCp(m.label), kImgMonitor, kImgMonitor,
                                                     new AlarmNodeData(1, m.id));
        if (selKind == 1 && selId == m.id) keep = node;
        for (const auto& k : m.kinds) {
            const wxTreeItemId kn = m_tree->AppendItem(node, pv::ui::FromCp(k.label), kImgKind, kImgKind,
                                                       new AlarmNodeData(0, k.alarmId));
            if (selKind == 0 && selParent == m.id && selId == k.alarmId) keep = kn;
        }
    }
    for (const auto& k : m_model.RootKinds()) {
        const wxTreeItemId kn = m_tree->AppendItem(root, pv::ui::FromCp(k.label), kImgKind, kImgKind,
                                                   new AlarmNodeData(0, k.alarmId));
        if (selKind == 0 && selParent < 0 && selId == k.alarmId) keep = kn;
    }
    m_tree->ExpandAll();
    m_tree->SelectItem(keep);
    m_building = false;
}

void CAlarmSplit::AddMonitor(const void* monitor, const std::string& windowText) {
    if (!monitor) return;
    m_model.AddMonitor(monitor, windowText);
    RebuildTree();
}

void CAlarmSplit::UpdateMonitorName(const void* monitor, const std::string& windowText) {
    if (!monitor) return;
    m_model.UpdateMonitorName(monitor, windowText);
    RebuildTree();
}

void CAlarmSplit::AddAlarm(int alarmId, const void* monitor, const RTQUOTE* quote, int direction,
                           const std::string& text, std::time_t time) {
    // The result says whether the alert belongs in the list now; the row below relies on it being
    // the model's last alert.
    const bool shown = m_model.AddAlarm(alarmId, monitor, quote, direction, text, time, std::time(nullptr));
    RebuildTree();
    if (shown) InsertRow(m_model.Alerts().back().get());
}

void CAlarmSplit::InsertRow(const CAlarmMsg* alert) {
    // The cast just suits the list's signature: its InsertRow reads the record, and a list with
    // board 0 does not free it.
    m_list->InsertRow(const_cast<CAlarmMsg*>(alert), nullptr);
}

void CAlarmSplit::RebuildRows() {
    m_list->DeleteAllItems();
    // The refilled rows follow the model's order, so a column sort chosen earlier no longer
    // describes them.
    m_list->m_sort.Reset();
    const auto rows = m_model.Rows();
    // InsertRow adds at the top, so rows A, B, C go in as C, B, A and end up reading A, B, C.
    for (auto it = rows.rbegin(); it != rows.rend(); ++it) InsertRow(*it);
}

void CAlarmSplit::SortAlarms() {
    m_list->m_sort.ByTime();
    m_list->SortNow();
}

void CAlarmSplit::OnSelChanged(wxTreeEvent& event) {
    if (m_building) return;
    const wxTreeItemId item = event.GetItem();
    if (!item.IsOk()) return;
    const wxTreeItemId root = m_tree->GetRootItem();
    auto* d = dynamic_cast<AlarmNodeData*>(m_tree->GetItemData(item));
    if (item == root || !d) {
        m_model.SelectAll();
    } else if (m_tree->GetItemParent(item) == root) {
        if (d->kind == 1)
            m_model.SelectMonitor(d->id);
        else
            m_model.SelectKind(d->id);
    } else {
        auto* p = dynamic_cast<AlarmNodeData*>(m_tree->GetItemData(m_tree->GetItemParent(item)));
        if (!p || p->kind != 1) return;
        m_model.SelectMonitorKind(p->id, d->id);
    }
    RebuildRows();
}
