/*
 * Builds the monitor's dialogs and moves values between plain structs and wxWidgets controls. The
 * property sheet works on its own copy, m_v: some handlers write to it at once because other
 * controls depend on the value, and ReadPages collects the rest before the copy is applied. The
 * Show... methods go the other way, from m_v to lists and enabled states. The progress box is
 * modeless: it disables the top-level window and runs waiting events inside its position and
 * cancel calls, so other handlers can run in the middle of a caller's loop.
 */
#include "libs/pricewall/PricewallDlgWnd.h"

#include "libs/pricewall/AlarmInfo.h"
#include "libs/pricewall/PricewallCore.h"
#include "libs/pricewall/QuoteFields.h"
#include "libs/pricewall/WndText.h"
#include "platform/base/FileNames.h"
#include "platform/ui/CanvasPictures.h"
#include "platform/ui/ExistingFileChoice.h"

#include <wx/app.h>
#include <wx/bookctrl.h>
#include <wx/button.h>
#include <wx/checkbox.h>
#include <wx/checklst.h>
#include <wx/choice.h>
#include <wx/clrpicker.h>
#include <wx/evtloop.h>
#include <wx/gauge.h>
#include <wx/listbox.h>
#include <wx/panel.h>
#include <wx/radiobut.h>
#include <wx/sizer.h>
#include <wx/spinctrl.h>
#include <wx/statbox.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>

#include <algorithm>
#include <cstdlib>

namespace {

// Packs the three channels and drops alpha, since a COLORREF has no place for it.
COLORREF FromColour(const wxColour& c) { return RGB(c.Red(), c.Green(), c.Blue()); }

// Entries keep the order given, so a selection index is the position in the braces. The General
// page stores these indexes directly in m_v, which means reordering the texts changes what a
// stored value selects.
wxChoice* Choice(wxWindow* parent, int id, std::initializer_list<const char*> texts) {
    auto* c = new wxChoice(parent, id);
    for (const char* t : texts) c->Append(t);
    return c;
}

// Adds two grid cells, label then control. A two-column grid therefore gets one row per call,
// while the four-column grid of the Colors page fits two calls on a row.
void Row(wxFlexGridSizer* grid, wxWindow* parent, const char* label, wxWindow* control) {
    grid->Add(new wxStaticText(parent, wxID_ANY, label), 0, wxALIGN_CENTER_VERTICAL);
    grid->Add(control, 1, wxEXPAND);
}

// Lets waiting messages through (quotes and paints between two symbols).
void PumpMessages() {
    // The running loop is asked to handle all event categories, input included, so a click on
    // Cancel gets through as well as paints. Without an active loop the application object yields
    // instead; its true argument makes a nested yield return quietly.
    if (wxEventLoopBase* loop = wxEventLoopBase::GetActive())
        loop->YieldFor(wxEVT_CATEGORY_ALL);
    else if (wxTheApp)
        wxTheApp->Yield(true);
}

} // namespace

// ---- CIFontDialog ----

namespace {
wxFontData FontData(const pv::gfx::LogFont& lf) {
    wxFontData data;
    // Turns a pixel height at 96 dpi into points, rounded by adding half the divisor: a height of
    // -16 gives (16 * 72 + 48) / 96 = 12. The sign is dropped first, and the result is at least 1
    // so that wxFont gets a usable size.
    const int points = std::max(1, (std::abs(pv::gfx::FontHeightInRange(lf.height)) * 72 + 48) / 96);
    data.SetInitialFont(wxFont(wxFontInfo(points)
                                   .FaceName(FromCp(lf.faceName))
                                   .Bold(lf.weight >= 600)
                                   .Italic(lf.italic)
                                   .Underlined(lf.underline)
                                   .Strikethrough(lf.strikeOut)));
    // Effects must be on for the dialog to offer underline and strikeout, which Chosen reads back.
    data.EnableEffects(true);
    return data;
}
} // namespace

// The starting font goes to the base class as wxFontData and is also kept in m_initial, because
// Chosen builds its result on top of it.
CIFontDialog::CIFontDialog(const pv::gfx::LogFont& font, wxWindow* parent)
    : wxFontDialog(parent, FontData(font)), m_initial(font) {}

CIFontDialog::~CIFontDialog() = default;

int CIFontDialog::ShowModal() {
    // The position has to be set before the modal loop starts, as ShowModal returns only once the
    // dialog is closed.
    if (m_pCenterWnd) CentreOnParent();
    return wxFontDialog::ShowModal();
}

