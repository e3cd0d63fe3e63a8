/*
 * Runs the chart macro editor as a modal four-page property sheet. The pages edit the sheet's
 * working copy of the global macro and share its time frame, view and section, which a page reads
 * again when it is activated. Control events go from a page into the working copy, either directly
 * or through the helpers of macroedit, and then mark the page modified, which enables Apply. Apply
 * and OK carry the working copy into the global macro and then call the caller's hooks; Cancel
 * leaves the global macro as it stands.
 */
#include "chartwnd/MacroEditorWnd.h"

#include "shell/KestroConfig.h"
#include "chartwnd/MacroEditor.h"
#include "chartwnd/PnFDialogs.h"
#include "controls/ControlEventsWnd.h"
#include "controls/ListBoxesWnd.h"
#include "platform/base/Prompt.h"
#include "platform/ui/CanvasPictures.h"
#include "platform/ui/ColourWell.h"
#include "platform/ui/DialogHelp.h"
#include "platform/ui/DialogTemplate.h"
#include "platform/ui/PanelTemplate.h"
#include "res/Resources.h"

#include <wx/bookctrl.h>
#include <wx/button.h>
#include <wx/checkbox.h>
#include <wx/choice.h>
#include <wx/clrpicker.h>
#include <wx/dcclient.h>
#include <wx/listbox.h>
#include <wx/listctrl.h>
#include <wx/odcombo.h>
#include <wx/panel.h>
#include <wx/propdlg.h>
#include <wx/radiobut.h>
#include <wx/spinctrl.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>
#include <wx/xrc/xmlres.h>

#include <algorithm>
#include <cstdio>

using namespace macroedit;

namespace {

// Packs the colour with red in the low byte and blue in the third, the layout the macro's colour
// fields use. For example RGB (0, 128, 0) gives 0x008000 and RGB (0, 0, 128) gives 0x800000, so
// the wells' default 0x800000 is a dark blue, not a red.
uint32_t ToRef(const wxColour& c) { return c.Red() | (c.Green() << 8) | (static_cast<uint32_t>(c.Blue()) << 16); }

// Formats one number for an edit field; 30 with "%0.1f" gives "30.0". snprintf stops at the
// buffer's 64 bytes, so an overlong result is cut instead of overrunning. The format must take
// exactly one double.
std::string Fmt(const char* format, double v) {
    char text[64];
    std::snprintf(text, sizeof text, format, v);
    return text;
}

// Declared ahead because a page holds a reference to its sheet while the sheet holds pointers to
// its pages. Sheet() and Modified() need the complete class and are therefore defined after it.
class MacroSheetWnd;

// One page: a panel from its template, the shared sheet, and helpers.
class MacroPage : public wxPanel {
public:
    // The default wxPanel constructor creates no window. Load has to succeed before a control is
    // looked up, placed or bound, which is why the Build methods start with it.
    MacroPage(MacroSheetWnd& sheet, Page page) : m_sheetWnd(sheet), m_page(page) {}
    bool Load(wxWindow* parent, const char* name) { return pv::ui::LoadPanelTemplate(this, parent, name); }
    virtual void Activate() = 0;

protected:
    CMacroEditSheet& Sheet();
    void Modified();
    template <class T>
    T* Ctl(int id) {
        // Gives null both when the id is missing and when the control is of another type. The
        // helpers below test for that and then do nothing; code that dereferences the result
        // directly relies on the template holding that control.
        return dynamic_cast<T*>(FindWindow(id));
    }
    // Puts `w` where the template's placeholder "place_N" stands.
    void Place(wxWindow* w, int id) { pv::ui::PlaceAtPlaceholder(this, w, id); }
    void FillChoice(int id, const std::vector<std::string>& entries) {
        if (auto* c = Ctl<wxChoice>(id)) {
            // Clear also drops the selection, so callers have to select an entry again after
            // filling.
            c->Clear();
            for (const std::string& s : entries) c->Append(pv::ui::FromCp(s));
        }
    }
    void FillFrames(int id) {
        FillChoice(id, std::vector<std::string>(std::begin(kTimeFrameNames), std::end(kTimeFrameNames)));
    }
    void Select(int id, int n) {
        // An index outside the entries, such as the -1 of a key without an entry, shows the combo
        // blank. SetSelection sends no choice event, so code that changes a selection has to call
        // the follow-up handler itself.
        if (auto* c = Ctl<wxChoice>(id)) c->SetSelection(n >= 0 && n < static_cast<int>(c->GetCount()) ? n : wxNOT_FOUND);
    }
    void SetText(int id, const std::string& s) {
        // ChangeValue, unlike SetValue, sends no text event, so showing a value does not come back
        // as an edit.
        if (auto* t = Ctl<wxTextCtrl>(id)) t->ChangeValue(pv::ui::FromCp(s));
    }
    std::string Text(int id) {
        auto* t = Ctl<wxTextCtrl>(id);
        return t ? pv::ui::ToCp(t->GetValue()) : std::string();
    }
    void Enable(int id, bool on) {
        if (wxWindow* w = FindWindow(id)) w->Enable(on);
    }
    void Show(int id, bool on) {
        if (wxWindow* w = FindWindow(id)) w->Show(on);
    }
    void Label(int id, const std::string& s) {
        if (wxWindow* w = FindWindow(id)) w->SetLabel(pv::ui::FromCp(s));
    }
    // Serves check boxes and radio buttons under one call, since the two share no class with this
    // GetValue; an id that is neither reads as unchecked.
    bool Checked(int id) {
        if (auto* c = Ctl<wxCheckBox>(id)) return c->GetValue();
        if (auto* r = Ctl<wxRadioButton>(id)) return r->GetValue();
        return false;
    }
    void Check(int id, bool on) {
        if (auto* c = Ctl<wxCheckBox>(id)) c->SetValue(on);
        if (auto* r = Ctl<wxRadioButton>(id)) r->SetValue(on);
    }

