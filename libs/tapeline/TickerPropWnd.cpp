/*
 * Builds the ticker's property sheets from XRC panels and carries values between their controls
 * and the page objects' members. A sheet's constructor calls Make on each page, ShowModal calls
 * Fill before the dialog opens, and the OK button calls Read. Colour picks and field list edits
 * are handled at once by events bound in Make, so Read has little or nothing left to do for them.
 * A page whose panel failed to load keeps a null m_page, and its Fill and Read return early.
 */
#include "libs/tapeline/TickerPropWnd.h"

#include "libs/tapeline/TickerText.h"
#include "platform/ui/CanvasPictures.h"
#include "platform/ui/ColourWell.h"
#include "platform/ui/DialogTemplate.h"

#include <wx/bookctrl.h>
#include <wx/checkbox.h>
#include <wx/choice.h>
#include <wx/clrpicker.h>
#include <wx/listbox.h>
#include <wx/panel.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>
#include <wx/xrc/xmlres.h>

#include <array>
#include <cstddef>

namespace {

pv::gfx::COLORREF FromWx(const wxColour& c) {
    // COLORREF keeps red in the lowest byte: red 0x12, green 0x34, blue 0x56 give 0x563412.
    return static_cast<pv::gfx::COLORREF>(c.Red() | (c.Green() << 8) | (c.Blue() << 16));
}

wxPanel* LoadPage(wxWindow* book, const char* name) {
    wxPanel* page = wxXmlResource::Get()->LoadPanel(book, name);
    if (page) pv::ui::FitTemplateLayout(page);
    return page;
}

// A colour well in place of the template's button.
pv::ui::ColourWell* AttachWell(wxWindow* page, int id, pv::gfx::COLORREF colour) {
    wxWindow* button = page->FindWindow(id);
    if (!button) return nullptr;
    // Fill runs each time the sheet opens. The first run swaps the template's button for a well
    // under the same id; later runs find that well and only set its colour.
    if (auto* well = dynamic_cast<pv::ui::ColourWell*>(button)) {
        well->SetColour(pv::ui::ColourOf(colour));
        return well;
    }
    // The rectangle is read before Destroy, since the button can't be asked afterwards. The new
    // well belongs to its parent page, which deletes it.
    const wxRect r = button->GetRect();
    button->Destroy();
    return new pv::ui::ColourWell(page, id, pv::ui::ColourOf(colour), r.GetPosition(), r.GetSize());
}

template <class T>
T* Find(wxWindow* page, int id) {
    // Gives null for a missing page, a missing id or a control of another class, so callers can
    // look controls up before checking the page.
    return page ? dynamic_cast<T*>(page->FindWindow(id)) : nullptr;
}

std::vector<int> Selections(wxListBox* list) {
    wxArrayInt picked;
    list->GetSelections(picked);
    return std::vector<int>(picked.begin(), picked.end());
}

} // namespace

// ---- CTFormatPg ----

wxPanel* CTFormatPg::Make(wxWindow* book) {
    m_page = LoadPage(book, "7009");
    m_format = Find<wxChoice>(m_page, 7011);
    m_minSize = Find<wxTextCtrl>(m_page, 7014);
    m_trades = Find<wxCheckBox>(m_page, 7012);
    m_bidAsk = Find<wxCheckBox>(m_page, 7013);
    m_sizes = Find<wxCheckBox>(m_page, 7021);
    return m_page;
}

void CTFormatPg::Fill() {
    if (!m_page) return;
    m_format->Clear();
    for (int f = 0; f < tapeline::kFormatCount; ++f) m_format->Append(tapeline::TapeFormatName(f));
    // A format code outside the list opens the choice with nothing picked.
    m_format->SetSelection(m_nFormat >= 0 && m_nFormat < tapeline::kFormatCount ? m_nFormat : wxNOT_FOUND);
    // ChangeValue sets the text without sending the text event that SetValue would send.
    m_minSize->ChangeValue(pv::ui::FromCp(tapeline::FormatMinTradeSize(m_fMinTradeSize)));
    m_trades->SetValue(m_bShowTrades != 0);
    m_bidAsk->SetValue(m_bShowBidAsk != 0);
    m_sizes->SetValue(m_bShowSizeChange != 0);
}

void CTFormatPg::Read() {
    if (!m_page) return;
    m_fMinTradeSize = tapeline::ParseMinTradeSize(pv::ui::ToCp(m_minSize->GetValue()));
    m_nFormat = m_format->GetSelection();
    m_bShowTrades = m_trades->GetValue() ? 1 : 0;
    m_bShowBidAsk = m_bidAsk->GetValue() ? 1 : 0;
    m_bShowSizeChange = m_sizes->GetValue() ? 1 : 0;
}

// ---- CTColorPg ----