// Starts from the initial font and overwrites just what the dialog lets the user pick, so the
// other LogFont fields survive a change of font.
pv::gfx::LogFont CIFontDialog::Chosen() const {
    pv::gfx::LogFont lf = m_initial;
    const wxFont f = const_cast<CIFontDialog*>(this)->GetFontData().GetChosenFont();
    // With no valid chosen font the initial one comes back unchanged.
    if (!f.IsOk()) return lf;
    lf.faceName = ToCp(f.GetFaceName());
    // Reverse of the conversion in FontData: 12 points give (12 * 96 + 36) / 72 = 16, stored as
    // -16. The minus sign follows the Windows rule that a negative height measures the characters
    // and not the whole line cell.
    lf.height = -((f.GetPointSize() * 96 + 36) / 72);
    // The weight comes back as one of two values. A font that came in with weight 600 is shown as
    // bold and returns as 700.
    lf.weight = f.GetWeight() >= wxFONTWEIGHT_BOLD ? 700 : 400;
    lf.italic = f.GetStyle() == wxFONTSTYLE_ITALIC;
    lf.underline = f.GetUnderlined();
    lf.strikeOut = f.GetStrikethrough();
    return lf;
}

// ---- CIFileDialog ----

namespace {
// Joins the filters in the form wxFileDialog expects, "text|pattern|text|pattern". Their order is
// kept, so the dialog's filter index is also the index into r.filters; with two filters, index 1
// is the second. An empty list gives one catch-all filter.
wxString Wildcard(const FileDialogRequest& r) {
    wxString w;
    for (const auto& [text, pattern] : r.filters) {
        if (!w.empty()) w += "|";
        w += FromCp(text) + "|" + FromCp(pv::AnyCaseWildcard(pattern));
    }
    return w.empty() ? wxString("All Files (*.*)|*") : w;
}
} // namespace

// The save flag picks the default title and the style: saving asks before it overwrites, opening
// accepts only a file that exists. An empty title in the request means the default one.
CIFileDialog::CIFileDialog(wxWindow* parent, const FileDialogRequest& r)
    : wxFileDialog(parent, r.title.empty() ? wxString(r.save ? "Save As" : "Open") : FromCp(r.title),
                   FromPath(r.initialFolder), FromPath(r.initialName), Wildcard(r),
                   r.save ? wxFD_SAVE | wxFD_OVERWRITE_PROMPT : wxFD_OPEN | wxFD_FILE_MUST_EXIST) {
    pv::ui::RequireExistingFiles(*this);
}

int CIFileDialog::ShowModal() {
    if (m_pCenterWnd) {
        // A hidden window has no useful place on the screen, so the application's top window
        // stands in for it. If there is none either, the dialog keeps its default position.
        wxWindow* over = m_pCenterWnd->IsShownOnScreen() ? m_pCenterWnd : wxTheApp->GetTopWindow();
        if (over) {
            const wxRect r = over->GetScreenRect();
            const wxSize s = GetSize();
            // Centres by half the difference in size: a window at x 100, 800 wide, puts a 400 wide
            // dialog at 100 + 200 = 300. A dialog larger than the window could get a negative
            // position, so both coordinates stop at 0.
            SetPosition(wxPoint(std::max(0, r.x + (r.width - s.x) / 2), std::max(0, r.y + (r.height - s.y) / 2)));
        }
    }
    return wxFileDialog::ShowModal();
}

// ---- CQMProgressDlg ----

void (*CQMProgressDlg::s_disableTopWindow)(wxWindow* top) = nullptr;

CQMProgressDlg::CQMProgressDlg(wxWindow* parent, const std::string& caption)
    : wxDialog(parent, 5000, caption.empty() ? wxString("Loading Quote Monitor") : FromCp(caption), wxDefaultPosition,
               wxDefaultSize, wxCAPTION) {
    // The gauge starts with the range 0 to 100, matching the initial m_low and m_high, until
    // SetRange is called.
    auto* sizer = new wxBoxSizer(wxVERTICAL);
    m_bar = new wxGauge(this, 5002, 100, wxDefaultPosition, wxSize(240, 16));
    m_text = new wxStaticText(this, 5003, "0%");
    auto* cancel = new wxButton(this, wxID_CANCEL, "Cancel");
    sizer->Add(m_bar, 0, wxEXPAND | wxALL, 8);
    sizer->Add(m_text, 0, wxALIGN_CENTER | wxLEFT | wxRIGHT, 8);
    sizer->Add(cancel, 0, wxALIGN_CENTER | wxALL, 8);
    SetSizerAndFit(sizer);
    // Cancel sets the flag and leaves the box open.
    cancel->Bind(wxEVT_BUTTON, [this](wxCommandEvent&) { m_bCancel = true; });
    // Close() must really remove this modeless box. The standard wxDialog handling would turn it
    // into a click on Cancel, and here that click does no more than set the flag.
    Bind(wxEVT_CLOSE_WINDOW, [this](wxCloseEvent&) { Destroy(); });
    wxWindow* top = wxGetTopLevelParent(parent);
    // A window that is already disabled, for example by a modal dialog, is left alone and not
    // recorded. The destructor would otherwise enable a window that someone else wants disabled.
    if (top && top != this && top->IsEnabled()) {
        if (s_disableTopWindow)
            s_disableTopWindow(top);
        else
            top->Enable(false);
        m_disabled = top;
    }
    CentreOnParent();
    Show();
}

