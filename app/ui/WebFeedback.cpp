/*
 * Lets the user send a feedback report and follow the earlier ones through three dialogs built
 * from templates. Each dialog fills its controls in ShowModal or its constructor and copies them
 * back to members on OK; the callers then turn those members into server calls. The status list
 * keeps the last reply in m_reports, and its columns, rows, detail texts and context command all
 * read from that reply, so Reload fetches first and redraws afterwards. The list window is hidden
 * on closing and is destroyed when the view command next runs, with g_pViewFeedback naming the
 * current one.
 */
#include "app/ui/WebFeedback.h"

#include "shell/KestroApp.h"
#include "shell/KestroConfig.h"
#include "platform/ui/DialogTemplate.h"
#include "res/Resources.h"
#include "server/CallBuilder.h"
#include "server/KestroServer.h"
#include "server/ResultSet.h"

#include <wx/choice.h>
#include <wx/listctrl.h>
#include <wx/menu.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>
#include <wx/xrc/xmlres.h>

#include <cstdio>

using pv::ui::FromCp;
using pv::ui::ToCp;

CViewFeedback* g_pViewFeedback = nullptr;

namespace {

constexpr const char* kFeedbackSection = "Feedback View";

// A control that is absent or is not a text field reads as an empty string.
std::string FeedbackText(wxWindow* dlg, int id) {
    auto* text = dynamic_cast<wxTextCtrl*>(dlg->FindWindow(id));
    return text ? ToCp(text->GetValue()) : std::string();
}

// ChangeValue is used because, unlike SetValue, it sends no text event.
void SetFeedbackText(wxWindow* dlg, int id, const std::string& value) {
    if (auto* text = dynamic_cast<wxTextCtrl*>(dlg->FindWindow(id))) text->ChangeValue(FromCp(value));
}

} // namespace

// ---- Send Feedback ----

CFeedBackDlg::CFeedBackDlg(wxWindow* parent) {
    res::LoadResources();
    pv::ui::LoadDialogTemplate(this, parent, "3645");
    m_topics = dynamic_cast<wxChoice*>(FindWindow(kTopic));
    m_priorities = dynamic_cast<wxChoice*>(FindWindow(kPriority));
    m_topics->Bind(wxEVT_CHOICE, [this](wxCommandEvent&) { OnTopic(); });
    Bind(wxEVT_BUTTON, [this](wxCommandEvent&) { OnOk(); }, wxID_OK);
}

CFeedBackDlg::~CFeedBackDlg() = default;

int CFeedBackDlg::ShowModal() {
    // OnTopic and OnOk use the position in the topic list as a row of m_categories, so the names
    // must stay in the order of the reply.
    std::string call = BuildCall("bug_list_cat_view");
    m_categories.reset(theApp.m_server.Query(call, kServerLogon));
    m_topics->Clear();
    for (const std::string& name : feedback::TopicNames(m_categories.get())) m_topics->Append(FromCp(name));
    if (m_topics->GetCount() > 0) m_topics->SetSelection(0);
    m_priorities->Clear();
    for (const char* p : {"Low", "Medium", "High", "Urgent"}) m_priorities->Append(p);
    // Position 1 is "Medium", the same default as m_priority.
    m_priorities->SetSelection(1);
    SetFeedbackText(this, kSymbol, m_symbol);
    SetFeedbackText(this, kSubject, m_subject);
    SetFeedbackText(this, kComment, m_comment);
    return wxDialog::ShowModal();
}

void CFeedBackDlg::OnTopic() {
    if (!m_categories) return;
    const int row = m_topics->GetSelection();
    if (row < 0 || row >= m_categories->GetStoredRowCount()) return;
    m_category = feedback::CategoryId(m_categories.get(), row);
    // The category decides whether the subject field and its label are shown; a category that
    // wants a subject also empties the symbol.
    const bool subject = feedback::WantsSubject(m_category);
    if (subject) SetFeedbackText(this, kSymbol, "");
    FindWindow(kSubject)->Show(subject);
    FindWindow(kSubjectLabel)->Show(subject);
}

void CFeedBackDlg::OnOk() {
    // Worked out again here because selecting the first topic from code sends no choice event, so
    // OnTopic may not have run.
    if (m_categories) m_category = feedback::CategoryId(m_categories.get(), m_topics->GetSelection());
    const int priority = m_priorities->GetSelection();
    // The position in the list is the priority, 0 for "Low" to 3 for "Urgent"; no selection (-1)
    // falls back to 1, "Medium".
    m_priority = priority >= 0 && priority <= 3 ? priority : 1;
    m_symbol = FeedbackText(this, kSymbol);
    // The limit of 44 counts bytes of the converted string; a shorter subject passes unchanged.
    m_subject = FeedbackText(this, kSubject).substr(0, 44);
    m_comment = FeedbackText(this, kComment);
    EndModal(wxID_OK);
}