wxPanel* CTColorPg::Make(wxWindow* book) {
    m_page = LoadPage(book, "7005");
    m_colorCode = Find<wxChoice>(m_page, 7020);
    if (!m_page) return m_page;
    // A well that reports a colour: the member takes it.
    m_page->Bind(wxEVT_COLOURPICKER_CHANGED, [this](wxColourPickerEvent& e) {
        // The wells' events travel up to the page, so one handler serves them all and tells them
        // apart by id. The picked colour is stored at once, not on OK.
        const pv::gfx::COLORREF c = FromWx(e.GetColour());
        switch (e.GetId()) {
        case 7015:
            m_colors.SetBackground(c);
            // SetBackground may have moved the grid to the other grey, so its well is refreshed to
            // match the member.
            if (pv::ui::ColourWell* grid = Well(7028)) grid->SetColour(pv::ui::ColourOf(m_colors.m_clrGrid));
            break;
        case 7016: m_colors.m_clrText = c; break;
        case 7017: m_colors.m_clrUp = c; break;
        case 7018: m_colors.m_clrDown = c; break;
        case 7028:
            if (m_colors.m_bShowGrid) m_colors.m_clrGrid = c;
            break;
        // An id not listed here returns before the page is marked as modified.
        default: return;
        }
        m_bModified = true;
    });
    return m_page;
}

pv::ui::ColourWell* CTColorPg::Well(int id) const { return Find<pv::ui::ColourWell>(m_page, id); }

void CTColorPg::Fill() {
    if (!m_page) return;
    AttachWell(m_page, 7015, m_colors.m_clrBack);
    AttachWell(m_page, 7016, m_colors.m_clrText);
    AttachWell(m_page, 7017, m_colors.m_clrUp);
    AttachWell(m_page, 7018, m_colors.m_clrDown);
    AttachWell(m_page, 7028, m_colors.m_clrGrid);
    // This must follow AttachWell: the well that replaces the button is a new window and would
    // appear even if the button had been hidden.
    for (int id : {7028, 7029})
        if (wxWindow* w = m_page->FindWindow(id)) w->Show(m_colors.m_bShowGrid != 0);
    m_colorCode->Clear();
    // The order of these names is the colour code itself, 0 to 2, because Read stores the selected
    // index.
    m_colorCode->Append("On Bid / Ask");
    m_colorCode->Append("On Last Tick");
    m_colorCode->Append("On Daily Change");
    // A code outside 0 to 2 is replaced by 0 in the member too, so the choice and the member agree
    // from the start.
    m_colors.m_nColorCode = m_colors.OpeningColorCode();
    m_colorCode->SetSelection(m_colors.m_nColorCode);
}

void CTColorPg::Read() {
    if (!m_page) return;
    // Only the colour code is fetched here; the wells' colours are already in m_colors.
    const int code = m_colorCode->GetSelection();
    m_colors.m_nColorCode = code == wxNOT_FOUND ? 0 : code;
}

// ---- CSTFormatPg ----

wxPanel* CSTFormatPg::Make(wxWindow* book) {
    m_page = LoadPage(book, "7008");
    m_format = Find<wxChoice>(m_page, 7000);
    m_available = Find<wxListBox>(m_page, 7001);
    m_chosen = Find<wxListBox>(m_page, 7002);
    m_right = Find<wxCheckBox>(m_page, 7010);
    m_separate = Find<wxCheckBox>(m_page, 7007);
    m_headings = Find<wxCheckBox>(m_page, 7030);
    if (!m_page) return m_page;
    // Binds one button id on the page to an action. The action is copied into the handler, as the
    // parameter is gone once Make returns. The list boxes are refilled afterwards because the
    // action may have moved codes.
    auto button = [this](int id, std::function<bool()> act) {
        m_page->Bind(
            wxEVT_BUTTON,
            [this, act](wxCommandEvent&) {
                act();
                m_bModified = true;
                ShowLists();
            },
            id);
    };
    button(7003, [this] { return m_lists.Add(Selections(m_available)); });
    button(7004, [this] {
        // Insertion goes before the first picked row of the chosen list; with no row picked,
        // nothing is inserted. With fields A and B chosen and B picked, a new field C gives A, C,
        // B.
        const std::vector<int> at = Selections(m_chosen);
        return !at.empty() && m_lists.Insert(at.front(), Selections(m_available));
    });
    button(7005, [this] { return m_lists.Remove(Selections(m_chosen)); });
    button(7006, [this] { return m_lists.ClearAll(); });
    return m_page;
}

void CSTFormatPg::ShowLists() {
    // Both boxes are filled in the order of m_lists, which lets a row number from Selections serve
    // directly as a position in Add, Insert and Remove. Sorting the boxes would break that.
    m_available->Clear();
    for (const int code : m_lists.Available()) m_available->Append(tapeline::FieldName(code));
    m_chosen->Clear();
    for (const int code : m_lists.Selected()) m_chosen->Append(tapeline::FieldName(code));
}

