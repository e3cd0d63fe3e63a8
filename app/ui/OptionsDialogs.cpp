/*
 * Runs two modal dialogs, each a set of template controls around a core object that holds the
 * values and the rules. In the first, one form serves nine buttons: ReadForm moves the controls
 * into the core's form and ShowForm moves the form back, so a change of button is read, select,
 * show. Enabling follows the form, not the controls, and so comes after a read. The second hands
 * its four spin values to its core when the interval changes and when OK closes it.
 */
#include "app/ui/OptionsDialogs.h"

#include "shell/KestroConfig.h"
#include "chartwnd/MacroEditorWnd.h"
#include "data/ViewBars.h"
#include "platform/ui/DialogTemplate.h"
#include "platform/ui/FileDialogs.h"
#include "platform/ui/PanelTemplate.h"
#include "res/Resources.h"
#include "platform/ui/ExistingFileChoice.h"

#include <wx/button.h>
#include <wx/checkbox.h>
#include <wx/choice.h>
#include <wx/filedlg.h>
#include <wx/listbox.h>
#include <wx/radiobut.h>
#include <wx/spinctrl.h>
#include <wx/statbmp.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>

using pv::ui::FromCp;
using pv::ui::ToCp;

namespace {

// Null when the template has no such control or it is of another class; callers test it, so such a
// control is passed over.
template <class T>
T* QuickCtl(wxWindow* w, int id) {
    return dynamic_cast<T*>(w->FindWindow(id));
}


constexpr int kQuickPicture = 1568;

// The text edits of the form with their member, the check boxes likewise.
struct QUICK_TEXT {
    int id;
    std::string EDIT_QUICK_FORM::*member;
    bool path; // a file's path, not text
};
// ShowForm and ReadForm both walk this table, so a new edit is wired by a row here. The flag picks
// path conversion over plain text conversion.
constexpr QUICK_TEXT kQuickTexts[] = {
    {1007, &EDIT_QUICK_FORM::title, false},     {1310, &EDIT_QUICK_FORM::listPath, true},
    {1519, &EDIT_QUICK_FORM::filterPath, true}, {1526, &EDIT_QUICK_FORM::customPath, true},
    {1547, &EDIT_QUICK_FORM::quantPath, true},  {1518, &EDIT_QUICK_FORM::reportText, false}};
struct QUICK_CHECK {
    int id;
    int EDIT_QUICK_FORM::*member;
};
constexpr QUICK_CHECK kQuickChecks[] = {{1562, &EDIT_QUICK_FORM::loadSymbols}, {1563, &EDIT_QUICK_FORM::runFilter},
                                        {1564, &EDIT_QUICK_FORM::customFilter}, {1565, &EDIT_QUICK_FORM::quantRank},
                                        {1567, &EDIT_QUICK_FORM::runReport},    {1528, &EDIT_QUICK_FORM::displayChart}};

} // namespace

