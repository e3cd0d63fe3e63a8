/*
 * Builds the three-page property sheet and converts between its values and the quote line's style.
 * PropsFromStyle makes the starting values, the constructor spreads them over the controls, and
 * Values collects them again for Apply or for the caller after OK. The field lists are a view of
 * m_choice: a button changes m_choice, then FillLists rebuilds both list boxes from it. Alignment
 * passes through CheckedAlignment on each way in and out.
 */
#include "profile/QuotePropsWnd.h"

#include "platform/ui/CanvasPictures.h"
#include "platform/ui/DialogTemplate.h"
#include "profile/ProfileCalls.h"

#include <wx/bookctrl.h>
#include <wx/button.h>
#include <wx/choice.h>
#include <wx/clrpicker.h>
#include <wx/listbox.h>
#include <wx/panel.h>
#include <wx/sizer.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>

namespace {

// Packs a colour with red in the lowest byte, then green, then blue: red 255, green 128, blue 0
// gives 0x0080FF.
uint32_t PropsRef(const wxColour& c) {
    return static_cast<uint32_t>(c.Red()) | static_cast<uint32_t>(c.Green()) << 8 | static_cast<uint32_t>(c.Blue()) << 16;
}

} // namespace

QUOTE_PROPS PropsFromStyle(const profile::QUOTE_LINE_STYLE& s, const std::string& cik, const std::string& figi,
                           const std::string& cusip) {
    QUOTE_PROPS p;
    // The order is that of the eight wells. The style has one up text and one down text, so each
    // is given twice to fill its "(-Tick)" slot as well.
    p.colours = {s.back, s.text, s.upBack, s.upText, s.upText, s.downBack, s.downText, s.downText};
    p.fields = s.fields;
    p.alignment = s.alignment;
    p.cikLink = cik;
    p.figiLink = figi;
    p.cusipLink = cusip;
    return p;
}

// Slots 4 and 7, the "(-Tick)" wells, are skipped. The link templates aren't part of the style, so
// the caller has to take them from the props itself.
void StyleFromProps(const QUOTE_PROPS& p, profile::QUOTE_LINE_STYLE* s) {
    s->back = p.colours[0];
    s->text = p.colours[1];
    s->upBack = p.colours[2];
    s->upText = p.colours[3];
    s->downBack = p.colours[5];
    s->downText = p.colours[6];
    s->fields = p.fields;
    s->alignment = profile::CheckedAlignment(p.alignment);
}

