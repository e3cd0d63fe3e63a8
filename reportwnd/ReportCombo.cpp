// The "Load Report" combo (32932): the model of reports/ReportCombo.h shown
// in a read-only combo; messages 1025 (show a text) and 1026 (reload) reach
// it through its handle. Typing in it starts a symbol entry.
#include "reportwnd/ReportWnd.h"

#include "app/KestroApp.h"
#include "platform/base/Prompt.h"
#include "platform/ui/DialogTemplate.h"
#include "platform/ui/MessageWindow.h"
#include "reports/ReportCombo.h"

#include <wx/combobox.h>

namespace reportwnd {

namespace {

constexpr pv::UINT kShowText = 1025;
constexpr pv::UINT kRefresh = 1026;

class CReportCombo : public wxComboBox {
public:
    CReportCombo(wxWindow* parent, int id, int width, pv::ui::MdiClient* client)
        : wxComboBox(parent, id, wxString(), wxDefaultPosition, wxSize(std::max(70, width), -1), 0, nullptr,
                     wxCB_READONLY | wxCB_DROPDOWN),
          m_model(&theApp.m_server), m_client(client) {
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
        Bind(wxEVT_COMBOBOX, [this](wxCommandEvent& e) { Choose(e.GetSelection()); });
        // A typed character starts a symbol entry; the combo is not searched.
        // The read-only entry makes no character events: the key is read here.
        Bind(wxEVT_KEY_DOWN, [](wxKeyEvent& e) {
            int c = e.GetKeyCode();
            if (c < 32 || c > 126 || e.ControlDown() || e.AltDown() || e.MetaDown()) {
                e.Skip();
                return;
            }
            if (c >= 'A' && c <= 'Z' && !e.ShiftDown()) c += 'a' - 'A';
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
        Freeze();
        Clear();
        for (const std::string& e : m_model.Entries()) Append(pv::ui::FromCp(e));
        if (at >= 0 && at < static_cast<int>(GetCount())) SetSelection(at);
        Thaw();
    }
    void ShowText(const std::string& text) {
        if (pv::ui::ToCp(GetValue()) == text) return;
        const int at = m_model.FindPrefix(text);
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
    pv::ui::MessageWindow m_msg;
};

} // namespace

wxControl* MakeReportCombo(wxWindow* bar, int id, int width, pv::ui::MdiClient* client) {
    return new CReportCombo(bar, id, width, client);
}

} // namespace reportwnd
