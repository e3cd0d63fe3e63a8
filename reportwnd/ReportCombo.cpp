// The "Load Report" combo (32932): the model of reports/ReportCombo.h shown
// in an owner-drawn read-only combo, whose list reports every choice (the
// entry already shown too: " <default report>" opens a window at start-up);
// messages 1025 (show a text) and 1026 (reload) reach it through its handle.
// Typing in it starts a symbol entry.
#include "reportwnd/ReportWnd.h"

#include "shell/KestroApp.h"
#include "platform/base/Prompt.h"
#include "platform/ui/DialogTemplate.h"
#include "platform/ui/EmptyListKeys.h"
#include "platform/ui/MessageWindow.h"
#include "reports/ReportCombo.h"

#include <wx/odcombo.h>

namespace reportwnd {

namespace {

constexpr pv::UINT kShowText = 1025;
constexpr pv::UINT kRefresh = 1026;

class CReportCombo : public wxOwnerDrawnComboBox {
public:
    CReportCombo(wxWindow* parent, int id, int width, pv::ui::MdiClient* client)
        : wxOwnerDrawnComboBox(parent, id, wxString(), wxDefaultPosition, wxSize(std::max(70, width), -1), 0,
                               nullptr, wxCB_READONLY),
          m_model(&theApp.m_server), m_client(client) {
        pv::ui::KeepMoveKeysOffEmptyList(*this);
        m_model.Fill();
        Sync();
        SetSelection(0);
        m_msg.Attach(this);
        m_msg.On(kShowText, [this](pv::WPARAM, pv::LPARAM lParam) -> pv::LRESULT {
            const char* text = reinterpret_cast<const char*>(lParam);
            ShowText(text ? text : "");
            return 0;
        });
        m_msg.On(kRefresh, [this](pv::WPARAM, pv::LPARAM) -> pv::LRESULT {
            m_model.Fill();
            Sync();
            const int at = g_report.m_title.empty() ? -1 : m_model.FindPrefix(g_report.m_title);
            SetSelection(at < 0 ? 0 : at);
            return 0;
        });
        Bind(wxEVT_COMBOBOX, [this](wxCommandEvent& e) {
            if (!m_syncing) Choose(e.GetSelection());
        });
        // A typed character starts a symbol entry; the combo is not searched.
        Bind(wxEVT_CHAR, [](wxKeyEvent& e) {
            const int c = e.GetKeyCode();
            if (c < 32 || c > 126 || e.ControlDown() || e.AltDown() || e.MetaDown()) {
                e.Skip();
                return;
            }
            theApp.EnterSymbol(c);
        });
        Bind(wxEVT_COMBOBOX_DROPDOWN, [this](wxCommandEvent& e) {
            // A list that could not be read when the combo was made is read again.
            if (GetCount() <= 2) {
                m_model.Fill();
                Sync();
            }
            e.Skip();
        });
    }
    ~CReportCombo() override { m_msg.Attach(nullptr); }

private:
    void Sync() {
        const int at = GetSelection();
        m_syncing = true;
        wxArrayString items;
        for (const std::string& e : m_model.Entries())
            items.Add(pv::ui::FromCp(e));
        Set(items);
        if (at >= 0 && at < static_cast<int>(GetCount())) SetSelection(at);
        m_syncing = false;
    }
    void ShowText(const std::string& text) {
        if (pv::ui::ToCp(GetValue()) == text) return;
        int at = m_model.FindPrefix(text);
        if (at < 0) {
            // A report the server holds since the list was read (a saved
            // view of a new report, the trendline report): read it again.
            m_model.Fill();
            Sync();
            at = m_model.FindPrefix(text);
        }
        if (at >= 0) SetSelection(at);
    }
    void Choose(int index) {
        switch (m_model.Choose(index, theApp.m_activeList.m_count, &g_report)) {
        case CReportComboModel::Choice::OpenWindow:
            OpenReportWindow(m_client);
            break;
        case CReportComboModel::Choice::NoSymbols:
            pv::MessageBox("No symbols in the active list.", pv::MB_OK | pv::MB_ICONEXCLAMATION);
            break;
        case CReportComboModel::Choice::Nothing:
            break;
        }
        if (wxWindow* top = wxGetTopLevelParent(this)) top->SetFocus();
    }

    CReportComboModel m_model;
    pv::ui::MdiClient* m_client;
    bool m_syncing = false;
    pv::ui::MessageWindow m_msg;
};

} // namespace

wxControl* MakeReportCombo(wxWindow* bar, int id, int width, pv::ui::MdiClient* client) {
    return new CReportCombo(bar, id, width, client);
}

} // namespace reportwnd