feedback::FEEDBACK_REPORT CFeedBackDlg::Report() const {
    feedback::FEEDBACK_REPORT r;
    r.category = m_category;
    r.priority = m_priority;
    r.symbol = m_symbol;
    r.subject = m_subject;
    r.comment = m_comment;
    return r;
}

// ---- Feedback Response ----

CResponseDlg::CResponseDlg(wxWindow* parent) {
    res::LoadResources();
    pv::ui::LoadDialogTemplate(this, parent, "3682");
    Bind(wxEVT_BUTTON, [this](wxCommandEvent&) { OnOk(); }, wxID_OK);
}

// The lists are filled by appending, so each run needs a new dialog object, as Respond makes one.
// The caller sets m_status, m_description and m_response beforehand.
int CResponseDlg::ShowModal() {
    auto* status = dynamic_cast<wxChoice*>(FindWindow(kStatus));
    for (const char* s : {"Open", "Assigned", "Unresolved", "Resolved"}) status->Append(s);
    // A status outside 0 to 3, such as the initial -1, leaves the list without a selection.
    if (m_status >= 0 && m_status < 4) status->SetSelection(m_status);
    auto* assignee = dynamic_cast<wxChoice*>(FindWindow(kAssignee));
    for (const char* a : {"100", "101", "104", "108"}) assignee->Append(a);
    assignee->SetSelection(0);
    if (auto* description = dynamic_cast<wxStaticText*>(FindWindow(kDescription)))
        description->SetLabel(FromCp(m_description));
    SetFeedbackText(this, kResponse, m_response);
    return wxDialog::ShowModal();
}

void CResponseDlg::OnOk() {
    m_status = dynamic_cast<wxChoice*>(FindWindow(kStatus))->GetSelection();
    // The assignee is derived from the position in the list through AssigneeCode, not from the
    // text shown, so the order of the entries in ShowModal matters.
    m_assignee = feedback::AssigneeCode(dynamic_cast<wxChoice*>(FindWindow(kAssignee))->GetSelection());
    m_response = FeedbackText(this, kResponse);
    EndModal(wxID_OK);
}

// ---- Feedback Status ----

CViewFeedback::CViewFeedback() {
    res::LoadResources();
    pv::ui::LoadDialogTemplate(this, nullptr, "3646");
    m_list = dynamic_cast<wxListCtrl*>(FindWindow(kList));
    m_comment = dynamic_cast<wxTextCtrl*>(FindWindow(kComment));
    m_response = dynamic_cast<wxTextCtrl*>(FindWindow(kResponse));
    // The client size and the control rectangles are taken before the saved placement is applied,
    // because Anchor computes each later layout from these original values.
    m_startSize = GetClientSize();
    for (int id : {kList, kCommentLabel, kComment, kResponseLabel, kResponse, int(wxID_OK), int(wxID_CANCEL), kAddItem})
        if (wxWindow* w = FindWindow(id)) m_startRects.emplace_back(w, w->GetRect());
    SetMinClientSize(m_startSize / 2);
    // The order matters: the columns are derived from the reports, and FillRows adds nothing while
    // the list has no columns.
    LoadReports();
    SetUpColumns();
    FillRows();
    // The placement the list had when it was last destroyed.
    int x = 0, y = 0, w = 0, h = 0;
    const std::string placement = g_config.GetProfileString(kFeedbackSection, "Placement", "");
    // A saved "10,20,640,480" is applied. Text with fewer than four numbers, or with a width or
    // height of 50 or less, leaves the window as the template made it.
    if (std::sscanf(placement.c_str(), "%d,%d,%d,%d", &x, &y, &w, &h) == 4 && w > 50 && h > 50)
        SetSize(x, y, w, h);
    Bind(wxEVT_SIZE, [this](wxSizeEvent& e) {
        e.Skip();
        // Anchor has to resize the list first, since WidenColumns works from the list's new width.
        Anchor();
        WidenColumns();
    });
    m_list->Bind(wxEVT_LIST_ITEM_SELECTED, [this](wxListEvent&) { OnClick(); });
    m_list->Bind(wxEVT_LIST_ITEM_DESELECTED, [this](wxListEvent&) { OnClick(); });
    m_list->Bind(wxEVT_CONTEXT_MENU, [this](wxContextMenuEvent& e) { OnContextMenu(e); });
    Bind(wxEVT_MENU, [this](wxCommandEvent&) { Respond(); }, kRespond);
    Bind(wxEVT_BUTTON, [this](wxCommandEvent&) { AddItem(); }, kAddItem);
    Bind(wxEVT_BUTTON, [this](wxCommandEvent&) { OnCloseList(); }, wxID_OK);
    Bind(wxEVT_BUTTON, [this](wxCommandEvent&) { OnCloseList(); }, wxID_CANCEL);
    Bind(wxEVT_CLOSE_WINDOW, [this](wxCloseEvent&) { OnCloseList(); });
}

