/*
 * Builds the two position dialogs in code and turns their controls back into plain values. Each
 * constructor fills its controls from the values handed in, and Values() reads them out again, so
 * the caller's data is never touched directly. The property sheet also keeps a working copy,
 * m_values, because its two colour wells are shared by four colour types: a pick is stored there
 * at once, and the wells are reloaded when another type is selected. Rebalance is the one action
 * that leaves the sheet before it closes, through the callback given to the constructor.
 */
#include "portfolio/PositionDlgWnd.h"

#include "platform/ui/CanvasPictures.h"
#include "platform/ui/ColourWell.h"
#include "platform/ui/DialogTemplate.h"

#include <wx/bookctrl.h>
#include <wx/button.h>
#include <wx/choice.h>
#include <wx/clrpicker.h>
#include <wx/listbox.h>
#include <wx/panel.h>
#include <wx/radiobut.h>
#include <wx/sizer.h>
#include <wx/spinctrl.h>
#include <wx/statbox.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>
#include <wx/valtext.h>

#include <cstdlib>

namespace pv::portfolio {

namespace {

// Packs the colour with red in the lowest byte, then green, then blue. Red 255, green 128, blue 0
// gives 255 + 128 * 256 = 33023. Alpha is dropped.
Colour FromWx(const wxColour& c) {
    return static_cast<Colour>(c.Red()) | (static_cast<Colour>(c.Green()) << 8) | (static_cast<Colour>(c.Blue()) << 16);
}

// Adds exactly two cells, label then control, so the grid must have two columns for the pairs to
// stay aligned.
void AddLabelled(wxWindow* parent, wxFlexGridSizer* grid, const char* label, wxWindow* control) {
    grid->Add(new wxStaticText(parent, wxID_ANY, label), 0, wxALIGN_CENTER_VERTICAL | wxALL, 4);
    grid->Add(control, 1, wxEXPAND | wxALL, 4);
}

std::string NoCommas(const std::string& s) {
    std::string out;
    for (char c : s)
        if (c != ',') out += c;
    return out;
}

} // namespace

// atof and atol stop at the first character that doesn't fit a number, so commas have to go first:
// "1,250.50" reads as 1250.5, where the raw text would give 1. Text without a leading number gives
// 0, and a round text of "100.9" gives 100.
void ReadRebalanceTexts(const std::string& cashText, const std::string& roundText, double& cash, long& round) {
    cash = std::atof(NoCommas(cashText).c_str());
    round = std::atol(NoCommas(roundText).c_str());
}

CAddPosDlg::CAddPosDlg(wxWindow* parent, const TradeRequest& preset)
    : wxDialog(parent, wxID_ANY, "Add Position") {
    auto* grid = new wxFlexGridSizer(2, wxSize(4, 4));
    grid->AddGrowableCol(1);
    m_transaction = new wxChoice(this, pmdlg::kTransaction);
    // The order of these entries is the meaning of TradeRequest::transaction: 0 is Buy, 1 Sell, 2
    // Sell Short, 3 Buy to Cover. Reordering them changes what callers receive.
    for (const char* t : {"Buy", "Sell", "Sell Short", "Buy to Cover"}) m_transaction->Append(t);
    m_transaction->SetSelection(preset.transaction);
    AddLabelled(this, grid, "Transaction:", m_transaction);
    m_symbol = new wxTextCtrl(this, pmdlg::kSymbol, pv::ui::FromCp(preset.symbol));
    AddLabelled(this, grid, "Symbol:", m_symbol);
    m_shares = new wxTextCtrl(this, pmdlg::kShares, std::to_string(preset.shares), wxDefaultPosition, wxDefaultSize,
                              0, wxTextValidator(wxFILTER_DIGITS));
    AddLabelled(this, grid, "Shares:", m_shares);
    m_price = new wxTextCtrl(this, pmdlg::kPrice, pv::ui::FromCp(preset.price));
    AddLabelled(this, grid, "Price:", m_price);
    m_commission = new wxTextCtrl(this, pmdlg::kCommission, pv::ui::FromCp(preset.commission));
    AddLabelled(this, grid, "Commission:", m_commission);
    auto* top = new wxBoxSizer(wxVERTICAL);
    top->Add(grid, 1, wxEXPAND | wxALL, 8);
    top->Add(CreateButtonSizer(wxOK | wxCANCEL), 0, wxEXPAND | wxALL, 8);
    SetSizerAndFit(top);
    if (parent) CentreOnParent();
}

// The symbol is stripped of blanks at both ends, while price and commission go back as typed,
// still text. An empty shares field gives 0.
TradeRequest CAddPosDlg::Values() const {
    TradeRequest t;
    t.transaction = m_transaction->GetSelection();
    t.symbol = pv::ui::ToCp(m_symbol->GetValue().Strip(wxString::both));
    t.shares = std::atol(pv::ui::ToCp(m_shares->GetValue()).c_str());
    t.price = pv::ui::ToCp(m_price->GetValue());
    t.commission = pv::ui::ToCp(m_commission->GetValue());
    return t;
}

CPositionProp::CPositionProp(wxWindow* owner, const PositionPropValues& values,
                             std::function<void(double, long)> rebalance)
    : m_values(values), m_rebalance(std::move(rebalance)) {
    // The sheet is made in two steps: Create has to run before GetBookCtrl, since the book that
    // parents the pages doesn't exist until then.
    Create(owner, wxID_ANY, "Position Properties");
    CreateButtons(wxOK | wxCANCEL);
    wxBookCtrlBase* book = GetBookCtrl();

    // General
    auto* general = new wxPanel(book);
    auto* g = new wxBoxSizer(wxVERTICAL);
    auto* nameRow = new wxFlexGridSizer(2, wxSize(4, 4));
    m_name = new wxTextCtrl(general, pmdlg::kName, pv::ui::FromCp(values.name));
    AddLabelled(general, nameRow, "Position Monitor Name:", m_name);
    m_rows = new wxSpinCtrl(general, pmdlg::kRowsEdit, wxEmptyString, wxDefaultPosition, wxDefaultSize,
                            wxSP_ARROW_KEYS, 0, 32767, values.rows);
    AddLabelled(general, nameRow, "Number of Position Rows:", m_rows);
    g->Add(nameRow, 0, wxEXPAND | wxALL, 6);
    auto* box = new wxStaticBoxSizer(wxVERTICAL, general, "Calculation Preference");
    const char* modes[3] = {"Auto-calc Total Cost (Enter Share Price)", "Auto-calc Share Price (Enter Total Cost)",
                            "Manual (Enter Share Price, Enter Total Cost)"};
    // The ids are listed one by one because they aren't consecutive: 1492 and 1493 belong to the
    // colour list and the foreground well.
    const int ids[3] = {pmdlg::kCostMode0, pmdlg::kCostMode1, pmdlg::kCostMode2};
    for (int i = 0; i < 3; ++i) {
        // wxRB_GROUP on the first button starts the group and the next two join it, so choosing
        // one clears the others.
        m_mode[i] = new wxRadioButton(box->GetStaticBox(), ids[i], modes[i], wxDefaultPosition, wxDefaultSize,
                                      i == 0 ? wxRB_GROUP : 0);
        box->Add(m_mode[i], 0, wxALL, 4);
    }
    // The clamp keeps an out-of-range cost mode from indexing past the three buttons; 7 selects
    // the manual mode.
    m_mode[std::clamp(values.costMode, 0, 2)]->SetValue(true);
    g->Add(box, 0, wxEXPAND | wxALL, 6);
    general->SetSizer(g);
    book->AddPage(general, "General");

    // Colors
    auto* colours = new wxPanel(book);
    auto* c = new wxBoxSizer(wxVERTICAL);
    c->Add(new wxStaticText(colours, wxID_ANY, "Color Type"), 0, wxLEFT | wxTOP, 6);
    m_colourType = new wxListBox(colours, pmdlg::kColorType, wxDefaultPosition, wxSize(160, 90));
    for (const char* t : {"Positive", "Negative", "Unchanged", "Totals"}) m_colourType->Append(t);
    c->Add(m_colourType, 1, wxEXPAND | wxALL, 6);
    auto* wells = new wxFlexGridSizer(2, wxSize(4, 4));
    // The wells open with entries 0 and 1, the Positive pair, which matches the list selection of
    // 0 made below.
    m_back = new pv::ui::ColourWell(colours, pmdlg::kBackWell, pv::ui::ColourOf(values.colours[0]));
    m_fore = new pv::ui::ColourWell(colours, pmdlg::kForeWell, pv::ui::ColourOf(values.colours[1]));
    AddLabelled(colours, wells, "Background:", m_back);
    AddLabelled(colours, wells, "Foreground:", m_fore);
    c->Add(wells, 0, wxALL, 6);
    auto* basisRow = new wxFlexGridSizer(2, wxSize(4, 4));
    m_basis = new wxChoice(colours, pmdlg::kBasis);
    m_basis->Append("Net Change");
    m_basis->Append("1 Day Change");
    m_basis->SetSelection(std::clamp(values.basis, 0, 1));
    AddLabelled(colours, basisRow, "Color Changes Based On :", m_basis);
    c->Add(basisRow, 0, wxALL, 6);
    colours->SetSizer(c);
    book->AddPage(colours, "Colors");
    m_colourType->SetSelection(0);
    m_colourType->Bind(wxEVT_LISTBOX, [this](wxCommandEvent&) { ShowColourType(); });
    // Bound on the page, because the wells' change events travel up to their parent; the id tells
    // which well fired. The pair of a type starts at type * 2, so Unchanged (2) stores its
    // background in entry 4 and its foreground in entry 5.
    colours->Bind(wxEVT_COLOURPICKER_CHANGED, [this](wxColourPickerEvent& e) {
        const int type = std::max(m_colourType->GetSelection(), 0);
        if (e.GetId() == pmdlg::kBackWell) m_values.colours[static_cast<std::size_t>(type * 2)] = FromWx(m_back->GetColour());
        if (e.GetId() == pmdlg::kForeWell)
            m_values.colours[static_cast<std::size_t>(type * 2 + 1)] = FromWx(m_fore->GetColour());
    });

    // Rebalance
    auto* rebal = new wxPanel(book);
    auto* r = new wxBoxSizer(wxVERTICAL);
    auto* fields = new wxFlexGridSizer(2, wxSize(4, 4));
    m_cash = new wxTextCtrl(rebal, pmdlg::kCash, pv::ui::FromCp(values.cash));
    m_round = new wxTextCtrl(rebal, pmdlg::kRoundShares, pv::ui::FromCp(values.roundShares));
    AddLabelled(rebal, fields, "Cash:", m_cash);
    AddLabelled(rebal, fields, "Round Shares To:", m_round);
    r->Add(fields, 0, wxALL, 6);
    auto* button = new wxButton(rebal, pmdlg::kRebalance, "Rebalance");
    button->Bind(wxEVT_BUTTON, [this](wxCommandEvent&) { OnRebalance(); });
    r->Add(button, 0, wxALL, 6);
    rebal->SetSizer(r);
    book->AddPage(rebal, "Rebalance");

    // Comes after all pages are added, so that the sheet is sized to fit them.
    LayoutDialog();
    if (owner) CentreOnParent();
}

// Setting a list selection from code sends no wxEVT_LISTBOX, so the wells are refreshed here
// explicitly.
void CPositionProp::SelectColourType(int type) {
    m_colourType->SetSelection(std::clamp(type, 0, 3));
    ShowColourType();
}

// With nothing selected GetSelection returns -1, which is treated as type 0 to keep the index
// valid.
void CPositionProp::ShowColourType() {
    const int type = std::max(m_colourType->GetSelection(), 0);
    m_back->SetColour(pv::ui::ColourOf(m_values.colours[static_cast<std::size_t>(type * 2)]));
    m_fore->SetColour(pv::ui::ColourOf(m_values.colours[static_cast<std::size_t>(type * 2 + 1)]));
}

// Uses the texts as they stand in the fields now, not the values the sheet was opened with. Cash
// of 1 or less, which includes empty or unreadable text, does nothing; a round value of 0 is
// passed on as it is.
void CPositionProp::OnRebalance() {
    double cash = 0;
    long round = 0;
    ReadRebalanceTexts(pv::ui::ToCp(m_cash->GetValue()), pv::ui::ToCp(m_round->GetValue()), cash, round);
    if (cash > 1 && m_rebalance) m_rebalance(cash, round);
}

// Starts from m_values because the edited colours exist only there, then overwrites the rest from
// the controls. The spin control accepts 0, but fewer than 3 rows are never returned. Cash and
// round shares keep their commas, since they go back as text.
PositionPropValues CPositionProp::Values() const {
    PositionPropValues v = m_values;
    v.name = pv::ui::ToCp(m_name->GetValue());
    v.rows = std::max(m_rows->GetValue(), 3);
    v.costMode = m_mode[0]->GetValue() ? 0 : m_mode[1]->GetValue() ? 1 : 2;
    v.basis = std::max(m_basis->GetSelection(), 0);
    v.cash = pv::ui::ToCp(m_cash->GetValue());
    v.roundShares = pv::ui::ToCp(m_round->GetValue());
    return v;
}

} // namespace pv::portfolio
