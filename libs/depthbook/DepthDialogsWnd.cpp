/*
 * Puts the level II dialogs on wxWidgets: a swatch drop-down, the colour and column pages with
 * their property sheet, and the watch-list dialog. Each page or dialog loads its template, looks
 * its controls up by id and binds handlers that change the model and then refill the controls from
 * it. The model is the one source of truth, so list positions are turned into ids before the model
 * changes and the lists are rebuilt afterwards. The book is read in the constructors and not
 * written here.
 */
#include "libs/depthbook/DepthDialogsWnd.h"

#include "libs/depthbook/MarketBook.h"
#include "platform/ui/CanvasPictures.h"
#include "platform/ui/DialogTemplate.h"

#include <wx/bookctrl.h>
#include <wx/button.h>
#include <wx/dc.h>
#include <wx/listbox.h>
#include <wx/settings.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>
#include <wx/xrc/xmlres.h>

#include <algorithm>

using pv::gfx::COLORREF;

wxIMPLEMENT_DYNAMIC_CLASS(CColorComboBox, wxOwnerDrawnComboBox);

namespace {

wxFont ToFont(const pv::gfx::LogFont& lf) {
    // A negative height is a character height in pixels, turned into points at 96 dpi: -15 gives
    // 11.25. Zero or a positive height falls back to 11 points.
    const int height = pv::gfx::FontHeightInRange(lf.height);
    const double points = height < 0 ? -height * 72.0 / 96 : 11.0;
    return wxFont(wxFontInfo(points).FaceName(wxString::FromUTF8(lf.faceName.c_str())).Bold(lf.weight >= 700));
}

template <class T>
T* Child(wxWindow* parent, int id) {
    // Null both when the id is not found and when the control has another type, so one test by the
    // caller covers both.
    return dynamic_cast<T*>(parent->FindWindow(id));
}

} // namespace

// ---------------------------------------------------------------- colour list

void CColorComboBox::AddColor(COLORREF c) {
    // The colour and its empty item go in together, because an item's index is also its index in
    // m_colors.
    m_colors.push_back(c);
    Append(wxString());
}

void CColorComboBox::SelectColor(COLORREF c) {
    auto it = std::find(m_colors.begin(), m_colors.end(), c);
    SetSelection(it == m_colors.end() ? wxNOT_FOUND : static_cast<int>(it - m_colors.begin()));
}

// Black is colour 0, so "none" has to be -1 and callers test for >= 0.
long CColorComboBox::GetSelectedColor() const {
    const int i = GetSelection();
    return i < 0 || i >= static_cast<int>(m_colors.size()) ? -1 : static_cast<long>(m_colors[static_cast<size_t>(i)]);
}

void CColorComboBox::OnDrawItem(wxDC& dc, const wxRect& rect, int item, int flags) const {
    if (item < 0 || item >= static_cast<int>(m_colors.size())) return;
    const COLORREF c = m_colors[static_cast<size_t>(item)];
    const wxRect swatch = wxRect(rect).Deflate(2);
    dc.SetBrush(IsEnabled() ? wxBrush(pv::ui::ColourOf(c)) : *wxLIGHT_GREY_BRUSH);
    // the frame: the colour's inverse when selected, else black
    const bool selected = (flags & wxODCB_PAINTING_SELECTED) != 0;
    // The low byte is red, so each channel is inverted in place: red (255, 0, 0) gets a cyan frame
    // (0, 255, 255).
    const COLORREF inverse = pv::gfx::RGB(255 - (c & 0xFF), 255 - ((c >> 8) & 0xFF), 255 - ((c >> 16) & 0xFF));
    dc.SetPen(wxPen(selected ? pv::ui::ColourOf(inverse) : *wxBLACK));
    dc.DrawRectangle(swatch);
}

wxCoord CColorComboBox::OnMeasureItem(size_t) const { return 20; }
wxCoord CColorComboBox::OnMeasureItemWidth(size_t) const { return -1; }

// ---------------------------------------------------------------- colour page