CQMProgressDlg::~CQMProgressDlg() {
    // Undoes just the disabling done by this box. wxWidgets deletes top-level windows later, not
    // inside Destroy, so the window becomes usable when that deferred deletion runs.
    if (m_disabled) m_disabled->Enable(true);
}

// wxGauge counts from 0, so the bar gets the length of the range and SetPos subtracts m_low.
// Positions 10 to 60 give a bar of 50. An empty or reversed range still gives length 1.
void CQMProgressDlg::SetRange(int low, int high) {
    m_low = low;
    m_high = high;
    m_bar->SetRange(std::max(1, high - low));
}

wxString CQMProgressDlg::PercentText() const { return m_text->GetLabel(); }

void CQMProgressDlg::Pump() { PumpMessages(); }

// Events run first, then the new position is shown. Any handler may run inside this call,
// including ones that reach the code doing the load.
void CQMProgressDlg::SetPos(int pos) {
    Pump();
    m_pos = pos;
    // Keeps the bar within its range: with 10 to 60, position 35 shows as 25 and position 70 stops
    // at 50.
    m_bar->SetValue(std::clamp(pos - m_low, 0, std::max(1, m_high - m_low)));
    const wxString text = FromCp(ProgressPercentText(m_low, m_high, pos));
    // The label is set only when the percentage text changes, which spares a repaint on steps too
    // small to show.
    if (m_text->GetLabel() != text) m_text->SetLabel(text);
}

bool CQMProgressDlg::TestCancel() {
    // Events run before the flag is read, so a click still waiting in the queue counts for this
    // test. Clearing the flag afterwards means one press is reported once.
    Pump();
    const bool cancel = m_bCancel;
    m_bCancel = false;
    return cancel;
}

// ---- CQPropertySheet ----

CQPropertySheet::CQPropertySheet(wxWindow* monitor, const MonitorSheetValues& values,
                                 std::function<void(const MonitorSheetValues&)> apply)
    : m_v(values), m_apply(std::move(apply)) {
    // The base class was default-constructed, so the window and its book control exist only from
    // here on. The Make... methods need the book as parent for their pages.
    Create(nullptr, wxID_ANY, "Quote Monitor Properties");
    CreateButtons(wxOK | wxCANCEL);
    auto* applyNow = new wxButton(this, kApplyNow, "&Apply Now");
    GetInnerSizer()->Add(applyNow, 0, wxALIGN_RIGHT | wxRIGHT | wxBOTTOM, 8);
    applyNow->Bind(wxEVT_BUTTON, [this](wxCommandEvent&) {
        // Apply Now collects the controls and passes the values on while the sheet stays open. The
        // callback may be empty.
        ReadPages();
        if (m_apply) m_apply(m_v);
    });
    // Tabs appear in the order of these calls. When the Alarms page is left out, m_alarmList stays
    // null, and ShowAlarmStates and ReadPages test that pointer before they touch the page's
    // controls.
    MakeGeneral();
    MakeFields();
    MakeColors();
    if (m_v.alarmsPage) MakeAlarms();
    MakeLoad();
    // Runs after the pages are added, because the sheet is sized to fit them.
    LayoutDialog();
    if (monitor) CentreOnScreen();
    // Bound once the pages exist, so events sent while they were being added do not reach this
    // handler.
    GetBookCtrl()->Bind(wxEVT_BOOKCTRL_PAGE_CHANGED, [this](wxBookCtrlEvent& e) {
        e.Skip();
        // The Load page follows the type chosen on the General page.
        for (int t = 0; t < 3; ++t)
            if (m_type[t]->GetValue()) m_v.type = t;
        ShowLoadStates();
    });
}

// Five with the Alarms page, four without it.
int CQPropertySheet::PageCount() const { return static_cast<int>(const_cast<CQPropertySheet*>(this)->GetBookCtrl()->GetPageCount()); }