CEditQuickDlg::CEditQuickDlg(wxWindow* parent, const std::array<QUICK_BUTTON, 9>& buttons, int start) {
    res::LoadResources();
    m_core.m_buttons = buttons;
    m_core.m_start = start;
    pv::ui::LoadDialogTemplate(this, parent, "3537");
    auto* picture = new wxStaticBitmap(this, kQuickPicture, res::ToolPicture(kQuickButtonFirst, 16));
    pv::ui::PlaceAtPlaceholder(this, picture, kQuickPicture);
    // The browse buttons of the four file edits.
    const struct {
        int place, edit;
        const char* filter;
    } browse[] = {{1311, 1310, "Stock List (*.lst)|*.lst"},
                  {1520, 1519, "Kestro Filter (*.flt)|*.flt"},
                  {1525, 1526, "Custom Filter (*.cfi)|*.cfi"},
                  {1546, 1547, "Quant Rank (*.rnk)|*.rnk"}};
    for (const auto& b : browse) {
        auto* button = QuickCtl<wxButton>(this, b.place);
        if (!button) continue;
        // Id and filter are captured by value, because the browse table ends with the constructor.
        button->Bind(wxEVT_BUTTON, [this, edit = b.edit, filter = b.filter](wxCommandEvent&) {
            wxFileDialog dlg(this, "Select File", pv::ui::FromPath(g_config.GetDocumentsPath()), wxString(),
                             pv::ui::FileWildcard(filter), wxFD_OPEN | wxFD_FILE_MUST_EXIST);
            pv::ui::RequireExistingFiles(dlg);
            if (dlg.ShowModal() == wxID_OK)
                if (auto* t = QuickCtl<wxTextCtrl>(this, edit)) t->SetValue(dlg.GetPath());
        });
    }
    if (auto* list = QuickCtl<wxListBox>(this, 1512)) {
        for (int i = 1; i <= 9; ++i) list->Append(wxString::Format("Q%d", i));
        list->Bind(wxEVT_LISTBOX, [this, list](wxCommandEvent&) {
            const int i = list->GetSelection();
            if (i < 0 || i == m_core.m_current) return;
            // The controls still hold the old button's values, so they are read before the
            // selection moves and ShowForm overwrites them.
            ReadForm();
            m_core.Select(i);
            ShowForm();
        });
    }
    for (const QUICK_CHECK& c : kQuickChecks)
        if (auto* box = QuickCtl<wxCheckBox>(this, c.id))
            box->Bind(wxEVT_CHECKBOX, [this](wxCommandEvent&) {
                // Enabled() works from the core's form, so the new tick has to be read into it
                // first.
                ReadForm();
                ApplyEnabled();
            });
    for (int id : {1515, 1516})
        if (auto* r = QuickCtl<wxRadioButton>(this, id))
            r->Bind(wxEVT_RADIOBUTTON, [this](wxCommandEvent&) {
                ReadForm();
                ApplyEnabled();
            });
    // Typing in the report edit replaces a choice of several files.
    if (auto* report = QuickCtl<wxTextCtrl>(this, 1518))
        report->Bind(wxEVT_TEXT, [this](wxCommandEvent&) {
            // Filling the edit from code must not drop the files just chosen, so it is left out.
            if (m_filling) return;
            m_core.m_form.reportFiles.clear();
            m_core.m_form.reportFolder.clear();
        });
    if (auto* more = QuickCtl<wxButton>(this, 1663)) more->Bind(wxEVT_BUTTON, [this](wxCommandEvent&) { OnReports(); });
    // Skip lets the dialog close with OK; without it the button would store and stay open.
    Bind(wxEVT_BUTTON, [this](wxCommandEvent& e) {
        ReadForm();
        m_core.Store();
        e.Skip();
    }, wxID_OK);
    // Init comes after the copies are in the core and before ShowForm, which displays the form.
    m_core.Init();
    ShowForm();
    Centre();
}

void CEditQuickDlg::ShowForm() {
    m_filling = true;
    const EDIT_QUICK_FORM& f = m_core.m_form;
    for (const QUICK_TEXT& t : kQuickTexts)
        if (auto* edit = QuickCtl<wxTextCtrl>(this, t.id))
            edit->ChangeValue(t.path ? pv::ui::FromPath(f.*t.member) : FromCp(f.*t.member));
    for (const QUICK_CHECK& c : kQuickChecks)
        if (auto* box = QuickCtl<wxCheckBox>(this, c.id)) box->SetValue(f.*c.member != 0);
    if (auto* r = QuickCtl<wxRadioButton>(this, f.listFileRadio ? 1515 : 1516)) r->SetValue(true);
    if (auto* heading = QuickCtl<wxStaticText>(this, 1527)) heading->SetLabel(FromCp(m_core.Heading()));
    if (auto* list = QuickCtl<wxListBox>(this, 1512)) list->SetSelection(m_core.m_current);
    // The third button, m_current 2, shows picture kQuickButtonFirst + 2.
    if (auto* picture = QuickCtl<wxStaticBitmap>(this, kQuickPicture))
        picture->SetBitmap(res::ToolPicture(kQuickButtonFirst + m_core.m_current, 16));
    m_filling = false;
    ApplyEnabled();
}

void CEditQuickDlg::ReadForm() {
    EDIT_QUICK_FORM& f = m_core.m_form;
    for (const QUICK_TEXT& t : kQuickTexts)
        if (auto* edit = QuickCtl<wxTextCtrl>(this, t.id))
            f.*t.member = t.path ? pv::ui::ToPath(edit->GetValue()) : ToCp(edit->GetValue());
    for (const QUICK_CHECK& c : kQuickChecks)
        if (auto* box = QuickCtl<wxCheckBox>(this, c.id)) f.*c.member = box->GetValue() ? 1 : 0;
    // One radio button is enough, as 1516 is the opposite of 1515. Without the control the old
    // value stays.
    if (auto* r = QuickCtl<wxRadioButton>(this, 1515)) f.listFileRadio = r->GetValue() ? 1 : 0;
}