    MacroSheetWnd& m_sheetWnd;
    Page m_page;
    // True while code, not the user, writes to the controls. The handlers that test it return at
    // once; otherwise showing another entry could store half-filled controls into it and mark the
    // page modified.
    bool m_filling = false;
};

// A line style, fill style or width combo drawing samples of its entries.
class SampleCombo : public wxOwnerDrawnComboBox {
public:
    enum Kind { LineStyles, FillStyles, Widths };
    // The entry texts "0", "1" and so on only fix the number of entries, because OnDrawItem paints
    // samples instead of text. The counts must match the style tables there: 5 line styles, 7 fill
    // styles, and 5 widths from 1 to 5.
    SampleCombo(wxWindow* parent, int id, Kind kind) : m_kind(kind) {
        wxArrayString items;
        const int n = kind == LineStyles ? 5 : kind == FillStyles ? 7 : 5;
        for (int i = 0; i < n; ++i) items.Add(wxString::Format("%d", i));
        Create(parent, id, wxString(), wxDefaultPosition, wxDefaultSize, items, wxCB_READONLY);
    }
    uint32_t m_colour = 0xFFFFFF, m_negColour = 0x008000;

protected:
    void OnDrawItem(wxDC& dc, const wxRect& rect, int item, int flags) const override {
        // The combo can ask for its own field to be painted with nothing selected; a negative item
        // would index in front of the style tables.
        if (item < 0) return;
        const wxColour pos = IsEnabled() ? pv::ui::ColourOf(m_colour) : wxColour(0x80, 0x80, 0x80);
        const wxColour neg = IsEnabled() ? pv::ui::ColourOf(m_negColour) : wxColour(0x80, 0x80, 0x80);
        const wxRect r = rect.Deflate(4, 2);
        if (m_kind == FillStyles) {
            static const wxBrushStyle hatch[7] = {wxBRUSHSTYLE_SOLID, wxBRUSHSTYLE_BDIAGONAL_HATCH,
                                                  wxBRUSHSTYLE_CROSS_HATCH, wxBRUSHSTYLE_CROSSDIAG_HATCH,
                                                  wxBRUSHSTYLE_FDIAGONAL_HATCH, wxBRUSHSTYLE_HORIZONTAL_HATCH,
                                                  wxBRUSHSTYLE_VERTICAL_HATCH};
            dc.SetPen(*wxBLACK_PEN);
            dc.SetBrush(wxBrush(pos, hatch[item]));
            // The rectangle is split into a positive and a negative sample with a gap of 4 between
            // them. With r.width 92 the left one covers 44 from r.x and the right one covers 44
            // from r.x + 48.
            dc.DrawRectangle(r.x, r.y, r.width / 2 - 2, r.height);
            dc.SetBrush(wxBrush(neg, hatch[item]));
            dc.DrawRectangle(r.x + r.width / 2 + 2, r.y, r.width / 2 - 2, r.height);
        } else {
            static const wxPenStyle styles[5] = {wxPENSTYLE_SOLID, wxPENSTYLE_LONG_DASH, wxPENSTYLE_DOT,
                                                 wxPENSTYLE_DOT_DASH, wxPENSTYLE_SHORT_DASH};
            // Entry 0 is width 1 and entry 4 is width 5, matching the width - 1 that ShowItem
            // selects.
            const int width = m_kind == Widths ? item + 1 : 1;
            dc.SetPen(wxPen(pos, width, m_kind == LineStyles ? styles[item] : wxPENSTYLE_SOLID));
            const int y = r.y + r.height / 2;
            dc.DrawLine(r.x, y, r.GetRight(), y);
        }
        (void)flags;
    }
    wxCoord OnMeasureItem(size_t) const override { return GetCharHeight() * (m_kind == FillStyles ? 2 : 1); }

private:
    Kind m_kind;
};

class MacroSheetWnd : public wxPropertySheetDialog {
public:
    // The working copy is taken from the global macro here, so edits made on the pages stay inside
    // this object until Apply or OK.
    MacroSheetWnd(const MacroEditorHooks& hooks) : m_sheet(g_chartMacro), m_hooks(hooks) {}
    bool Build(wxWindow* parent);
    CMacroEditSheet m_sheet;
    // The one route by which pages report an edit: it sets the page's flag and makes Apply
    // available. OnApply disables the button again, so the next edit has to pass through here to
    // bring it back.
    void Modified(Page page) {
        m_sheet.MarkModified(page);
        if (wxWindow* apply = FindWindow(wxID_APPLY)) apply->Enable(true);
    }

private:
    void OnApply();
    void OnPageChanged();
    MacroEditorHooks m_hooks;
    // In tab order, since OnPageChanged uses the book's selection as the index. The pages are
    // child windows of the book, which destroys them; these pointers own nothing.
    std::vector<MacroPage*> m_pages;
};

CMacroEditSheet& MacroPage::Sheet() { return m_sheetWnd.m_sheet; }
void MacroPage::Modified() { m_sheetWnd.Modified(m_page); }

// ---- Chart Views (144)

class ViewsPage : public MacroPage {
public:
    using MacroPage::MacroPage;
    bool Build(wxWindow* parent) {
        if (!Load(parent, "144")) return false;
        m_list = new CIListBoxEditor(this, 1033); // its caption stands above it
        Place(m_list, 1033);
        m_list->m_core.m_notify = true;
        m_wells[0] = new pv::ui::ColourWell(this, kWellBackground, pv::ui::ColourOf(0x800000));
        m_wells[1] = new pv::ui::ColourWell(this, kWellText, pv::ui::ColourOf(0xFFFFFF));
        m_wells[2] = new pv::ui::ColourWell(this, kWellGrid, pv::ui::ColourOf(0x008000));
        Place(m_wells[0], kWellBackground);
        Place(m_wells[1], kWellText);
        Place(m_wells[2], kWellGrid);
        FillFrames(1022);
        Select(1022, 0);
        Check(1722, Sheet().m_macro.m_applyColorsToAll != 0);
        Bind(wxEVT_CHOICE, [this](wxCommandEvent&) { OnInterval(); }, 1022);
        // Skip lets the list control go on with its own handling of the selection. The event is
        // bound on the inner list control because that is the window that raises it.
        m_list->GetListCtrl()->Bind(wxEVT_LIST_ITEM_SELECTED, [this](wxListEvent& e) {
            e.Skip();
            OnView(static_cast<int>(e.GetIndex()));
        });
        // Bound without an id, so one handler serves the three wells and the event's id tells
        // which of them changed.
        Bind(wxEVT_COLOURPICKER_CHANGED, [this](wxColourPickerEvent& e) { OnColour(e.GetId()); });
        Bind(wxEVT_CHECKBOX, [this](wxCommandEvent&) {
            SetApplyColoursToAll(Sheet().m_macro, Checked(1722), Wells());
            Modified();
        }, 1722);
        Bind(wxEVT_RADIOBUTTON, [this](wxCommandEvent&) { OnChartType(); }, 1743);
        Bind(wxEVT_RADIOBUTTON, [this](wxCommandEvent&) { OnChartType(); }, 1744);
        Bind(wxEVT_BUTTON, [this](wxCommandEvent&) { OnPnFSettings(); }, 1312);
        Bind(controls::EVT_CONTROL_NOTIFY, [this](controls::ControlNotifyEvent& e) { OnListEdit(e); });
        ShowViews();
        return true;
    }
    void Activate() override {
        // The list's refill shows its first view: the sheet's view is read
        // before it.
        const int view = Sheet().m_view;
        Select(1022, Sheet().m_timeFrame);
        ShowViews();
        SelectView(view);
    }

private:
    VIEW_COLOURS Wells() const {
        return {ToRef(m_wells[0]->GetColour()), ToRef(m_wells[1]->GetColour()), ToRef(m_wells[2]->GetColour())};
    }
    // Falls back to frame 0 when nothing is selected, so the result can be passed to the macro
    // without a further test.
    int Frame() {
        auto* c = Ctl<wxChoice>(1022);
        return c && c->GetSelection() >= 0 ? c->GetSelection() : 0;
    }
    void ShowViews() {
        wxArrayString names;
        const int tf = Frame();
        for (int i = 0; i < Sheet().m_macro.GetViewCount(tf); ++i)
            names.Add(pv::ui::FromCp(Sheet().m_macro.GetView(tf, i)->m_name));
        // Two guards cover the refill: m_filling keeps OnView from reacting to selections, and
        // switching m_notify off keeps the editor from reporting the new rows as user edits, which
        // ApplyListEdit would otherwise apply to the macro a second time.
        m_filling = true;
        m_list->m_core.m_notify = false;
        m_list->SetStrings(names);
        m_list->m_core.m_notify = true;
        m_filling = false;
        ShowView(names.empty() ? -1 : 0);
    }
    // Replaces an index outside the frame's views by 0; with 2 views, a remembered index 3 selects
    // the first. A frame without views goes to the empty state instead. ShowView is called
    // directly as well, so the page is right even if the row was already selected and no selection
    // event follows.
    void SelectView(int i) {
        wxListCtrl* l = m_list->GetListCtrl();
        if (i < 0 || i >= Sheet().m_macro.GetViewCount(Frame())) i = 0;
        if (Sheet().m_macro.GetViewCount(Frame()) == 0) return ShowView(-1);
        l->SetItemState(i, wxLIST_STATE_SELECTED | wxLIST_STATE_FOCUSED, wxLIST_STATE_SELECTED | wxLIST_STATE_FOCUSED);
        ShowView(i);
    }
    void OnInterval() {
        Sheet().m_timeFrame = Frame();
        ShowViews();
    }
    void OnView(int i) {
        // Rows past the macro's views are ignored, because there is no view behind them to show.
        if (m_filling || i >= Sheet().m_macro.GetViewCount(Frame())) return;
        ShowView(i);
    }
    // Makes view i the target of later edits through m_selected. With no view behind i the wells
    // and the sheet's shared view keep their values, and the point & figure button is disabled.
    // The shared view is written only for a view that exists, so the other pages do not receive
    // -1.
    void ShowView(int i) {
        m_selected = i;
        const CMacroSpec* v = Sheet().m_macro.GetView(Frame(), i);
        if (v) {
            Sheet().m_view = i;
            m_wells[0]->SetColour(pv::ui::ColourOf(v->m_bkgndColor));
            m_wells[1]->SetColour(pv::ui::ColourOf(v->m_textColor));
            m_wells[2]->SetColour(pv::ui::ColourOf(v->m_gridColor));
        }
        Check(1743, !v || !v->IsPointFigure());
        Check(1744, v && v->IsPointFigure());
        Enable(1312, v && v->IsPointFigure());
    }
    void OnColour(int id) {
        // The three well colours go along even though one was picked, because with the
        // apply-to-all flag set the full trio is written to the views.
        PickViewColour(Sheet().m_macro, Frame(), m_selected, id, Wells());
        Modified();
    }
    void OnChartType() {
        CMacroSpec* v = Sheet().m_macro.GetView(Frame(), m_selected);
        if (!v) return;
        // Both radio buttons lead here, and the state of 1744 alone decides, so it does not matter
        // which of the pair raised the event.
        v->m_pnf = Checked(1744) ? 1 : 0;
        Enable(1312, v->IsPointFigure());
        Modified();
    }
    void OnPnFSettings() {
        CMacroSpec* v = Sheet().m_macro.GetView(Frame(), m_selected);
        if (!v) return;
        CPFSettingsDlg dlg;
        // The dialog works on its own values: they are filled from the view first and stored back
        // only after OK, so cancelling changes nothing and does not mark the page. It is also
        // given the working macro, not the global one.
        dlg.FillFrom(*v, Frame());
        dlg.m_macro = &Sheet().m_macro;
        if (dlg.DoModal() != pv::IDOK) return;
        dlg.StoreInto(*v);
        Modified();
    }
    void OnListEdit(controls::ControlNotifyEvent& e) {
        const int code = static_cast<int>(e.Code());
        // A move reports its destination in first and its origin in second; the other codes have
        // the affected row in first. For a move from row 3 to row 1, index is 3 and newIndex is 1.
        const int index = code == 1126 ? e.m_editor.second : e.m_editor.first;
        const int newIndex = e.m_editor.first;
        std::string text;
        // The text is read from the list just for a new or renamed row. After a deletion the row
        // is gone, so it must not be looked up.
        if (code == 1124 || code == 1127) text = pv::ui::ToCp(m_list->GetListCtrl()->GetItemText(e.m_editor.first));
        if (!ApplyListEdit(Sheet().m_macro, Frame(), code, index, newIndex, text)) return;
        Modified();
        if (code == 1124) ShowView(newIndex);
        else if (code == 1125) ShowView(std::min(index, Sheet().m_macro.GetViewCount(Frame()) - 1));
        else if (code == 1126) ShowView(newIndex);
    }
    CIListBoxEditor* m_list = nullptr;
    pv::ui::ColourWell* m_wells[3] = {};
    // The view that colour, type and settings edits go to, as an index in the current frame; -1
    // when there is none.
    int m_selected = -1;
};

// ---- Chart Sections (107)

class SectionsPage : public MacroPage {
public:
    using MacroPage::MacroPage;
    bool Build(wxWindow* parent) {
        if (!Load(parent, "107")) return false;
        m_filling = true;
        for (int id : {1046, 1048})
            if (auto* s = Ctl<wxSpinCtrl>(id)) {
                s->SetRange(0, 1000);
                s->SetIncrement(kSectionSpinStep);
                s->SetValue(0);
                // Arrow clicks and typed digits arrive as different events, so both are bound.
                // OnRange compares with the stored value, which makes a second event for the same
                // number harmless.
                Bind(wxEVT_SPINCTRL, [this, id](wxSpinEvent&) { OnRange(id); }, id);
                Bind(wxEVT_TEXT, [this, id](wxCommandEvent&) { OnRange(id); }, id);
            }
        FillFrames(1318);
        m_filling = false;
        Bind(wxEVT_CHOICE, [this](wxCommandEvent&) { OnInterval(); }, 1318);
        Bind(wxEVT_CHOICE, [this](wxCommandEvent&) { OnView(); }, 1033);
        Bind(wxEVT_LISTBOX, [this](wxCommandEvent& e) { ShowSection(e.GetSelection()); }, 1043);
        Bind(wxEVT_TEXT, [this](wxCommandEvent&) { OnName(); }, 1044);
        Bind(wxEVT_CHECKBOX, [this](wxCommandEvent&) { OnCheck(); }, 1050);
        Bind(wxEVT_CHECKBOX, [this](wxCommandEvent&) { OnCheck(); }, 1051);
        Bind(wxEVT_BUTTON, [this](wxCommandEvent&) { OnNew(); }, 1042);
        Bind(wxEVT_BUTTON, [this](wxCommandEvent&) { OnRemove(); }, 1045);
        Bind(wxEVT_BUTTON, [this](wxCommandEvent&) { OnMove(-1); }, 1477);
        Bind(wxEVT_BUTTON, [this](wxCommandEvent&) { OnMove(1); }, 1478);
        Bind(wxEVT_BUTTON, [this](wxCommandEvent&) {
            if (CPlotSpec* p = Sheet().CurrentSection()) m_clip.Copy(*p, Sheet().m_timeFrame, Sheet().m_view);
            UpdatePaste();
        }, 1723);
        Bind(wxEVT_BUTTON, [this](wxCommandEvent&) { OnPaste(); }, 1724);
        return true;
    }
    void Activate() override {
        // The shared values are saved first because filling the sections below writes the shared
        // section. A view index beyond the frame's count falls back to 0, and max turns the -1 of
        // an empty combo into 0 as well.
        const int view = Sheet().m_view, section = Sheet().m_section;
        Select(1318, Sheet().m_timeFrame);
        FillViews();
        Select(1033, view < Sheet().m_macro.GetViewCount(Sheet().m_timeFrame) ? view : 0);
        Sheet().m_view = std::max(0, Ctl<wxChoice>(1033)->GetSelection());
        FillSections(section);
    }

private:
    CMacroSpec* View() { return Sheet().m_macro.GetView(Sheet().m_timeFrame, Sheet().m_view); }
    void FillViews() {
        std::vector<std::string> names;
        for (int i = 0; i < Sheet().m_macro.GetViewCount(Sheet().m_timeFrame); ++i)
            names.push_back(Sheet().m_macro.GetView(Sheet().m_timeFrame, i)->m_name);
        FillChoice(1033, names);
    }
    void OnInterval() {
        Sheet().m_timeFrame = std::max(0, Ctl<wxChoice>(1318)->GetSelection());
        FillViews();
        Select(1033, 0);
        // Called by hand, since selecting the first view from code raises no event; without it the
        // section list would still belong to the previous frame.
        OnView();
    }
    void OnView() {
        Sheet().m_view = std::max(0, Ctl<wxChoice>(1033)->GetSelection());
        FillSections(0);
    }
    // Rebuilds the section list for the current view and selects the given index, or 0 when it is
    // out of range. A point & figure view lists no sections and so shows the empty state. Paste is
    // updated at the end because it depends on the frame and view just chosen.
    void FillSections(int select) {
        auto* list = Ctl<wxListBox>(1043);
        list->Clear();
        CMacroSpec* v = View();
        if (v && !v->IsPointFigure())
            for (const CPlotSpec& p : v->m_panes) list->Append(pv::ui::FromCp(p.m_name));
        const int n = static_cast<int>(list->GetCount());
        ShowSection(n == 0 ? -1 : (select >= 0 && select < n ? select : 0));
        UpdatePaste();
    }
    // Loads section i into the controls, or blanks and disables them when there is none. The clamp
    // to 0-1000 affects the display alone: a stored top of 1200 shows as 1000 and keeps its value
    // until the user edits it. The shared section changes only for an existing pane.
    void ShowSection(int i) {
        auto* list = Ctl<wxListBox>(1043);
        if (i >= 0) list->SetSelection(i);
        CMacroSpec* v = View();
        const CPlotSpec* p = v && !v->IsPointFigure() ? v->GetPane(i) : nullptr;
        m_filling = true;
        SetText(1044, p ? p->m_name : "");
        Ctl<wxSpinCtrl>(1046)->SetValue(p ? std::clamp<int>(p->m_top, 0, 1000) : 0);
        Ctl<wxSpinCtrl>(1048)->SetValue(p ? std::clamp<int>(p->m_bottom, 0, 1000) : 0);
        Check(1050, p && p->m_gridLabels);
        Check(1051, p && p->m_hGrid);
        m_filling = false;
        for (int id : {1044, 1046, 1048, 1050, 1051, 1045, 1723}) Enable(id, p != nullptr);
        // Up is off for the first pane and down for the last: with three panes, index 0 allows
        // down only and index 2 up only. p is tested first, and it can be set only when v is, so v
        // is not dereferenced when null.
        Enable(1477, p && i > 0);
        Enable(1478, p && i < v->GetPaneCount() - 1);
        Enable(1042, v && !v->IsPointFigure());
        if (p) Sheet().m_section = i;
    }
    int Selected() { return Ctl<wxListBox>(1043)->GetSelection(); }
    CPlotSpec* Pane() {
        CMacroSpec* v = View();
        return v ? v->GetPane(Selected()) : nullptr;
    }
    void OnName() {
        if (m_filling) return;
        CPlotSpec* p = Pane();
        if (!p) return;
        p->m_name = Text(1044);
        // Replaces the one row instead of refilling the list, which would go through ShowSection
        // and rewrite the edit while the user is typing in it.
        Ctl<wxListBox>(1043)->SetString(Selected(), pv::ui::FromCp(p->m_name));
        Modified();
    }
    void OnRange(int id) {
        if (m_filling) return;
        CPlotSpec* p = Pane();
        if (!p) return;
        // SpinNumber reads the text as typed, as a text event can come before the control has
        // taken over the number. Its result stays within 0-1000, so the cast to 16 bits loses
        // nothing.
        const int16_t pos = static_cast<int16_t>(SpinNumber(Ctl<wxSpinCtrl>(id)));
        int16_t& field = id == 1046 ? p->m_top : p->m_bottom;
        if (field == pos) return;
        field = pos;
        Modified();
    }
    void OnCheck() {
        CPlotSpec* p = Pane();
        if (!p) return;
        // Both boxes are stored together whichever was clicked. No m_filling test is needed, since
        // setting a check box from code raises no event.
        p->m_gridLabels = Checked(1050);
        p->m_hGrid = Checked(1051);
        Modified();
    }
    void OnNew() {
        CMacroSpec* v = View();
        if (!v) return;
        const int i = NewSection(*v);
        // NewSection decides whether the view takes a section; a negative index means it was
        // refused, so the page is not marked and the list stays.
        if (i < 0) return;
        Modified();
        FillSections(i);
    }
    void OnRemove() {
        CMacroSpec* v = View();
        if (!v || Selected() < 0) return;
        const int next = RemoveSection(*v, Selected());
        Modified();
        FillSections(next);
    }
    void OnMove(int dir) {
        CMacroSpec* v = View();
        if (!v || Selected() < 0) return;
        // The returned index is where the pane now stands, so the refill keeps the moved pane
        // selected and repeated clicks carry it further. ShowSection has disabled the button that
        // would push it past an end.
        const int at = MoveSection(*v, Selected(), dir);
        Modified();
        FillSections(at);
    }
    void OnPaste() {
        CMacroSpec* v = View();
        if (!v) return;
        const int i = m_clip.Paste(*v, Sheet().m_timeFrame, Sheet().m_view);
        if (i < 0) return;
        Modified();
        FillSections(i);
    }
    // Paste is offered in another view of the frame the section was copied from. After copying
    // from view 1 of frame 0, view 2 of frame 0 enables it, while view 1 itself or a view of frame
    // 1 does not.
    void UpdatePaste() { Enable(1724, m_clip.CanPaste(Sheet().m_timeFrame, Sheet().m_view)); }
    // Belongs to the page, so a copied section survives switching pages and is gone once the sheet
    // closes.
    CPaneClipboard m_clip;
};

// ---- Chart Items (145)

class ItemsPage : public MacroPage {
public:
    using MacroPage::MacroPage;
    bool Build(wxWindow* parent) {
        if (!Load(parent, "145")) return false;
        m_wells[0] = new pv::ui::ColourWell(this, 1306, pv::ui::ColourOf(0xFFFFFF));
        m_wells[1] = new pv::ui::ColourWell(this, 1307, pv::ui::ColourOf(0x008000));
        m_wells[2] = new pv::ui::ColourWell(this, 1308, pv::ui::ColourOf(0));
        Place(m_wells[0], 1306);
        Place(m_wells[1], 1307);
        Place(m_wells[2], 1308);
        m_line = new SampleCombo(this, 1061, SampleCombo::LineStyles);
        m_fill = new SampleCombo(this, 1081, SampleCombo::FillStyles);
        m_width = new SampleCombo(this, 1074, SampleCombo::Widths);
        Place(m_line, 1061);
        Place(m_fill, 1081);
        Place(m_width, 1074);
        // Starts with the indicator combo and the line styles visible; their counterparts, the
        // value edit and the fill styles, share those roles and stay hidden until ShowItem finds a
        // style that needs them.
        Show(1062, false);
        Show(1701, false);
        m_fill->Hide();
        FillFrames(1318);
        std::vector<std::string> types;
        // Filled in the order of kPlotTypeStyles, so an entry's position is also its index in that
        // table.
        for (int s : kPlotTypeStyles) types.push_back(PlotStyleName(s));
        FillChoice(1055, types);
        // The three choices form a chain: frame, view, section. Each handler stores its level in
        // the sheet first and then refills the levels below it, which read the sheet's values.
        Bind(wxEVT_CHOICE, [this](wxCommandEvent&) {
            Sheet().m_timeFrame = std::max(0, Ctl<wxChoice>(1318)->GetSelection());
            FillViews(0);
        }, 1318);
        Bind(wxEVT_CHOICE, [this](wxCommandEvent&) {
            Sheet().m_view = std::max(0, Ctl<wxChoice>(1052)->GetSelection());
            FillSections(0);
        }, 1052);
        Bind(wxEVT_CHOICE, [this](wxCommandEvent&) {
            Sheet().m_section = std::max(0, Ctl<wxChoice>(1053)->GetSelection());
            FillItems(0);
        }, 1053);
        Bind(wxEVT_LISTBOX, [this](wxCommandEvent& e) { ShowItem(e.GetSelection()); }, 1063);
        Bind(wxEVT_CHOICE, [this](wxCommandEvent& e) { OnPlotType(e.GetSelection()); }, 1055);
        Bind(wxEVT_CHOICE, [this](wxCommandEvent& e) {
            Edit([&](PLOT_ITEM& it) { it.source1 = static_cast<int16_t>(InputEntryToKey(e.GetSelection())); });
        }, 1056);
        // The level follows each key, but the edit keeps the text as typed:
        // showing the item again would rewrite it under the caret.
        Bind(wxEVT_TEXT, [this](wxCommandEvent&) {
            PLOT_ITEM* it = Item();
            if (!it || m_filling) return;
            it->level = static_cast<float>(ParseDecimal(Text(1062)));
            Modified();
        }, 1062);
        Bind(wxEVT_COLOURPICKER_CHANGED, [this](wxColourPickerEvent& e) { OnColour(e.GetId()); });
        Bind(wxEVT_CHECKBOX, [this](wxCommandEvent&) {
            Edit([&](PLOT_ITEM& it) { SetBorder(it, Checked(1304), ToRef(m_wells[2]->GetColour())); });
        }, 1304);
        Bind(wxEVT_COMBOBOX, [this](wxCommandEvent& e) { Edit([&](PLOT_ITEM& it) { ChooseLineStyle(it, e.GetSelection()); }); }, 1061);
        Bind(wxEVT_COMBOBOX, [this](wxCommandEvent& e) { Edit([&](PLOT_ITEM& it) { it.penStyle = static_cast<int16_t>(e.GetSelection()); }); }, 1081);
        Bind(wxEVT_COMBOBOX, [this](wxCommandEvent& e) { Edit([&](PLOT_ITEM& it) { ChooseWidth(it, e.GetSelection()); }); }, 1074);
        Bind(wxEVT_CHECKBOX, [this](wxCommandEvent&) {
            // The check box is kept in source2 as 1 or 0, and ShowItem ticks it for exactly 1.
            Edit([&](PLOT_ITEM& it) { it.source2 = Checked(1727) ? 1 : 0; });
        }, 1727);
        Bind(wxEVT_BUTTON, [this](wxCommandEvent&) {
            CMacroSpec* v = Sheet().CurrentView();
            const int i = NewItem(v, v ? v->GetPane(Ctl<wxChoice>(1053)->GetSelection()) : nullptr);
            if (i < 0) return;
            Modified();
            FillItems(i);
        }, 1054);
        Bind(wxEVT_BUTTON, [this](wxCommandEvent&) {
            CPlotSpec* p = Pane();
            const int i = Ctl<wxListBox>(1063)->GetSelection();
            // Erasing needs a valid iterator, so a missing pane, no selection and an index past
            // the items are refused before it.
            if (!p || i < 0 || i >= p->GetItemCount()) return;
            p->m_items.erase(p->m_items.begin() + i);
            Modified();
            FillItems(0);
        }, 1060);
        return true;
    }
    void Activate() override {
        Select(1318, Sheet().m_timeFrame);
        FillViews(Sheet().m_view);
    }

private:
    CPlotSpec* Pane() {
        CMacroSpec* v = Sheet().CurrentView();
        return v && !v->IsPointFigure() ? v->GetPane(Ctl<wxChoice>(1053)->GetSelection()) : nullptr;
    }
    PLOT_ITEM* Item() {
        CPlotSpec* p = Pane();
        const int i = Ctl<wxListBox>(1063)->GetSelection();
        return p && i >= 0 && i < p->GetItemCount() ? &p->m_items[i] : nullptr;
    }
    template <class F>
    void Edit(F f) {
        PLOT_ITEM* it = Item();
        if (!it || m_filling) return;
        f(*it);
        Modified();
        ShowItem(Ctl<wxListBox>(1063)->GetSelection());
    }
    void FillViews(int select) {
        const int tf = Sheet().m_timeFrame, section = Sheet().m_section;
        std::vector<std::string> names;
        for (int i = 0; i < Sheet().m_macro.GetViewCount(tf); ++i) names.push_back(Sheet().m_macro.GetView(tf, i)->m_name);
        FillChoice(1052, names);
        // The indicator names belong to the frame, so they are refilled with the views. This has
        // to precede FillSections, whose chain ends in ShowItem selecting an entry of this combo.
        FillChoice(1056, IndicatorEntries(Sheet().m_macro, tf));
        if (select < 0 || select >= static_cast<int>(names.size())) select = 0;
        Select(1052, select);
        Sheet().m_view = select;
        // Passes on the section number that was current, so changing the view stays on the same
        // section where possible. Coming from section 2 to a view with two sections, FillSections
        // falls back to 0.
        FillSections(section);
    }
    void FillSections(int select) {
        std::vector<std::string> names;
        if (const CMacroSpec* v = Sheet().CurrentView())
            if (!v->IsPointFigure())
                for (const CPlotSpec& p : v->m_panes) names.push_back(p.m_name);
        FillChoice(1053, names);
        if (select < 0 || select >= static_cast<int>(names.size())) select = 0;
        Select(1053, select);
        Sheet().m_section = select;
        FillItems(0);
    }
    void FillItems(int select) {
        auto* list = Ctl<wxListBox>(1063);
        list->Clear();
        if (CPlotSpec* p = Pane())
            for (const PLOT_ITEM& it : p->m_items) list->Append(pv::ui::FromCp(ItemLabel(Sheet().m_macro, Sheet().m_timeFrame, it)));
        const int n = static_cast<int>(list->GetCount());
        ShowItem(n == 0 ? -1 : std::clamp(select, 0, n - 1));
    }
    // Selects row i and then reads the item back from the list's selection. With i = -1 after the
    // list was cleared there is no item: the fields keep their contents, and the style -1 given to
    // ItemControlsFor stands for none.
    void ShowItem(int i) {
        auto* list = Ctl<wxListBox>(1063);
        if (i >= 0 && i < static_cast<int>(list->GetCount())) list->SetSelection(i);
        const PLOT_ITEM* it = Item();
        m_filling = true;
        if (it) {
            list->SetString(i, pv::ui::FromCp(ItemLabel(Sheet().m_macro, Sheet().m_timeFrame, *it)));
            const int entry = PlotTypeEntry(it->style);
            if (entry >= 0) Select(1055, entry); // styles 5 and 6 leave the combo as it is
            Select(1056, InputKeyToEntry(it->source1));
            SetText(1062, Fmt("%0.1f", it->level));
            m_wells[0]->SetColour(pv::ui::ColourOf(it->color));
            m_wells[1]->SetColour(pv::ui::ColourOf(it->negColor));
            Check(1304, it->borderColor != kNoBorder);
            // Without a border the well keeps its last colour, and that is the colour SetBorder
            // receives when the box is ticked again.
            if (it->borderColor != kNoBorder) m_wells[2]->SetColour(pv::ui::ColourOf(it->borderColor));
            // Both combos show the same penStyle within their own range: a value of 6 selects line
            // entry 4 and fill entry 6. Just one of the two is visible, so the clamped one is not
            // seen, and the stored value is untouched.
            m_line->SetSelection(std::clamp<int>(it->penStyle, 0, 4));
            m_fill->SetSelection(std::clamp<int>(it->penStyle, 0, 6));
            m_width->SetSelection(std::clamp<int>(it->width - 1, 0, 4));
            for (SampleCombo* c : {m_line, m_fill, m_width}) {
                // The sample colours are plain fields, so changing them repaints nothing; the
                // Refresh calls at the end of ShowItem make the samples follow.
                c->m_colour = it->color;
                c->m_negColour = it->negColor;
            }
            Check(1727, it->source2 == 1);
        }
        m_filling = false;
        const ITEM_CONTROLS c = ItemControlsFor(it ? it->style : -1);
        Show(1056, !c.valueShown);
        Show(1700, !c.valueShown);
        Show(1062, c.valueShown);
        Show(1701, c.valueShown);
        Enable(1056, it && c.indicator);
        Label(1702, c.positive ? "Positive:" : "Color:");
        Enable(1306, it != nullptr);
        Enable(1307, it && c.negative);
        Enable(1304, it && c.negative);
        // The border colour can be picked only while a border is set, since storing a colour from
        // this well would otherwise switch the border on with the check box still clear.
        Enable(1308, it && c.negative && it->borderColor != kNoBorder);
        m_line->Show(!c.fillStyles);
        m_fill->Show(c.fillStyles);
        m_line->Enable(it && c.styleEnabled && !c.fillStyles);
        m_fill->Enable(it && c.styleEnabled && c.fillStyles);
        m_width->Show(c.widthShown);
        Show(1705, c.widthShown);
        m_width->Enable(it && c.widthEnabled);
        Enable(1727, it && c.gradient);
        Enable(1060, it != nullptr);
        Enable(1055, it != nullptr);
        for (SampleCombo* s : {m_line, m_fill, m_width}) s->Refresh();
    }
    void OnPlotType(int entry) {
        if (entry < 0 || entry >= 9) return;
        // The entry is an index, not the style: entry 4 stores style 4, but entry 5 stores style
        // 7.
        Edit([&](PLOT_ITEM& it) { it.style = static_cast<int16_t>(kPlotTypeStyles[entry]); });
    }
    void OnColour(int id) {
        const uint32_t c = ToRef(dynamic_cast<pv::ui::ColourWell*>(FindWindow(id))->GetColour());
        Edit([&](PLOT_ITEM& it) {
            if (id == 1306) it.color = c;
            else if (id == 1307) it.negColor = c;
            else if (id == 1308) it.borderColor = c;
        });
    }
    pv::ui::ColourWell* m_wells[3] = {};
    SampleCombo* m_line = nullptr;
    SampleCombo* m_fill = nullptr;
    SampleCombo* m_width = nullptr;
};

// ---- Indicators (106)

class IndicatorsPage : public MacroPage {
public:
    using MacroPage::MacroPage;
    // Both id tables run parallel to the periods: index n stands for m_period1 to m_period3 in
    // StorePeriod and for units[n] in ShowArray.
    static constexpr int kUnits[3] = {1030, 1065, 1071};
    static constexpr int kUnitLabels[3] = {1710, 1711, 1712};
    bool Build(wxWindow* parent) {
        if (!Load(parent, "106")) return false;
        FillFrames(1064);
        Select(1064, 0);
        FillChoice(1026, StudyKindNames());
        for (int n = 0; n < 3; ++n) {
            // The upper limit is the largest value of the 16-bit period fields, so the cast in
            // StorePeriod cannot overflow.
            Ctl<wxSpinCtrl>(kUnits[n])->SetRange(0, 32767);
            // Captures this and n by value and is copied into both handlers, so each keeps its own
            // n after the loop has ended.
            auto store = [this, n] {
                if (!m_filling) StorePeriod(n, SpinNumber(Ctl<wxSpinCtrl>(kUnits[n])));
            };
            Bind(wxEVT_SPINCTRL, [store](wxSpinEvent&) { store(); }, kUnits[n]);
            Bind(wxEVT_TEXT, [store](wxCommandEvent&) { store(); }, kUnits[n]);
        }
        Bind(wxEVT_CHOICE, [this](wxCommandEvent&) { FillList(-1); }, 1064);
        Bind(wxEVT_LISTBOX, [this](wxCommandEvent& e) { ShowArray(e.GetSelection()); }, 1023);
        Bind(wxEVT_TEXT, [this](wxCommandEvent&) {
            CArraySpec* a = Array();
            if (!a || m_filling) return;
            a->m_name = Text(1024);
            Ctl<wxListBox>(1023)->SetString(Ctl<wxListBox>(1023)->GetSelection(), pv::ui::FromCp(a->m_name));
            Modified();
        }, 1024);
        Bind(wxEVT_CHOICE, [this](wxCommandEvent& e) {
            CArraySpec* a = Array();
            if (!a) return;
            // Choosing a kind can also set periods and changes which inputs apply, so the array is
            // shown again after it.
            ChooseKind(*a, e.GetSelection());
            Modified();
            ShowArray(Ctl<wxListBox>(1023)->GetSelection());
        }, 1026);
        Bind(wxEVT_TEXT, [this](wxCommandEvent&) {
            CArraySpec* a = Array();
            if (!a || m_filling) return;
            a->m_value = static_cast<float>(ParseDecimal(Text(1062)));
            Modified();
        }, 1062);
        Bind(wxEVT_CHOICE, [this](wxCommandEvent& e) { StoreInput(&CArraySpec::m_input1, e.GetSelection()); }, 1032);
        Bind(wxEVT_CHOICE, [this](wxCommandEvent& e) { StoreInput(&CArraySpec::m_input2, e.GetSelection()); }, 1033);
        Bind(wxEVT_BUTTON, [this](wxCommandEvent&) {
            const int i = NewArray(Sheet().m_macro, Frame());
            if (i < 0) return;
            Modified();
            FillList(i);
        }, 1029);
        FillList(-1);
        return true;
    }
    void Activate() override {
        // Takes over the sheet's frame and starts with no array selected. A frame chosen on this
        // page stays in its own combo, so the other pages keep the shared one.
        Select(1064, Sheet().m_timeFrame);
        FillList(-1);
    }

private:
    int Frame() { return std::max(0, Ctl<wxChoice>(1064)->GetSelection()); }
    // Looked up anew for each event instead of being kept, because adding an array may move the
    // stored ones. Callers test for null, the case when no row is selected.
    CArraySpec* Array() { return Sheet().m_macro.GetArray(Frame(), Ctl<wxListBox>(1023)->GetSelection()); }
    void FillList(int select) {
        auto* list = Ctl<wxListBox>(1023);
        list->Clear();
        for (int j = 0; j < Sheet().m_macro.GetArrayCount(Frame()); ++j)
            list->Append(pv::ui::FromCp(Sheet().m_macro.GetArray(Frame(), j)->m_name));
        ShowArray(select);
    }
    void StorePeriod(int n, int v) {
        CArraySpec* a = Array();
        if (!a) return;
        int16_t* p[3] = {&a->m_period1, &a->m_period2, &a->m_period3};
        // An unchanged number is dropped, so the spin and text events of one change mark the page
        // once at most.
        if (*p[n] == v) return;
        *p[n] = static_cast<int16_t>(v);
        Modified();
    }
    // The member pointer lets one function serve both input combos. A negative entry means nothing
    // was chosen and leaves the stored key as it is.
    void StoreInput(int16_t CArraySpec::*field, int entry) {
        CArraySpec* a = Array();
        if (!a || entry < 0) return;
        a->*field = static_cast<int16_t>(InputEntryToKey(entry));
        Modified();
    }
    void ShowArray(int i) {
        auto* list = Ctl<wxListBox>(1023);
        if (i >= 0 && i < static_cast<int>(list->GetCount())) list->SetSelection(i);
        else list->SetSelection(wxNOT_FOUND);
        const CArraySpec* a = Array();
        // With no array selected, kind 1 merely supplies the labels; the tests of a further down
        // disable the controls regardless.
        const ARRAY_CONTROLS c = ArrayControlsFor(a ? a->m_kind : 1);
        m_filling = true;
        // The offered inputs depend on the array's position in the list, so both combos are
        // refilled for each array, before their entries are selected.
        const std::vector<std::string> inputs = InputEntries(Sheet().m_macro, Frame(), a ? list->GetSelection() : 0);
        FillChoice(1032, inputs);
        FillChoice(1033, inputs);
        if (a) {
            SetText(1024, a->m_name);
            Select(1026, a->m_kind);
            const int periods[3] = {a->m_period1, a->m_period2, a->m_period3};
            // Only units the kind uses are written; a spin control of an unused unit is disabled
            // and keeps its old number, while the stored period stays unchanged.
            for (int n = 0; n < 3; ++n)
                if (c.units[n]) Ctl<wxSpinCtrl>(kUnits[n])->SetValue(std::clamp(periods[n], 0, 32767));
            SetText(1062, Fmt("%0.3f", a->m_value));
            if (c.input1) Select(1032, InputKeyToEntry(a->m_input1));
            if (c.input2) Select(1033, InputKeyToEntry(a->m_input2));
        }
        m_filling = false;
        for (int n = 0; n < 3; ++n) {
            Label(kUnitLabels[n], c.labels[n]);
            for (int id : {kUnits[n], kUnitLabels[n]}) Enable(id, a && c.units[n]);
        }
        Enable(1032, a && c.input1);
        Enable(1713, a && c.input1);
        Enable(1033, a && c.input2);
        Enable(1714, a && c.input2);
        Enable(1062, a && c.value);
        Enable(1715, a && c.value);
        Enable(1024, a != nullptr);
        Enable(1026, a != nullptr);
    }
};

// The order matters: the resources come before the pages that load templates from them, and Create
// before GetBookCtrl, because it makes the book. A page that fails to build ends the whole setup
// with false, and RunMacroEditor then shows nothing.
bool MacroSheetWnd::Build(wxWindow* parent) {
    res::LoadResources();
    if (!Create(parent, wxID_ANY, "Edit Chart Macro")) return false;
    wxBookCtrlBase* book = GetBookCtrl();
    auto* views = new ViewsPage(*this, kPageViews);
    auto* sections = new SectionsPage(*this, kPageSections);
    auto* items = new ItemsPage(*this, kPageItems);
    auto* indicators = new IndicatorsPage(*this, kPageIndicators);
    if (!views->Build(book) || !sections->Build(book) || !items->Build(book) || !indicators->Build(book)) return false;
    book->AddPage(views, "Chart Views");
    book->AddPage(sections, "Chart Sections");
    book->AddPage(items, "Chart Items");
    book->AddPage(indicators, "Indicators");
    m_pages = {views, sections, items, indicators};
    CreateButtons(wxOK | wxCANCEL | wxAPPLY);
    if (wxWindow* apply = FindWindow(wxID_APPLY)) {
        apply->SetLabel("&Apply Now");
        apply->Enable(false);
    }
    LayoutDialog();
    Centre();
    Bind(wxEVT_BUTTON, [this](wxCommandEvent&) { OnApply(); }, wxID_APPLY);
    // Bound after the pages were added, so adding them activates none. The first page is therefore
    // activated by hand at the end.
    book->Bind(wxEVT_BOOKCTRL_PAGE_CHANGED, [this](wxBookCtrlEvent& e) {
        e.Skip();
        OnPageChanged();
    });
    // F1 over any page: the help file's topic 9 in the desktop's viewer.
    pv::ui::BindDialogHelp(*this, g_config.GetHelpFilePath(), 9);
    views->Activate();
    return true;
}

// Activates the page on each change of tab, not just the first, since edits on another page may
// have renamed or removed the views and sections it lists.
void MacroSheetWnd::OnPageChanged() {
    const int n = GetBookCtrl()->GetSelection();
    if (n >= 0 && n < static_cast<int>(m_pages.size())) m_pages[n]->Activate();
}

void MacroSheetWnd::OnApply() {
    // The global macro is updated before the hooks run, so the charts redraw from the new content.
    // A command of 0 means there is no view to switch to; otherwise the function-key hook follows
    // the chart update. For the daily frame, view 2 gives 33025 + 2 = 33027.
    const int command = m_sheet.Apply(g_chartMacro);
    if (m_hooks.updateCharts) m_hooks.updateCharts(0);
    if (command && m_hooks.functionKey) m_hooks.functionKey(command);
    if (wxWindow* apply = FindWindow(wxID_APPLY)) apply->Enable(false);
    // What was applied stays in the global macro, so the button no longer undoes everything; it
    // drops just the edits made since.
    if (wxWindow* cancel = FindWindow(wxID_CANCEL)) cancel->SetLabel("Close");
}

} // namespace

// Reads the number from the text being typed, which the control's own value may not reflect yet.
// Text that is no whole number, such as an empty field, falls back to GetValue. With a range of
// 0-1000, "1500" gives 1000; clamping as a long first keeps the narrowing to int within bounds.
int SpinNumber(const wxSpinCtrl* spin) {
    long v = 0;
    if (!spin->GetTextValue().ToLong(&v)) return spin->GetValue();
    return static_cast<int>(std::clamp<long>(v, spin->GetMin(), spin->GetMax()));
}

// Returns true only after OK. False covers a failed build and Cancel, also when Apply was pressed
// before, so a caller cannot read it as "the macro is unchanged". OK updates the charts but,
// unlike Apply, sends no function-key command.
bool RunMacroEditor(wxWindow* parent, const MacroEditorHooks& hooks) {
    MacroSheetWnd sheet(hooks);
    if (!sheet.Build(parent)) return false;
    if (sheet.ShowModal() != wxID_OK) return false;
    sheet.m_sheet.Ok(g_chartMacro);
    if (hooks.updateCharts) hooks.updateCharts(0);
    return true;
}