void CQPropertySheet::MakeGeneral() {
    auto* page = new wxPanel(GetBookCtrl(), 350);
    auto* sizer = new wxBoxSizer(wxVERTICAL);
    auto* typeBox = new wxStaticBoxSizer(wxVERTICAL, page, "Quote Monitor Type");
    const char* types[3] = {"Auto Fill / Sort", "Fixed Position", "Separate Symbol List Per Col"};
    for (int t = 0; t < 3; ++t) {
        // wxRB_GROUP on the first button alone makes the three one group in which a single button
        // can be on.
        m_type[t] = new wxRadioButton(typeBox->GetStaticBox(), 1000 + t, types[t], wxDefaultPosition, wxDefaultSize,
                                      t == 0 ? wxRB_GROUP : 0);
        m_type[t]->SetValue(m_v.type == t);
        // The type goes into m_v at once, before ShowLoadStates, which takes the type from there.
        // The index t is captured by value because the loop variable is gone when the handler
        // runs.
        m_type[t]->Bind(wxEVT_RADIOBUTTON, [this, t](wxCommandEvent&) {
            m_v.type = t;
            ShowLoadStates();
        });
        typeBox->Add(m_type[t], 0, wxALL, 2);
    }
    sizer->Add(typeBox, 0, wxEXPAND | wxALL, 6);
    auto* grid = new wxFlexGridSizer(2, 4, 6);
    grid->AddGrowableCol(1);
    m_rows = new wxSpinCtrl(page, 1021, wxEmptyString, wxDefaultPosition, wxDefaultSize, wxSP_ARROW_KEYS, 0, 32767,
                            m_v.rows);
    m_cols = new wxSpinCtrl(page, 1022, wxEmptyString, wxDefaultPosition, wxDefaultSize, wxSP_ARROW_KEYS, 0, 32767,
                            m_v.cols);
    Row(grid, page, "Rows:", m_rows);
    Row(grid, page, "Cols:", m_cols);
    m_title = new wxTextCtrl(page, 1043, FromCp(m_v.title));
    // Limits typing; ReadPages also cuts the converted string to the same length.
    m_title->SetMaxLength(kMonitorTitleMax);
    Row(grid, page, "Title:", m_title);
    m_priceFormat = Choice(page, 1055, {"Fraction", "Decimal", "Cents"});
    // A stored index outside the list is moved to the nearest entry: 7 selects "Cents" and -1
    // selects "Fraction". The grid choices below do the same.
    m_priceFormat->SetSelection(std::clamp(m_v.priceFormat, 0, 2));
    Row(grid, page, "Price Format:", m_priceFormat);
    m_gridType = Choice(page, 1070, {"3D", "Thin Lines", "No Grid"});
    m_gridType->SetSelection(std::clamp(m_v.gridTypeIndex, 0, 2));
    Row(grid, page, "Grid Type:", m_gridType);
    m_gridPlace = Choice(page, 1071, {"Vertical", "Vert and Horiz"});
    m_gridPlace->SetSelection(std::clamp(m_v.gridPlaceIndex, 0, 1));
    Row(grid, page, "Grid Placement:", m_gridPlace);
    sizer->Add(grid, 0, wxEXPAND | wxALL, 6);
    auto* show = new wxStaticBoxSizer(wxVERTICAL, page, "Show");
    // The names, the values and the pointer array in ReadPages share one order. A box added or
    // moved here has to change in all three places.
    const char* names[5] = {"Field Headings", "Col Headings", "Alert Flags", "Summary Data", "Activity Meters"};
    const bool values[5] = {m_v.fieldHeadings, m_v.colHeadings, m_v.alertFlags, m_v.summaryData, m_v.activityMeters};
    for (int i = 0; i < 5; ++i) {
        m_show[i] = new wxCheckBox(show->GetStaticBox(), 1050 + i, names[i]);
        m_show[i]->SetValue(values[i]);
        show->Add(m_show[i], 0, wxALL, 2);
    }
    sizer->Add(show, 0, wxEXPAND | wxALL, 6);
    page->SetSizer(sizer);
    GetBookCtrl()->AddPage(page, "General");
}