CColorPage::CColorPage(wxWindow* parent, const CMarketBook& book) : m_model(book.Colors()) {
    wxXmlResource::Get()->LoadPanel(this, parent, "8001");
    pv::ui::FitTemplateLayout(this);
    m_items = Child<wxListBox>(this, 8003);
    m_fore = Child<CColorComboBox>(this, 8005);
    m_back = Child<CColorComboBox>(this, 8006);
    m_sample = Child<wxStaticText>(this, 8007);
    m_bodyFont = ToFont(book.GetFont());
    m_headerFont = ToFont(book.GetHeaderFont());
    // Leaves before any handler is bound, so the handlers below can use the four controls without
    // testing them.
    if (!m_items || !m_fore || !m_back || !m_sample) return;
    for (const char* name : kColorItemNames) m_items->Append(name);
    for (COLORREF c : kColorListColors) {
        m_fore->AddColor(c);
        m_back->AddColor(c);
    }
    m_items->Bind(wxEVT_LISTBOX, [this](wxCommandEvent&) {
        m_model.SelectItem(m_items->GetSelection());
        ShowItem();
    });
    m_fore->Bind(wxEVT_COMBOBOX, [this](wxCommandEvent&) {
        if (m_fore->GetSelectedColor() >= 0) m_model.ChooseForeground(static_cast<COLORREF>(m_fore->GetSelectedColor()));
        ShowSample();
    });
    m_back->Bind(wxEVT_COMBOBOX, [this](wxCommandEvent&) {
        if (m_back->GetSelectedColor() >= 0) m_model.ChooseBackground(static_cast<COLORREF>(m_back->GetSelectedColor()));
        ShowSample();
    });
    Bind(wxEVT_BUTTON, [this](wxCommandEvent&) {
        // Reset also returns the model to its first item, hence the full ShowItem and not just the
        // sample.
        m_model.Reset();
        ShowItem();
    }, 8018);
    ShowItem();
}

void CColorPage::ShowItem() {
    if (!m_items) return;
    m_items->SetSelection(m_model.Item());
    m_fore->Enable(m_model.ForegroundEnabled());
    if (m_model.ForegroundEnabled())
        m_fore->SelectColor(m_model.Foreground());
    else
        m_fore->SetSelection(wxNOT_FOUND);
    // A colour that isn't among the sixteen leaves the drop-down without a selection; the sample
    // still shows it.
    m_back->SelectColor(m_model.Background());
    ShowSample();
}

void CColorPage::ShowSample() {
    if (!m_sample) return;
    m_sample->SetFont(m_model.HeaderFont() ? m_headerFont : m_bodyFont);
    // For the Window item both colours are the same, so the sample turns into a plain patch of
    // that colour.
    m_sample->SetForegroundColour(pv::ui::ColourOf(m_model.Foreground()));
    m_sample->SetBackgroundColour(pv::ui::ColourOf(m_model.Background()));
    m_sample->Refresh();
}

// ---------------------------------------------------------------- exchange page

CExchPage::CExchPage(wxWindow* parent, const CMarketBook& book)
    : m_model(static_cast<int>(book.m_exchCols.size()), book.m_exchCols.data()) {
    wxXmlResource::Get()->LoadPanel(this, parent, "8002");
    pv::ui::FitTemplateLayout(this);
    m_available = Child<wxListBox>(this, 8009);
    m_chosen = Child<wxListBox>(this, 8010);
    if (!m_available || !m_chosen) return;
    auto add = [this](wxCommandEvent&) {
        // The available list shows Available() in order, so a row number indexes that same vector.
        // With 0, 1, 2, 7, 3, 4, 5 chosen it holds 6, 8, 9, 10, 11, 12, and row 1 means id 8. The
        // ids are collected before Add, which changes the vector.
        const std::vector<int> available = m_model.Available();
        std::vector<int> ids;
        for (int i : Selections(m_available)) ids.push_back(available[static_cast<size_t>(i)]);
        m_model.Add(ids);
        Rebuild();
    };
    auto remove = [this](wxCommandEvent&) {
        m_model.Delete(Selections(m_chosen));
        Rebuild();
    };
    Bind(wxEVT_BUTTON, add, 8011);
    m_available->Bind(wxEVT_LISTBOX_DCLICK, add);
    Bind(wxEVT_BUTTON, [this](wxCommandEvent&) {
        const std::vector<int> available = m_model.Available();
        std::vector<int> ids;
        for (int i : Selections(m_available)) ids.push_back(available[static_cast<size_t>(i)]);
        const std::vector<int> at = Selections(m_chosen);
        // The new columns go in front of the topmost selected row, or to the very front when none
        // is selected.
        m_model.Insert(ids, at.empty() ? 0 : at.front());
        Rebuild();
    }, 8012);
    Bind(wxEVT_BUTTON, remove, 8013);
    m_chosen->Bind(wxEVT_LISTBOX_DCLICK, remove);
    Bind(wxEVT_BUTTON, [this](wxCommandEvent&) {
        m_model.AddAll();
        Rebuild();
    }, 8014);
    Bind(wxEVT_BUTTON, [this](wxCommandEvent&) {
        m_model.ClearAll();
        Rebuild();
    }, 8015);
    Rebuild();
}