// Each edit goes with its browse button, so a pair shares one switch.
void CEditQuickDlg::ApplyEnabled() {
    const CEditQuick::ENABLED e = m_core.Enabled();
    auto enable = [this](int id, bool on) {
        if (wxWindow* w = FindWindow(id)) w->Enable(on);
    };
    enable(1515, e.listRadios);
    enable(1516, e.listRadios);
    enable(1310, e.listPath);
    enable(1311, e.listPath);
    enable(1518, e.report);
    enable(1663, e.report);
    enable(1519, e.filter);
    enable(1520, e.filter);
    enable(1526, e.custom);
    enable(1525, e.custom);
    enable(1547, e.quant);
    enable(1546, e.quant);
}

void CEditQuickDlg::TakeReports(const std::vector<std::string>& paths) {
    // Read first: ReadForm also takes the report edit, and run after ChooseReports it would put
    // the old text over the new.
    ReadForm();
    m_core.ChooseReports(paths);
    m_filling = true;
    if (auto* edit = QuickCtl<wxTextCtrl>(this, 1518)) edit->ChangeValue(FromCp(m_core.m_form.reportText));
    m_filling = false;
}

void CEditQuickDlg::OnReports() {
    const std::vector<std::string> chosen = pv::ui::ChooseFilesToOpen(
        this, "Select File", g_config.GetDocumentsPath(), "Report Format (*.RPT)|*.rpt");
    // An empty choice keeps the reports as they are.
    if (chosen.empty()) return;
    TakeReports(chosen);
}

// ---- Edit Chart Time Frames ----

namespace {
constexpr int kFrameSpins[4] = {1329, 1328, 1327, 1326}; // Time Frame 1 (F9) to 4 (F12)
}

CTimeFrameDlg::CTimeFrameDlg(wxWindow* parent, const CViewBars& bars) {
    res::LoadResources();
    pv::ui::LoadDialogTemplate(this, parent, "2018");
    m_core.Init(bars);
    if (auto* c = QuickCtl<wxChoice>(this, 1318)) {
        for (const char* t : {"Daily", "Weekly", "Monthly"}) c->Append(t);
        c->SetSelection(0);
        c->Bind(wxEVT_CHOICE, [this, c](wxCommandEvent&) {
            // ChangeInterval gets the numbers still showing for the former interval with the new
            // choice, before ShowInterval overwrites them.
            m_core.ChangeInterval(c->GetSelection(), Positions());
            ShowInterval();
        });
    }
    // The range is set before the values, since a spin control cuts a value to its range and
    // starts with 0 to 100.
    for (int id : kFrameSpins)
        if (auto* s = QuickCtl<wxSpinCtrl>(this, id)) s->SetRange(CViewBars::kMinBars, CViewBars::kMaxBars);
    ShowInterval();
    Centre();
}

// -1 stands for a control the template lacks. QuickCtl takes a non-const window, so this const
// method searches by itself.
std::array<int, 4> CTimeFrameDlg::Positions() const {
    std::array<int, 4> p{};
    for (int k = 0; k < 4; ++k) {
        auto* s = dynamic_cast<wxSpinCtrl*>(FindWindow(kFrameSpins[k]));
        p[k] = s ? SpinNumber(s) : -1;
    }
    return p;
}

void CTimeFrameDlg::ShowInterval() {
    // The core counts frames from 1, the id table from 0: frame 1 goes to kFrameSpins[0], id 1329.
    for (int k = 1; k <= 4; ++k)
        if (auto* s = QuickCtl<wxSpinCtrl>(this, kFrameSpins[k - 1])) s->SetValue(m_core.Position(k));
    if (auto* units = QuickCtl<wxStaticText>(this, 1338)) units->SetLabel(FromCp(m_core.UnitsText()));
    if (wxWindow* note = FindWindow(1330)) note->Show(m_core.ShowYearNote());
}

// Cancel leaves bars untouched. The controls outlive the modal loop, so their values can still be
// read after OK.
bool CTimeFrameDlg::Run(CViewBars& bars) {
    if (ShowModal() != wxID_OK) return false;
    m_core.Apply(Positions(), bars);
    return true;
}