CSnapProp::CSnapProp(wxWindow* parent, const QUOTE_PROPS& initial)
    : m_choice(initial.fields) {
    // The dialog is made in two steps, and the book control that the pages need as parent exists
    // only after Create.
    Create(parent, wxID_ANY, "Quote Properties");
    wxBookCtrlBase* book = GetBookCtrl();

    // Format.
    auto* format = new wxPanel(book, 3510);
    auto* fs = new wxFlexGridSizer(3, 5, 5);
    m_available = new wxListBox(format, kAvailable, wxDefaultPosition, wxSize(150, 170), 0, nullptr, wxLB_EXTENDED);
    m_chosen = new wxListBox(format, kChosen, wxDefaultPosition, wxSize(150, 170), 0, nullptr, wxLB_EXTENDED);
    auto* buttons = new wxBoxSizer(wxVERTICAL);
    buttons->Add(new wxButton(format, kAdd, "Add ->"), 0, wxEXPAND | wxBOTTOM, 4);
    buttons->Add(new wxButton(format, kInsert, "Insert ->"), 0, wxEXPAND | wxBOTTOM, 4);
    buttons->Add(new wxButton(format, kRemove, "<- Remove"), 0, wxEXPAND);
    fs->Add(new wxStaticText(format, wxID_ANY, "Available Fields"));
    fs->AddSpacer(1);
    fs->Add(new wxStaticText(format, wxID_ANY, "Quote Fields"));
    fs->Add(m_available, 1, wxEXPAND);
    fs->Add(buttons, 0, wxALIGN_CENTER_VERTICAL);
    fs->Add(m_chosen, 1, wxEXPAND);
    auto* formatSizer = new wxBoxSizer(wxVERTICAL);
    formatSizer->Add(fs, 1, wxEXPAND | wxALL, 8);
    auto* alignRow = new wxBoxSizer(wxHORIZONTAL);
    alignRow->Add(new wxStaticText(format, wxID_ANY, "Alignment:"), 0, wxALIGN_CENTER_VERTICAL | wxRIGHT, 6);
    const wxString aligns[] = {"Center", "Left", "Right"};
    m_alignment = new wxChoice(format, kAlignment, wxDefaultPosition, wxDefaultSize, 3, aligns);
    m_alignment->SetSelection(profile::CheckedAlignment(initial.alignment));
    alignRow->Add(m_alignment);
    formatSizer->Add(alignRow, 0, wxLEFT | wxBOTTOM, 8);
    format->SetSizer(formatSizer);
    book->AddPage(format, "Format");
    // Needs the two lists and the three buttons to exist already, since it also sets the buttons'
    // state.
    FillLists();
    for (int id : {kAdd, kInsert, kRemove})
        format->Bind(wxEVT_BUTTON, [this, id](wxCommandEvent&) {
            // Both selections are read before anything moves, because FillLists empties the list
            // boxes and the selections go with them.
            const std::vector<int> avail = Selected(m_available), chosen = Selected(m_chosen);
            if (id == kAdd) m_choice.Add(avail);
            if (id == kInsert) m_choice.Insert(avail, chosen);
            if (id == kRemove) m_choice.Remove(chosen);
            FillLists();
        }, id);
    m_available->Bind(wxEVT_LISTBOX, [this](wxCommandEvent&) { UpdateButtons(); });
    m_chosen->Bind(wxEVT_LISTBOX, [this](wxCommandEvent&) { UpdateButtons(); });

    // Colors.
    auto* colours = new wxPanel(book, 3511);
    auto* cs = new wxFlexGridSizer(2, 6, 10);
    // Label, well id and colour slot share the index i, so these labels, kWellIds and
    // QUOTE_PROPS::colours must stay in the same order.
    const char* labels[8] = {"Background", "Text", "Up Backgrnd", "Up Text", "Up Text (-Tick)", "Down Backgrnd",
                             "Down Text", "Dn Text (-Tick)"};
    for (int i = 0; i < 8; ++i) {
        cs->Add(new wxStaticText(colours, wxID_ANY, labels[i]), 0, wxALIGN_CENTER_VERTICAL);
        m_wells[static_cast<std::size_t>(i)] =
            new wxColourPickerCtrl(colours, kWellIds[i], pv::ui::ColourOf(initial.colours[static_cast<std::size_t>(i)]));
        cs->Add(m_wells[static_cast<std::size_t>(i)]);
    }
    auto* colourSizer = new wxBoxSizer(wxVERTICAL);
    colourSizer->Add(cs, 0, wxALL, 8);
    colours->SetSizer(colourSizer);
    book->AddPage(colours, "Colors");

    // Custom Links.
    auto* links = new wxPanel(book, 3745);
    auto* ls = new wxFlexGridSizer(2, 6, 6);
    ls->AddGrowableCol(1);
    // Adds one label and edit row to the page and returns the edit, which Values reads later.
    auto edit = [&](const char* label, int id, const std::string& value) {
        ls->Add(new wxStaticText(links, wxID_ANY, label), 0, wxALIGN_CENTER_VERTICAL);
        auto* e = new wxTextCtrl(links, id, pv::ui::FromCp(value), wxDefaultPosition, wxSize(360, -1));
        ls->Add(e, 1, wxEXPAND);
        return e;
    };
    m_cik = edit("CIK:", kCikEdit, initial.cikLink);
    m_figi = edit("FIGI:", kFigiEdit, initial.figiLink);
    m_cusip = edit("CUSIP:", kCusipEdit, initial.cusipLink);
    auto* linkSizer = new wxBoxSizer(wxVERTICAL);
    linkSizer->Add(ls, 0, wxEXPAND | wxALL, 8);
    linkSizer->Add(new wxStaticText(links, wxID_ANY, "* Use ~cik~, ~figi~ and ~cusip~ for link wildcards"), 0,
                   wxLEFT | wxBOTTOM, 8);
    linkSizer->Add(new wxButton(links, kRestore, "Restore Defaults"), 0, wxLEFT | wxBOTTOM, 8);
    links->SetSizer(linkSizer);
    links->Bind(wxEVT_BUTTON, [this](wxCommandEvent&) {
        // ChangeValue sets the text without sending a text event. CIK and FIGI get their default
        // templates, while CUSIP goes back to empty.
        m_cik->ChangeValue(profile::kDefaultCikLink);
        m_figi->ChangeValue(profile::kDefaultFigiLink);
        m_cusip->ChangeValue(wxString());
    }, kRestore);
    book->AddPage(links, "Custom Links");

    CreateButtons(wxOK | wxCANCEL | wxAPPLY);
    // Apply leaves the sheet open. Once the values are handed over, Cancel can't take them back,
    // so its button then reads "Close".
    Bind(wxEVT_BUTTON, [this](wxCommandEvent&) {
        if (m_onApply) m_onApply(Values());
        if (wxWindow* cancel = FindWindow(wxID_CANCEL)) cancel->SetLabel("Close");
    }, wxID_APPLY);
    // Comes last, as it sizes the dialog to the pages and buttons added so far.
    LayoutDialog();
}

// Returns the selected positions, which are also positions in m_choice's lists because FillLists
// appends in the same order without sorting.
std::vector<int> CSnapProp::Selected(wxListBox* list) const {
    wxArrayInt sel;
    list->GetSelections(sel);
    return std::vector<int>(sel.begin(), sel.end());
}

// Clearing a list box drops its selection, so the closing UpdateButtons turns all three buttons
// off until the user selects again.
void CSnapProp::FillLists() {
    m_available->Clear();
    for (int code : m_choice.Available()) m_available->Append(profile::QuoteFieldName(code));
    m_chosen->Clear();
    for (int code : m_choice.Chosen()) m_chosen->Append(profile::QuoteFieldName(code));
    UpdateButtons();
}

// Insert needs a selection in both lists: one for the fields to move, the other for the place to
// put them.
void CSnapProp::UpdateButtons() {
    const auto b = profile::CQuoteFieldChoice::Buttons(!Selected(m_available).empty(), !Selected(m_chosen).empty());
    if (wxWindow* w = FindWindow(kAdd)) w->Enable(b.add);
    if (wxWindow* w = FindWindow(kInsert)) w->Enable(b.insert);
    if (wxWindow* w = FindWindow(kRemove)) w->Enable(b.remove);
}

QUOTE_PROPS CSnapProp::Values() const {
    QUOTE_PROPS p;
    for (std::size_t i = 0; i < 8; ++i) p.colours[i] = PropsRef(m_wells[i]->GetColour());
    p.fields = m_choice.Chosen();
    // With no choice selected GetSelection gives -1, which CheckedAlignment turns into 0 (centre).
    p.alignment = profile::CheckedAlignment(m_alignment->GetSelection());
    p.cikLink = pv::ui::ToCp(m_cik->GetValue());
    p.figiLink = pv::ui::ToCp(m_figi->GetValue());
    p.cusipLink = pv::ui::ToCp(m_cusip->GetValue());
    return p;
}