void CQPropertySheet::MakeFields() {
    auto* page = new wxPanel(GetBookCtrl(), 351);
    auto* sizer = new wxBoxSizer(wxVERTICAL);
    m_preset = new wxChoice(page, 1025);
    for (const std::string& t : PresetComboTexts()) m_preset->Append(FromCp(t));
    m_preset->SetSelection(ComboIndexFromPreset(m_v.preset));
    auto* top = new wxBoxSizer(wxHORIZONTAL);
    top->Add(new wxStaticText(page, wxID_ANY, "Quote Format:"), 0, wxALIGN_CENTER_VERTICAL | wxRIGHT, 4);
    top->Add(m_preset, 1);
    sizer->Add(top, 0, wxEXPAND | wxALL, 6);
    auto* lists = new wxBoxSizer(wxHORIZONTAL);
    m_available = new wxListBox(page, 1028, wxDefaultPosition, wxSize(150, 200), 0, nullptr, wxLB_EXTENDED);
    m_selected = new wxListBox(page, 1029, wxDefaultPosition, wxSize(150, 200), 0, nullptr, wxLB_EXTENDED);
    auto* buttons = new wxBoxSizer(wxVERTICAL);
    const struct {
        int id;
        const char* text;
    } kButtons[] = {{1030, "Add ->"}, {1031, "Insert ->"}, {1032, "<- Remove"}, {1033, "Add All"}, {1034, "Clear All"}};
    for (const auto& b : kButtons) {
        auto* button = new wxButton(page, b.id, b.text);
        buttons->Add(button, 0, wxEXPAND | wxALL, 2);
        // The id is copied into the handler, since the button table is a local array that ends
        // with this method.
        button->Bind(wxEVT_BUTTON, [this, id = b.id](wxCommandEvent&) {
            switch (id) {
            // The edits work on m_v by list position, not on the list boxes. This holds only while
            // the boxes mirror the vectors, which is why ShowFieldLists follows each edit.
            case 1030: FieldsAdd(m_v, Selections(m_available)); break;
            case 1031: FieldsInsert(m_v, Selections(m_available), Selections(m_selected)); break;
            case 1032: FieldsRemove(m_v, Selections(m_selected)); break;
            case 1033: FieldsAddAll(m_v); break;
            default: FieldsClearAll(m_v); break;
            }
            ShowFieldLists();
        });
    }
    auto* left = new wxBoxSizer(wxVERTICAL);
    left->Add(new wxStaticText(page, wxID_ANY, "Quote Fields"));
    left->Add(m_available, 1, wxEXPAND);
    auto* right = new wxBoxSizer(wxVERTICAL);
    right->Add(new wxStaticText(page, wxID_ANY, "Fields Selected"));
    right->Add(m_selected, 1, wxEXPAND);
    lists->Add(left, 1, wxEXPAND | wxALL, 4);
    lists->Add(buttons, 0, wxALIGN_CENTER_VERTICAL);
    lists->Add(right, 1, wxEXPAND | wxALL, 4);
    sizer->Add(lists, 1, wxEXPAND);
    page->SetSizer(sizer);
    m_preset->Bind(wxEVT_CHOICE, [this](wxCommandEvent&) {
        m_v.preset = PresetFromComboIndex(m_preset->GetSelection());
        ShowFieldLists();
    });
    // Fills the lists and sets their enabled state for the preset just selected, before the page
    // is first seen.
    ShowFieldLists();
    GetBookCtrl()->AddPage(page, "Fields");
}

void CQPropertySheet::ShowFieldLists() {
    // Both lists are rebuilt in vector order, so a list position is also the index into
    // m_v.available or m_v.userFields. Rebuilding drops the user's selection.
    m_available->Clear();
    for (unsigned short f : m_v.available) m_available->Append(FromCp(QuoteFieldName(f)));
    m_selected->Clear();
    for (unsigned short f : m_v.userFields) m_selected->Append(FromCp(QuoteFieldName(f)));
    const bool on = FieldListsEnabled(m_v.preset);
    m_available->Enable(on);
    m_selected->Enable(on);
}

// Gives the selected positions, or an empty vector when nothing is selected.
std::vector<int> CQPropertySheet::Selections(wxListBox* list) const {
    wxArrayInt sel;
    list->GetSelections(sel);
    return std::vector<int>(sel.begin(), sel.end());
}