std::vector<int> CExchPage::Selections(wxListBox* list) const {
    wxArrayInt picked;
    list->GetSelections(picked);
    std::vector<int> out(picked.begin(), picked.end());
    std::sort(out.begin(), out.end());
    return out;
}

void CExchPage::Rebuild() {
    m_available->Clear();
    for (int id : m_model.Available()) m_available->Append(ExchColumnHeading(id));
    m_chosen->Clear();
    for (int id : m_model.m_chosen) m_chosen->Append(ExchColumnHeading(id));
}

// ---------------------------------------------------------------- the sheet

CMarketPropertySheet::CMarketPropertySheet(wxWindow* parent, const CMarketBook& book) {
    // Create comes first: the book control that the pages take as their parent exists only after
    // it.
    Create(parent, wxID_ANY, "Market Maker Properties");
    m_colors = new CColorPage(GetBookCtrl(), book);
    m_columns = new CExchPage(GetBookCtrl(), book);
    GetBookCtrl()->AddPage(m_colors, "Colors", true);
    GetBookCtrl()->AddPage(m_columns, "Exchange Format");
    CreateButtons(wxOK | wxCANCEL);
    LayoutDialog();
}

// ---------------------------------------------------------------- watch list

CWatchListDlg::CWatchListDlg(const std::list<std::string>& list, wxWindow* parent) : m_model(list) {
    pv::ui::LoadDialogTemplate(this, parent, "8003");
    m_edit = Child<wxTextCtrl>(this, 8022);
    m_box = Child<wxListBox>(this, 8021);
    if (!m_edit || !m_box) return;
    // the edit takes capitals only
    m_edit->Bind(wxEVT_TEXT, [this](wxCommandEvent&) {
        const wxString text = m_edit->GetValue();
        const wxString upper = text.Upper();
        if (upper == text) return;
        // ChangeValue sends no text event, so this handler doesn't run again. It does move the
        // caret, which is why the position is kept and put back.
        const long at = m_edit->GetInsertionPoint();
        m_edit->ChangeValue(upper);
        m_edit->SetInsertionPoint(at);
    });
    Bind(wxEVT_BUTTON, [this](wxCommandEvent&) {
        const std::string text = pv::ui::ToCp(m_edit->GetValue());
        if (m_model.Add(text)) {
            // Add stores the text as given, so an exact search finds the new row to select.
            const auto it = std::find(m_model.m_items.begin(), m_model.m_items.end(), text);
            Rebuild(static_cast<int>(it - m_model.m_items.begin()));
        }
        // Selects the whole text, so that the next id typed replaces it.
        m_edit->SetSelection(-1, -1);
        m_edit->ShowPosition(m_edit->GetLastPosition());
        m_edit->SetFocus();
    }, 8011);
    Bind(wxEVT_BUTTON, [this](wxCommandEvent&) { Rebuild(m_model.Remove(m_box->GetSelection())); }, 8024);
    Bind(wxEVT_BUTTON, [this](wxCommandEvent&) {
        m_model.ClearAll();
        Rebuild(-1);
    }, 8025);
    Bind(wxEVT_BUTTON, [this](wxCommandEvent&) {
        // m_list is filled here alone; after Cancel it is still empty.
        m_list = m_model.Result();
        EndModal(wxID_OK);
    }, wxID_OK);
    // Enter adds the typed id and doesn't close the dialog.
    SetDefaultItem(FindWindow(8011));
    Rebuild(-1);
}

void CWatchListDlg::Rebuild(int select) {
    m_box->Clear();
    for (const std::string& id : m_model.m_items) m_box->Append(pv::ui::FromCp(id));
    if (select >= 0 && select < static_cast<int>(m_box->GetCount())) m_box->SetSelection(select);
}