// Destroying a shown top-level window is deferred, so a successor may already be in
// g_pViewFeedback when this runs; the pointer is cleared only if it still names this window.
CViewFeedback::~CViewFeedback() {
    const wxRect r = GetRect();
    g_config.WriteProfileString(kFeedbackSection, "Placement",
                                std::to_string(r.x) + "," + std::to_string(r.y) + "," + std::to_string(r.width) +
                                    "," + std::to_string(r.height));
    if (g_pViewFeedback == this) g_pViewFeedback = nullptr;
}

void CViewFeedback::LoadReports() {
    // The old reply is dropped first, so without a logon m_reports stays null, and the methods
    // that read it test for that.
    m_reports.reset();
    if (!theApp.m_server.IsLoggedOn()) return;
    std::string call = BuildCall("bug_list_view", "KESTRO");
    m_reports.reset(theApp.m_server.Query(call, kServerLogon));
}

void CViewFeedback::SetUpColumns() {
    if (!m_reports) return;
    // The widths start from text measured in the list's own font, and the saved "ColWidths"
    // setting is then applied on top.
    std::vector<feedback::STATUS_COLUMN> columns = feedback::StatusColumns(
        *m_reports, [this](const std::string& text) { return m_list->GetTextExtent(FromCp(text)).x; });
    feedback::ApplyColWidths(g_config.GetProfileString(kFeedbackSection, "ColWidths", ""), &columns);
    for (const feedback::STATUS_COLUMN& c : columns) m_list->AppendColumn(FromCp(c.name), wxLIST_FORMAT_LEFT, c.width);
}

void CViewFeedback::FillRows() {
    m_list->DeleteAllItems();
    if (!m_reports || m_list->GetColumnCount() == 0) return;
    const int rows = ReplyGridShape(*m_reports).rows;
    for (int r = 0; r < rows; ++r) {
        const std::vector<std::string> cells = feedback::StatusRowCells(*m_reports, r);
        if (cells.empty()) continue;
        // The first cell creates the item and the others are set on the index it returned; cells
        // beyond the last column are left out.
        const long item = m_list->InsertItem(r, FromCp(cells[0]));
        for (std::size_t c = 1; c < cells.size() && static_cast<int>(c) < m_list->GetColumnCount(); ++c)
            m_list->SetItem(item, static_cast<int>(c), FromCp(cells[c]));
    }
}

void CViewFeedback::Reload() {
    LoadReports();
    // A list that opened without reports (none yet, or no server) takes its
    // columns from the first reply that has them.
    if (m_list->GetColumnCount() == 0) SetUpColumns();
    FillRows();
    // Filling the rows again drops the selection, so the texts of the report chosen before must go
    // too.
    m_comment->Clear();
    m_response->Clear();
}

void CViewFeedback::OnClick() {
    // This also runs on deselection, so both texts are emptied first and stay empty when no row is
    // selected.
    m_comment->Clear();
    m_response->Clear();
    const long row = m_list->GetNextItem(-1, wxLIST_NEXT_ALL, wxLIST_STATE_SELECTED);
    if (row < 0 || !m_reports || row >= m_reports->GetStoredRowCount()) return;
    m_comment->ChangeValue(FromCp(m_reports->GetField(static_cast<int>(row), "Bug Comment")));
    m_response->ChangeValue(FromCp(m_reports->GetField(static_cast<int>(row), "Bug Response")));
}

void CViewFeedback::OnContextMenu(wxContextMenuEvent& e) {
    // Reset first, so that a menu request that is turned down leaves no earlier row for Respond to
    // act on.
    m_contextRow = -1;
    const wxPoint at = e.GetPosition();
    if (at == wxDefaultPosition) return;  // from the keyboard
    if (!m_list->GetScreenRect().Contains(at)) return;
    // The row comes from the selection, not from the point clicked; the point only has to lie
    // inside the list.
    const long row = m_list->GetNextItem(-1, wxLIST_NEXT_ALL, wxLIST_STATE_SELECTED);
    if (row < 0) return;
    m_contextRow = static_cast<int>(row);
    std::unique_ptr<wxMenu> menu(wxXmlResource::Get()->LoadMenu("3681"));
    // PopupMenu returns once the menu is dismissed, so the menu can be owned by this function. The
    // event's position is in screen coordinates and has to be converted to client ones.
    if (menu) PopupMenu(menu.get(), ScreenToClient(at));
}