void CQPropertySheet::MakeColors() {
    auto* page = new wxPanel(GetBookCtrl(), 352);
    // Four columns hold two label and well pairs per row, so the ten wells take five rows and the
    // schemes choice starts the sixth.
    auto* grid = new wxFlexGridSizer(4, 4, 8);
    const struct {
        int id;
        const char* text;
    } kWells[10] = {{1012, "Backgrnd:"},     {1016, "Text:"},           {1013, "Up Backgrnd:"},
                    {1014, "Up Text:"},      {1015, "Up Text (-Tick):"}, {1017, "Down Backgrnd:"},
                    {1018, "Down Text:"},    {1019, "Dn Text (-Tick):"}, {1020, "Zero Vol Back:"},
                    {1021, "Zero Vol Text:"}};
    for (int i = 0; i < 10; ++i) {
        // Wells are tied to m_v.colors by table position and not by id: id 1016 is the second
        // entry and shows colors[1]. ReadPages writes back by the same index, so the table order
        // must stay as it is.
        m_wells[i] = new wxColourPickerCtrl(page, kWells[i].id, pv::ui::ColourOf(m_v.colors[static_cast<std::size_t>(i)]));
        Row(grid, page, kWells[i].text, m_wells[i]);
    }
    m_schemes = new wxChoice(page, 1011);
    Row(grid, page, "Color Schemes:", m_schemes);
    auto* sizer = new wxBoxSizer(wxVERTICAL);
    sizer->Add(grid, 0, wxALL, 8);
    page->SetSizer(sizer);
    GetBookCtrl()->AddPage(page, "Colors");
}

void CQPropertySheet::MakeAlarms() {
    auto* page = new wxPanel(GetBookCtrl(), 358);
    auto* sizer = new wxBoxSizer(wxHORIZONTAL);
    m_alarmList = new wxCheckListBox(page, 1072, wxDefaultPosition, wxSize(180, 260));
    for (int i = 0; i < kAlarmKinds; ++i) {
        m_alarmList->Append(FromCp(AlarmItemText(i, m_v.gainerPct, m_v.loserPct)));
        m_alarmList->Check(static_cast<unsigned>(i), m_v.alarmFlags[static_cast<std::size_t>(i)]);
    }
    auto* left = new wxBoxSizer(wxVERTICAL);
    left->Add(new wxStaticText(page, wxID_ANY, "Calculated Alarm Items"));
    left->Add(m_alarmList, 1, wxEXPAND);
    sizer->Add(left, 1, wxEXPAND | wxALL, 6);
    auto* grid = new wxFlexGridSizer(2, 4, 6);
    // Some ids here repeat ids used on other pages. That works because the code reaches these
    // controls through their pointers and binds handlers to the controls themselves, never by
    // looking up an id.
    m_avgVol = new wxTextCtrl(page, 1021, wxString::Format("%.2f", static_cast<double>(m_v.avgVolMultiple)));
    m_block = new wxTextCtrl(page, 1022, wxString::Format("%d", m_v.blockSize));
    m_bid = new wxTextCtrl(page, 1073, wxString::Format("%d", m_v.bidSizeLimit));
    m_ask = new wxTextCtrl(page, 1074, wxString::Format("%d", m_v.askSizeLimit));
    // The spin range keeps both percentages between 1 and 1000.
    m_gainer = new wxSpinCtrl(page, 1077, wxEmptyString, wxDefaultPosition, wxDefaultSize, wxSP_ARROW_KEYS, 1, 1000,
                              m_v.gainerPct);
    m_loser = new wxSpinCtrl(page, 1078, wxEmptyString, wxDefaultPosition, wxDefaultSize, wxSP_ARROW_KEYS, 1, 1000,
                             m_v.loserPct);
    Row(grid, page, "Avg Vol Multiple:", m_avgVol);
    Row(grid, page, "Block Size Limit:", m_block);
    Row(grid, page, "Bid Size Limit:", m_bid);
    Row(grid, page, "Ask Size Limit:", m_ask);
    Row(grid, page, "Gainer Pct Value:", m_gainer);
    Row(grid, page, "Loser Pct Value:", m_loser);
    auto* right = new wxBoxSizer(wxVERTICAL);
    right->Add(grid, 0, wxALL, 4);
    auto* clear = new wxButton(page, 1076, "Clear Alarm Settings");
    right->Add(clear, 0, wxALL, 4);
    m_toTicker = new wxCheckBox(page, 1075, "Post Alarms to Select Ticker");
    m_toTicker->SetValue(m_v.alarmsToTicker);
    right->Add(m_toTicker, 0, wxALL, 4);
    sizer->Add(right, 0, wxALL, 6);
    page->SetSizer(sizer);
    // Copies the marks of the whole list into m_v and then updates the controls that depend on
    // them. The handlers hold copies of this lambda, so it can outlive the method.
    auto flags = [this] {
        for (int i = 0; i < kAlarmKinds; ++i)
            m_v.alarmFlags[static_cast<std::size_t>(i)] = m_alarmList->IsChecked(static_cast<unsigned>(i));
        ShowAlarmStates();
    };
    m_alarmList->Bind(wxEVT_CHECKLISTBOX, [flags](wxCommandEvent&) { flags(); });
    m_alarmList->Bind(wxEVT_LISTBOX, [flags](wxCommandEvent&) { flags(); });
    clear->Bind(wxEVT_BUTTON, [this, flags](wxCommandEvent&) {
        // Check() called from code sends no event, so flags() has to be called by hand after the
        // loop.
        for (int i = 0; i < kAlarmKinds; ++i) m_alarmList->Check(static_cast<unsigned>(i), false);
        flags();
    });
    m_gainer->Bind(wxEVT_SPINCTRL, [this](wxSpinEvent&) {
        // The text of items 6 and 7 contains the percentage, so it is replaced whenever the number
        // changes. The mark is then set again from m_v, so that a new label does not alter it.
        m_alarmList->SetString(6, FromCp(AlarmItemText(6, m_gainer->GetValue(), 0)));
        m_alarmList->Check(6, m_v.alarmFlags[6]);
    });
    m_loser->Bind(wxEVT_SPINCTRL, [this](wxSpinEvent&) {
        m_alarmList->SetString(7, FromCp(AlarmItemText(7, 0, m_loser->GetValue())));
        m_alarmList->Check(7, m_v.alarmFlags[7]);
    });
    ShowAlarmStates();
    GetBookCtrl()->AddPage(page, "Alarms");
}

