#include "app/ui/CustomizeSheet.h"

#include "app/ui/MainFrame.h"
#include "res/Resources.h"
#include "res/StringTable.h"
#include "res/ToolBars.h"

#include <wx/bookctrl.h>
#include <wx/checklst.h>
#include <wx/imaglist.h>
#include <wx/listbox.h>
#include <wx/listctrl.h>
#include <wx/panel.h>
#include <wx/sizer.h>
#include <wx/stattext.h>

namespace {

wxString Str(int id) { return wxString::FromUTF8(std::string(res::LoadString(id)).c_str()); }

} // namespace

CCustomizeSheet::CCustomizeSheet(CMainFrame* frame) : m_frame(frame) {
    Create(frame, wxID_ANY, Str(20538), wxDefaultPosition, wxDefaultSize,
           wxDEFAULT_DIALOG_STYLE | wxRESIZE_BORDER);
    CreateButtons(wxOK);

    // Toolbars page.
    auto* tbPage = new wxPanel(GetBookCtrl());
    auto* tbSizer = new wxBoxSizer(wxVERTICAL);
    tbSizer->Add(new wxStaticText(tbPage, wxID_ANY, "Toolbars:"), 0, wxALL, 6);
    m_toolbars = new wxCheckListBox(tbPage, wxID_ANY);
    for (const res::ToolBarDef& def : res::kToolBars) {
        const int n = m_toolbars->Append(def.title);
        m_toolbars->Check(n, frame->Docks().IsBarVisible(def.id));
    }
    m_toolbars->Bind(wxEVT_CHECKLISTBOX, [this](wxCommandEvent& e) {
        const int n = e.GetInt();
        const int id = res::kToolBars[n].id;
        m_frame->Docks().ShowBar(id, m_toolbars->IsChecked(n));
    });
    tbSizer->Add(m_toolbars, 1, wxEXPAND | wxLEFT | wxRIGHT | wxBOTTOM, 6);
    tbPage->SetSizer(tbSizer);
    GetBookCtrl()->AddPage(tbPage, "Toolbars");

    // Commands page.
    auto* cmdPage = new wxPanel(GetBookCtrl());
    auto* cmdSizer = new wxBoxSizer(wxHORIZONTAL);
    auto* left = new wxBoxSizer(wxVERTICAL);
    left->Add(new wxStaticText(cmdPage, wxID_ANY, "Categories:"), 0, wxBOTTOM, 4);
    m_groups = new wxListBox(cmdPage, wxID_ANY);
    for (const res::CommandGroupDef& g : res::kCommandGroups)
        m_groups->Append(g.name);
    left->Add(m_groups, 1, wxEXPAND);
    auto* right = new wxBoxSizer(wxVERTICAL);
    right->Add(new wxStaticText(cmdPage, wxID_ANY, "Buttons:"), 0, wxBOTTOM, 4);
    m_buttons = new wxListCtrl(cmdPage, wxID_ANY, wxDefaultPosition, wxSize(320, 260),
                               wxLC_LIST | wxLC_SINGLE_SEL);
    right->Add(m_buttons, 1, wxEXPAND);
    cmdSizer->Add(left, 0, wxEXPAND | wxALL, 6);
    cmdSizer->Add(right, 1, wxEXPAND | wxTOP | wxRIGHT | wxBOTTOM, 6);
    cmdPage->SetSizer(cmdSizer);
    GetBookCtrl()->AddPage(cmdPage, Str(32955));
    m_groups->Bind(wxEVT_LISTBOX, [this](wxCommandEvent& e) { ShowGroup(e.GetSelection()); });
    m_groups->SetSelection(0);
    ShowGroup(0);

    LayoutDialog();
    SetMinSize(wxSize(520, 380));
    Fit();
}

void CCustomizeSheet::ShowGroup(int index) {
    m_buttons->ClearAll();
    if (index < 0 || index >= static_cast<int>(std::size(res::kCommandGroups)))
        return;
    auto* images = new wxImageList(16, 16, true);
    int row = 0;
    for (const res::ToolButton& b : res::kCommandGroups[index].buttons) {
        if (b.id == 0)
            continue;
        const int image = images->Add(res::ToolPicture(b.id, 16));
        const wxString text = b.tip ? wxString(b.tip) : wxString::Format("Command %d", b.id);
        m_buttons->InsertItem(row++, text, image);
    }
    m_buttons->AssignImageList(images, wxIMAGE_LIST_SMALL);
}