void CViewFeedback::Respond() {
    // The method is public and can be called without the menu, so the row is checked against the
    // present reply.
    if (m_contextRow < 0 || !m_reports || m_contextRow >= m_reports->GetStoredRowCount()) return;
    CResponseDlg dlg(nullptr);
    dlg.m_status = feedback::StatusIndex(m_reports->GetField(m_contextRow, "Status"));
    dlg.m_description = m_reports->GetField(m_contextRow, "Bug Description");
    dlg.m_response = m_reports->GetField(m_contextRow, "Bug Response");
    const int id = feedback::ReportId(*m_reports, m_contextRow);
    if (dlg.ShowModal() != wxID_OK) return;
    std::string call = feedback::ResponseCall(id, dlg.m_response, dlg.m_assignee, dlg.m_status);
    // The reply is held only so that it is freed. Reload then replaces m_reports, which is why the
    // id and the texts are read from it beforehand.
    std::unique_ptr<CResultSet> ignored(theApp.m_server.Query(call, kServerLogon));
    Reload();
}

void CViewFeedback::AddItem() {
    CFeedBackDlg dlg(nullptr);
    if (dlg.ShowModal() == wxID_OK) {
        feedback::SendReport(theApp.m_server, dlg.Report(), feedback::Sender::StatusList);
        Reload();
    }
}

// Lays the controls out from their original rectangles plus the growth of the client area, so
// rounding or repeated resizing cannot add up. If the area grows by 100 by 50, the list becomes
// 100 wider and 50 taller, the two text boxes move down 50 and widen by 100, their labels only
// move down, and the buttons move 100 to the right.
void CViewFeedback::Anchor() {
    const wxSize now = GetClientSize();
    const int dx = now.x - m_startSize.x, dy = now.y - m_startSize.y;
    for (auto& [w, r] : m_startRects) {
        const int id = w->GetId();
        wxRect to = r;
        if (id == kList) {
            to.width += dx;
            to.height += dy;
        } else if (id == kCommentLabel || id == kResponseLabel) {
            to.y += dy;
        } else if (id == kComment || id == kResponse) {
            to.y += dy;
            to.width += dx;
        } else {
            to.x += dx;
        }
        // When the window is squeezed so far that a width or height would reach zero, the control
        // keeps its last rectangle.
        if (to.width > 0 && to.height > 0) w->SetSize(to);
    }
}

void CViewFeedback::WidenColumns() {
    // The width in use is measured on the first row, so at least one item is needed.
    if (!m_reports || m_list->GetItemCount() < 1) return;
    wxRect bounds;
    if (!m_list->GetItemRect(0, bounds)) return;
    std::vector<feedback::STATUS_COLUMN> columns;
    for (int c = 0; c < m_list->GetColumnCount(); ++c)
        columns.push_back({m_reports->GetColumnName(c + 1), m_list->GetColumnWidth(c)});
    // The space handed out is the list's width less that of a row: a list 700 wide with rows of
    // 620 passes 80.
    feedback::WidenTextColumns(m_list->GetSize().x - bounds.width, &columns);
    for (int c = 0; c < m_list->GetColumnCount(); ++c) m_list->SetColumnWidth(c, columns[c].width);
}

void CViewFeedback::SaveWidths() {
    std::vector<int> widths;
    for (int c = 0; c < m_list->GetColumnCount(); ++c) widths.push_back(m_list->GetColumnWidth(c));
    g_config.WriteProfileString(kFeedbackSection, "ColWidths", feedback::JoinColWidths(widths));
}

// Closing saves the column widths but only hides the window; the placement is written later, by
// the destructor.
void CViewFeedback::OnCloseList() {
    SaveWidths();
    Hide();
}

// ---- the commands ----

void RunSendFeedbackCommand(wxWindow* parent, const std::string& symbol) {
    CFeedBackDlg dlg(parent);
    dlg.m_symbol = symbol;
    dlg.CentreOnParent();
    if (dlg.ShowModal() == wxID_OK)
        feedback::SendReport(theApp.m_server, dlg.Report(), feedback::Sender::Command);
}

void RunViewFeedbackCommand() {
    if (CViewFeedback* old = g_pViewFeedback) {
        // The pointer is cleared before Destroy so that it never names a window on its way out
        // while the new one is being made.
        g_pViewFeedback = nullptr;
        old->Destroy();
    }
    g_pViewFeedback = new CViewFeedback();
    g_pViewFeedback->Show();
}