void CSTFormatPg::Fill() {
    if (!m_page) return;
    m_format->Clear();
    for (int f = 0; f < tapeline::kFormatCount; ++f) m_format->Append(tapeline::FormatName(f));
    m_format->SetSelection(m_nFormat >= 0 && m_nFormat < tapeline::kFormatCount ? m_nFormat : wxNOT_FOUND);
    // Open must come before ShowLists, which displays what m_lists holds. The edits then work on
    // m_lists, and m_selected keeps its old value until Read.
    m_lists.Open(m_selected);
    ShowLists();
    m_right->SetValue(m_bQuoteOnRight != 0);
    m_separate->SetValue(m_bSeparateLine != 0);
    m_headings->SetValue(m_bFieldHeadings != 0);
}

void CSTFormatPg::Read() {
    if (!m_page) return;
    m_nFormat = m_format->GetSelection();
    m_selected = m_lists.Selected();
    m_bQuoteOnRight = m_right->GetValue() ? 1 : 0;
    m_bSeparateLine = m_separate->GetValue() ? 1 : 0;
    m_bFieldHeadings = m_headings->GetValue() ? 1 : 0;
}

// ---- CSTQColorPg ----

wxPanel* CSTQColorPg::Make(wxWindow* book) {
    m_page = LoadPage(book, "7006");
    if (!m_page) return m_page;
    m_page->Bind(wxEVT_COLOURPICKER_CHANGED, [this](wxColourPickerEvent& e) {
        // kWells and m_colors run in parallel: the well whose id is at index i sets colour i. An
        // id outside the table changes nothing.
        for (int i = 0; i < 6; ++i)
            if (kWells[i] == e.GetId()) {
                m_colors[i] = FromWx(e.GetColour());
                m_bModified = true;
            }
    });
    return m_page;
}

void CSTQColorPg::Fill() {
    if (!m_page) return;
    for (int i = 0; i < 6; ++i) AttachWell(m_page, kWells[i], m_colors[i]);
}

// Nothing to fetch, as the handler bound in Make has stored each pick; the function exists because
// the sheet calls Read on every page.
void CSTQColorPg::Read() {}

// ---- the sheets ----

namespace {

// Makes `sheet` with `pages` under `tabs` (a page that could not be made is
// left out); OK reads every page back.
template <class... Pages>
void MakeTickerSheet(wxPropertySheetDialog& sheet, const wxString& caption, wxWindow* parent,
                const std::array<const char*, sizeof...(Pages)>& tabs, Pages&... pages) {
    // Create comes first because it makes the book control that the pages need as their parent.
    sheet.Create(parent, wxID_ANY, caption);
    std::size_t tab = 0;
    const auto add = [&](wxPanel* page) {
        // The name is taken even when the page is null, so later pages keep their own captions: if
        // the second of three is missing, the third still gets the third name. The comma fold
        // below runs left to right, which keeps names and pages in step.
        const char* name = tabs[tab++];
        if (page) sheet.GetBookCtrl()->AddPage(page, name);
    };
    (add(pages.Make(sheet.GetBookCtrl())), ...);
    sheet.CreateButtons(wxOK | wxCANCEL);
    sheet.Bind(
        wxEVT_BUTTON,
        [&pages...](wxCommandEvent& e) {
            (pages.Read(), ...);
            // Skip passes the click on to the dialog's own OK handling, which closes it after the
            // values have been read.
            e.Skip();
        },
        wxID_OK);
}

// Fills every page and lays the sheet out before it opens.
template <class... Pages>
void FillTickerSheet(wxPropertySheetDialog& sheet, Pages&... pages) {
    (pages.Fill(), ...);
    // Layout comes after filling, so the sheet is sized for the controls as they now stand,
    // including the hidden grid controls.
    sheet.LayoutDialog();
}

} // namespace

CTickerProp::CTickerProp(const wxString& caption, wxWindow* parent) {
    MakeTickerSheet(*this, caption, parent, {"Format", "Ticker Colors"}, m_format, m_color);
}

int CTickerProp::ShowModal() {
    // Filling here and not in the constructor lets values set on the pages after construction show
    // up, and a sheet opened again starts from the current members.
    FillTickerSheet(*this, m_format, m_color);
    return wxPropertySheetDialog::ShowModal();
}

CSTickProp::CSTickProp(const wxString& caption, wxWindow* parent) {
    MakeTickerSheet(*this, caption, parent, {"Format", "Ticker Colors", "Quote Colors"}, m_format, m_color, m_quote);
}

int CSTickProp::ShowModal() {
    // Same order as in CTickerProp, with the quote colour page added; the base class call then
    // runs the dialog and returns its result.
    FillTickerSheet(*this, m_format, m_color, m_quote);
    return wxPropertySheetDialog::ShowModal();
}