void CQPropertySheet::ShowAlarmStates() {
    // The sheet may have been made without the Alarms page, and then there is nothing to update.
    if (!m_alarmList) return;
    const AlarmControlStates s = AlarmControlsEnabled(m_v.alarmFlags);
    m_gainer->Enable(s.gainer);
    m_loser->Enable(s.loser);
    m_avgVol->Enable(s.avgVol);
}

void CQPropertySheet::MakeLoad() {
    auto* page = new wxPanel(GetBookCtrl(), 356);
    auto* sizer = new wxBoxSizer(wxVERTICAL);
    m_fromFile = new wxCheckBox(page, 1048, "Load Symbols from List File (.LST)");
    m_fromFile->SetValue(m_v.fromFile);
    sizer->Add(m_fromFile, 0, wxALL, 6);
    auto* row = new wxBoxSizer(wxHORIZONTAL);
    m_listLabel = new wxStaticText(page, 1045, "List File:");
    m_listFile = new wxTextCtrl(page, 1038, FromPath(m_v.listFile));
    // The hint shows the folder while the field is empty; it is not part of the value that
    // ReadPages reads.
    m_listFile->SetHint(FromPath(m_v.folder));
    row->Add(m_listLabel, 0, wxALIGN_CENTER_VERTICAL | wxRIGHT, 4);
    row->Add(m_listFile, 1);
    sizer->Add(row, 0, wxEXPAND | wxALL, 6);
    m_saveChanges = new wxCheckBox(page, 1061, "Save Symbol List changes out to List File");
    m_reloadFile = new wxCheckBox(page, 1062, "Reload Symbols if List File is altered");
    m_saveChanges->SetValue(m_v.saveChanges);
    m_reloadFile->SetValue(m_v.reload);
    // Both boxes stay hidden but exist, so the stored settings pass through ReadPages unchanged.
    m_saveChanges->Hide();
    m_reloadFile->Hide();
    sizer->Add(m_saveChanges);
    sizer->Add(m_reloadFile);
    sizer->Add(new wxStaticText(page, wxID_ANY, "* Cannot Load from List File when Fixed Position type is selected"), 0,
               wxALL, 6);
    page->SetSizer(sizer);
    m_fromFile->Bind(wxEVT_CHECKBOX, [this](wxCommandEvent&) {
        m_v.fromFile = m_fromFile->GetValue();
        ShowLoadStates();
    });
    ShowLoadStates();
    GetBookCtrl()->AddPage(page, "Load");
}

void CQPropertySheet::ShowLoadStates() {
    // The Load page is built last, so this can be reached before its controls exist.
    if (!m_fromFile) return;
    // The type comes from m_v and the check mark from the control, so callers must store a newly
    // chosen type before calling.
    const LoadPageStates s = LoadPageEnabled(m_v.type, m_fromFile->GetValue());
    m_fromFile->Enable(s.fromFileBox);
    for (wxWindow* w : {static_cast<wxWindow*>(m_listFile), static_cast<wxWindow*>(m_listLabel),
                        static_cast<wxWindow*>(m_saveChanges), static_cast<wxWindow*>(m_reloadFile)})
        w->Enable(s.fileEdit);
}

void CQPropertySheet::ReadPages() {
    for (int t = 0; t < 3; ++t)
        if (m_type[t]->GetValue()) m_v.type = t;
    m_v.rows = m_rows->GetValue();
    m_v.cols = m_cols->GetValue();
    m_v.title = ToCp(m_title->GetValue()).substr(0, kMonitorTitleMax);
    // GetSelection returns -1 when nothing is selected; that is stored as the first entry.
    m_v.priceFormat = std::max(0, m_priceFormat->GetSelection());
    m_v.gridTypeIndex = std::max(0, m_gridType->GetSelection());
    m_v.gridPlaceIndex = std::max(0, m_gridPlace->GetSelection());
    bool* show[5] = {&m_v.fieldHeadings, &m_v.colHeadings, &m_v.alertFlags, &m_v.summaryData, &m_v.activityMeters};
    for (int i = 0; i < 5; ++i) *show[i] = m_show[i]->GetValue();
    m_v.preset = PresetFromComboIndex(m_preset->GetSelection());
    for (int i = 0; i < 10; ++i) m_v.colors[static_cast<std::size_t>(i)] = FromColour(m_wells[i]->GetColour());
    // Without the Alarms page the alarm values stay as they were passed in.
    if (m_alarmList) {
        for (int i = 0; i < kAlarmKinds; ++i)
            m_v.alarmFlags[static_cast<std::size_t>(i)] = m_alarmList->IsChecked(static_cast<unsigned>(i));
        m_v.gainerPct = m_gainer->GetValue();
        m_v.loserPct = m_loser->GetValue();
        m_v.avgVolMultiple = static_cast<float>(std::atof(m_avgVol->GetValue().ToStdString().c_str()));
        // Whole numbers are parsed as floating point and then cut, so "2.9" gives 2. Text that
        // does not start with a number gives 0.
        m_v.blockSize = static_cast<int>(std::atof(m_block->GetValue().ToStdString().c_str()));
        m_v.bidSizeLimit = static_cast<int>(std::atof(m_bid->GetValue().ToStdString().c_str()));
        m_v.askSizeLimit = static_cast<int>(std::atof(m_ask->GetValue().ToStdString().c_str()));
        m_v.alarmsToTicker = m_toTicker->GetValue();
    }
    m_v.fromFile = m_fromFile->GetValue();
    m_v.listFile = ToPath(m_listFile->GetValue());
    m_v.saveChanges = m_saveChanges->GetValue();
    m_v.reload = m_reloadFile->GetValue();
}

// ---- CColPropDlg ----

CColPropDlg::CColPropDlg(wxWindow* parent, const ColumnSheetValues& v)
    : wxDialog(parent, 360, "Column Properties") {
    auto* sizer = new wxBoxSizer(wxVERTICAL);
    auto* grid = new wxFlexGridSizer(2, 4, 6);
    grid->AddGrowableCol(1);
    m_heading = new wxTextCtrl(this, 1021, FromCp(v.heading));
    Row(grid, this, "Column Heading:", m_heading);
    sizer->Add(grid, 0, wxEXPAND | wxALL, 8);
    m_fromFile = new wxCheckBox(this, 1048, "Load Symbols from List File (.LST)");
    m_fromFile->SetValue(v.fromFile);
    sizer->Add(m_fromFile, 0, wxALL, 8);
    auto* row = new wxBoxSizer(wxHORIZONTAL);
    m_fileLabel = new wxStaticText(this, 1045, "List File:");
    m_file = new wxTextCtrl(this, 1038, FromPath(v.listFile), wxDefaultPosition, wxSize(240, -1));
    row->Add(m_fileLabel, 0, wxALIGN_CENTER_VERTICAL | wxRIGHT, 4);
    row->Add(m_file, 1);
    sizer->Add(row, 0, wxEXPAND | wxALL, 8);
    sizer->Add(CreateStdDialogButtonSizer(wxOK | wxCANCEL), 0, wxEXPAND | wxALL, 8);
    SetSizerAndFit(sizer);
    // Used both as the handler and once directly, so the path field matches the check box from the
    // start.
    auto states = [this] {
        m_file->Enable(m_fromFile->GetValue());
        m_fileLabel->Enable(m_fromFile->GetValue());
    };
    m_fromFile->Bind(wxEVT_CHECKBOX, [states](wxCommandEvent&) { states(); });
    states();
}

// Builds a new struct from the controls. The path is returned even when the box is off, leaving
// the caller to decide by fromFile whether it counts.
ColumnSheetValues CColPropDlg::Read() const {
    ColumnSheetValues v;
    v.heading = ToCp(m_heading->GetValue());
    v.fromFile = m_fromFile->GetValue();
    v.listFile = ToPath(m_file->GetValue());
    return v;
}
