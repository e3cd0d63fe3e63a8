/*
 * Builds two tabbed sheets, the general options and the file lists, on one page class. A page goes
 * through fixed steps: Load makes its controls from a template and then calls Build, Init fills
 * them the first time its tab shows, and on OK Read takes them back. The options sheet asks Check
 * of the shown pages before it reads them. Pages that were not shown are left out, because their
 * controls hold no values yet. Pages work on references, so the values, services and configuration
 * have to outlive the sheet's windows.
 */
#include "app/ui/OptionsSheet.h"

#include "shell/KestroConfig.h"
#include "chartwnd/MacroEditorWnd.h"
#include "controls/ListBoxesWnd.h"
#include "platform/base/Prompt.h"
#include "platform/ui/CanvasPictures.h"
#include "platform/ui/ColourWell.h"
#include "platform/ui/DialogTemplate.h"
#include "platform/ui/FileDialogs.h"
#include "platform/ui/PanelTemplate.h"
#include "res/Resources.h"
#include "platform/ui/ExistingFileChoice.h"

#include <wx/bookctrl.h>
#include <wx/button.h>
#include <wx/checkbox.h>
#include <wx/checklst.h>
#include <wx/choice.h>
#include <wx/clrpicker.h>
#include <wx/combobox.h>
#include <wx/dirdlg.h>
#include <wx/filedlg.h>
#include <wx/hyperlink.h>
#include <wx/radiobut.h>
#include <wx/spinctrl.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>

#include <algorithm>
#include <cstdio>

// make builds the alarm page and store takes its values on OK; either may be empty. With make
// empty the sheet has no such tab and the later ones move up by one.
ALARM_PAGE_HOOK g_alarmNotifyPage;

using pv::ui::FromCp;
using pv::ui::ToCp;

namespace {

// Red goes to the low byte: red 255, green 128 and blue 0 give 0x0080FF.
uint32_t OptColourRef(const wxColour& c) {
    return c.Red() | (c.Green() << 8) | (static_cast<uint32_t>(c.Blue()) << 16);
}

// The platform's range message; the sheet stays open.
void RangeMessage(int low, int high) {
    char text[96];
    std::snprintf(text, sizeof text, "Please enter an integer between %d and %d.", low, high);
    pv::MessageBox(text, pv::MB_OK | pv::MB_ICONEXCLAMATION);
}

} // namespace

// One tab: a panel from its template, filled the first time its tab shows.
class COptionsPageWnd : public wxPanel {
public:
    // Build runs from here and not from a constructor, where a derived class's override would not
    // be reached yet. On false the caller still owns the page and deletes it.
    bool Load(wxWindow* parent, const char* name) {
        if (!pv::ui::LoadPanelTemplate(this, parent, name)) return false;
        Build();
        return true;
    }
    // Controls made by the window (colour wells, browse buttons, links).
    virtual void Build() {}
    // The page's initial step: its values into the controls.
    virtual void Init() = 0;
    // The data exchange's checks; false keeps the sheet open.
    virtual bool Check() { return true; }
    // The controls back into the values.
    virtual void Read() = 0;
    // Set by the sheet when the tab first shows; a page without it is neither checked nor read on
    // OK.
    bool m_shown = false;

    template <class T>
    T* Ctl(int id) {
        // The search covers this panel's own children, so pages can use the same id: 1310 is a
        // host, an index symbol and a subfolder on three tabs.
        return dynamic_cast<T*>(FindWindow(id));
    }
    void SetCheck(int id, int value) {
        if (auto* c = Ctl<wxCheckBox>(id)) c->SetValue(value != 0);
    }
    // A missing control counts as unticked, so Read then stores 0.
    int GetCheck(int id) {
        auto* c = Ctl<wxCheckBox>(id);
        return c && c->GetValue() ? 1 : 0;
    }
    void SetRadio(int id, bool on) {
        if (auto* r = Ctl<wxRadioButton>(id)) r->SetValue(on);
    }
    bool GetRadio(int id) {
        auto* r = Ctl<wxRadioButton>(id);
        return r && r->GetValue();
    }
    // ChangeValue sends no text event, so filling an edit does not look like typing to the
    // handlers bound to it.
    void SetText(int id, const std::string& text) {
        if (auto* t = Ctl<wxTextCtrl>(id)) t->ChangeValue(FromCp(text));
    }
    std::string GetText(int id) {
        auto* t = Ctl<wxTextCtrl>(id);
        return t ? ToCp(t->GetValue()) : std::string();
    }
    // A field that holds a folder's path.
    void SetPath(int id, const std::string& path) {
        if (auto* t = Ctl<wxTextCtrl>(id)) t->ChangeValue(pv::ui::FromPath(path));
    }
    std::string GetPath(int id) {
        auto* t = Ctl<wxTextCtrl>(id);
        return t ? pv::ui::ToPath(t->GetValue()) : std::string();
    }
    void SetSpin(int id, int value) {
        if (auto* s = Ctl<wxSpinCtrl>(id)) s->SetValue(value);
    }
    int GetSpin(int id) {
        auto* s = Ctl<wxSpinCtrl>(id);
        return s ? SpinNumber(s) : 0;
    }
    void Enable(int id, bool on) {
        if (wxWindow* w = FindWindow(id)) w->Enable(on);
    }
    void Place(wxWindow* w, int id) { pv::ui::PlaceAtPlaceholder(this, w, id); }
    // The template's "..." button `buttonId` fills the edit `editId` with a
    // chosen folder.
    void BrowseFolderButton(int buttonId, int editId) {
        auto* b = Ctl<wxButton>(buttonId);
        if (!b) return;
        b->Bind(wxEVT_BUTTON, [this, editId](wxCommandEvent&) {
            auto* edit = Ctl<wxTextCtrl>(editId);
            if (!edit) return;
            wxDirDialog dlg(this, "Choose a folder", pv::ui::ChooserFolder(edit->GetValue()));
            if (dlg.ShowModal() == wxID_OK) edit->SetValue(dlg.GetPath());
        });
    }
};

namespace {

// ---- General ----
class GeneralOptionsWnd : public COptionsPageWnd {
public:
    GeneralOptionsWnd(GENERAL_PAGE& v, const OPTIONS_SHEET_SERVICES& s) : m_v(v), m_services(s) {}
    void Build() override {
        BrowseFolderButton(2116, 2115);
        if (auto* reset = Ctl<wxButton>(2071))
            reset->Bind(wxEVT_BUTTON, [this](wxCommandEvent&) {
                // Puts the defaults into the edits; the values change when OK reads the page.
                SetText(2070, DefaultPrimaryHost());
                SetText(1310, DefaultBackupHost());
            });
        if (auto* clear = Ctl<wxButton>(2023))
            clear->Bind(wxEVT_BUTTON, [this](wxCommandEvent&) {
                // Runs at once, not on OK, so Cancel does not undo it.
                if (m_services.clearMru) m_services.clearMru();
            });
    }
    void Init() override {
        if (auto* list = Ctl<wxCheckListBox>(1598)) {
            list->Clear();
            // Row i of the list is slot i of checks, here and in Read, so the two orders must stay
            // the same.
            for (int i = 0; i < kGeneralChecks; ++i) {
                list->Append(GeneralCheckText(i));
                list->Check(static_cast<unsigned>(i), m_v.checks[i] != 0);
            }
        }
        // A timeout outside 1 to 60 shows as 20, so 0 or 75 becomes 20, and Read stores that on
        // OK.
        SetSpin(1901, m_v.timeout >= 1 && m_v.timeout <= 60 ? m_v.timeout : 20);
        SetText(2070, m_v.primaryHost);
        SetText(1310, m_v.backupHost);
        SetCheck(2072, m_v.showSrvMsgs);
        SetPath(2115, m_v.downloadFolder);
        SetCheck(2148, m_v.useBackupSrv);
    }
    void Read() override {
        if (auto* list = Ctl<wxCheckListBox>(1598))
            for (int i = 0; i < kGeneralChecks; ++i) m_v.checks[i] = list->IsChecked(static_cast<unsigned>(i)) ? 1 : 0;
        m_v.timeout = GetSpin(1901);
        m_v.primaryHost = GetText(2070);
        m_v.backupHost = GetText(1310);
        m_v.showSrvMsgs = GetCheck(2072);
        m_v.downloadFolder = GetPath(2115);
        m_v.useBackupSrv = GetCheck(2148);
        // Set on reading, so a cancelled sheet leaves the mark as it was.
        m_v.shown = 1;
    }

private:
    GENERAL_PAGE& m_v;
    const OPTIONS_SHEET_SERVICES& m_services;
};

// ---- Chart ----
class ChartOptionsWnd : public COptionsPageWnd {
public:
    explicit ChartOptionsWnd(CHART_PAGE& v) : m_v(v) {}
    struct CHECK_ROW {
        int id;
        int CHART_PAGE::*member; // or an option number
        int option;
    };
    // Options 9, 13 and 16 have no control here, so Read leaves them as they are.
    static constexpr CHECK_ROW kRows[] = {
        {1548, nullptr, 1},  {1552, nullptr, 2},  {1553, nullptr, 3},  {1549, nullptr, 4},
        {1569, nullptr, 5},  {1570, nullptr, 6},  {1571, nullptr, 7},  {1594, nullptr, 8},
        {1616, nullptr, 10}, {1617, nullptr, 11}, {1641, nullptr, 12}, {1664, nullptr, 14},
        {1666, nullptr, 15}, {2017, nullptr, 17}, {1716, nullptr, 18}, {1642, nullptr, 19},
        {2198, nullptr, 20}, {1551, &CHART_PAGE::annotations, 0}, {1550, &CHART_PAGE::printTrendlines, 0},
        {1924, &CHART_PAGE::rdgline, 0}, {2056, &CHART_PAGE::volAtPrice, 0}, {1778, &CHART_PAGE::vlineShow, 0},
        {2123, &CHART_PAGE::vlineHighLow, 0}, {1891, &CHART_PAGE::stopLoss, 0},
    };
    // Returns a reference, so one table serves both directions: the row of 1569 leads to
    // option[5], that of 1551 to annotations.
    int& Value(const CHECK_ROW& r) { return r.member ? m_v.*r.member : m_v.option[r.option]; }

    void Build() override {
        const struct {
            int id;
            uint32_t CHART_PAGE::*colour;
        } wells[] = {{1750, &CHART_PAGE::up}, {1751, &CHART_PAGE::down}, {1781, &CHART_PAGE::candleUp},
                     {1782, &CHART_PAGE::candleDown}, {1780, &CHART_PAGE::vlineColor}};
        for (const auto& w : wells) {
            auto* well = new pv::ui::ColourWell(this, w.id, pv::ui::ColourOf(m_v.*w.colour));
            Place(well, w.id);
            m_wells.push_back(well);
            // A picked colour goes into the page's values at once; Read does not handle colours.
            // The member pointer is captured by value because the table ends with Build.
            well->Bind(wxEVT_COLOURPICKER_CHANGED, [this, c = w.colour, well](wxColourPickerEvent&) {
                m_v.*c = OptColourRef(well->GetColour());
            });
        }
        if (auto* v = Ctl<wxCheckBox>(1778)) v->Bind(wxEVT_CHECKBOX, [this](wxCommandEvent&) { EnableLines(); });
        if (auto* m = Ctl<wxCheckBox>(1666)) m->Bind(wxEVT_CHECKBOX, [this](wxCommandEvent&) { EnableMono(); });
        // Marks typing by the user; Init fills this edit through SetText, which sends no event.
        if (auto* days = Ctl<wxTextCtrl>(1779)) days->Bind(wxEVT_TEXT, [this](wxCommandEvent&) { m_v.daysEdited = 1; });
    }
    void EnableLines() {
        const bool on = GetCheck(1778) != 0;
        for (int id : {1780, 1779, 2123}) Enable(id, on);
    }
    // Works the other way round: ticking 1666 turns 1642 off.
    void EnableMono() { Enable(1642, GetCheck(1666) == 0); }
    void Init() override {
        InitChartPage(m_v);
        SetSpin(1579, m_v.autoBrowse);
        for (const CHECK_ROW& r : kRows) SetCheck(r.id, Value(r));
        SetText(1779, m_v.daysText);
        // Setting a box from code sends no click event, so the dependent controls are brought in
        // line by hand, after the ticks are in.
        EnableLines();
        EnableMono();
    }
    void Read() override {
        for (const CHECK_ROW& r : kRows) Value(r) = GetCheck(r.id);
        m_v.autoBrowse = GetSpin(1579);
        m_v.daysText = GetText(1779);
    }

private:
    CHART_PAGE& m_v;
    std::vector<pv::ui::ColourWell*> m_wells;
};

// ---- Monitors ----
class MonitorOptionsWnd : public COptionsPageWnd {
public:
    explicit MonitorOptionsWnd(MONITORS_PAGE& v) : m_v(v) {}
    void Init() override {
        // The three buttons have consecutive ids, so mode 1 ticks 1364; clamping turns 7 into 2
        // and ticks 1365.
        SetRadio(1363 + std::clamp(m_v.loadSaveMode, 0, 2), true);
        SetCheck(1367, m_v.loadWhenLive);
        SetCheck(1366, m_v.setProfileSymbol);
        SetCheck(1713, m_v.setChart);
        if (auto* c = Ctl<wxChoice>(1369)) {
            c->Clear();
            for (const char* t : {"Blink", "Highlight", "Underline", "Do Nothing"}) c->Append(t);
            // A value out of range falls back to 3, the last entry.
            c->SetSelection(m_v.onTrade >= 0 && m_v.onTrade <= 3 ? m_v.onTrade : 3);
        }
        SetSpin(1968, m_v.refreshRate);
    }
    // Both ends are allowed; a failure tells the range and returns false, which stops the OK
    // before anything is read.
    bool Check() override {
        const int rate = GetSpin(1968);
        if (rate >= 0 && rate <= kMaxMonitorRefresh) return true;
        RangeMessage(0, kMaxMonitorRefresh);
        return false;
    }
    void Read() override {
        // If neither 1363 nor 1364 is on, the mode is 2, so 1365 need not be asked.
        m_v.loadSaveMode = GetRadio(1363) ? 0 : GetRadio(1364) ? 1 : 2;
        m_v.loadWhenLive = GetCheck(1367);
        m_v.setProfileSymbol = GetCheck(1366);
        m_v.setChart = GetCheck(1713);
        if (auto* c = Ctl<wxChoice>(1369)) m_v.onTrade = c->GetSelection();
        m_v.refreshRate = GetSpin(1968);
    }

private:
    MONITORS_PAGE& m_v;
};

// ---- Report ----
class ReportOptionsWnd : public COptionsPageWnd {
public:
    explicit ReportOptionsWnd(REPORT_PAGE& v) : m_v(v) {}
    // Control of each report switch (6, the centred title, is the radio pair).
    static constexpr int kIds[9] = {0, 1531, 1601, 1355, 1599, 1605, 0, 1715, 1932};
    void Init() override {
        // Slot 0 is unused and slot 6 has id 0 because two radio buttons show it; the loop passes
        // over it.
        for (int n = 1; n <= 8; ++n)
            if (kIds[n]) SetCheck(kIds[n], m_v.option[n]);
        SetRadio(m_v.option[6] ? 1604 : 1603, true);
    }
    void Read() override {
        for (int n = 1; n <= 8; ++n)
            if (kIds[n]) m_v.option[n] = GetCheck(kIds[n]);
        m_v.option[6] = GetRadio(1604) ? 1 : 0;
    }

private:
    REPORT_PAGE& m_v;
};

// ---- Status Bar ----
class StatusOptionsWnd : public COptionsPageWnd {
public:
    explicit StatusOptionsWnd(STATUS_PAGE& v) : m_v(v) {}
    struct ROW {
        int id;
        int STATUS_SWITCHES::*member;
    };
    static constexpr ROW kRows[] = {{1588, &STATUS_SWITCHES::alertIndicator}, {1645, &STATUS_SWITCHES::listCount},
                                    {1714, &STATUS_SWITCHES::listPos},        {1646, &STATUS_SWITCHES::workListCount},
                                    {1657, &STATUS_SWITCHES::lastPrice},      {1659, &STATUS_SWITCHES::priceChange},
                                    {1655, &STATUS_SWITCHES::volume},         {1654, &STATUS_SWITCHES::ma}};
    // Place i in both tables belongs to index i: 1649 is the tick and 1310 the symbol of the
    // second.
    static constexpr int kEnable[4] = {1647, 1649, 1650, 1652};
    static constexpr int kSymbol[4] = {1648, 1310, 1651, 1653};
    void Init() override {
        // Set as the page fills, so unlike on the General tab it stays set after Cancel.
        m_v.shown = 1;
        for (const ROW& r : kRows) SetCheck(r.id, m_v.values.switches.*r.member);
        for (int i = 0; i < 4; ++i) {
            SetCheck(kEnable[i], m_v.values.indexEnabled[i]);
            SetText(kSymbol[i], m_v.values.indexSymbol[i]);
        }
    }
    void Read() override {
        for (const ROW& r : kRows) m_v.values.switches.*r.member = GetCheck(r.id);
        for (int i = 0; i < 4; ++i) {
            m_v.values.indexEnabled[i] = GetCheck(kEnable[i]);
            m_v.values.indexSymbol[i] = GetText(kSymbol[i]);
        }
    }

private:
    STATUS_PAGE& m_v;
};

// ---- P&F Chart ----
class PnFOptionsWnd : public COptionsPageWnd {
public:
    explicit PnFOptionsWnd(PNF_PAGE& v) : m_v(v) {}
    void Build() override {
        // 1560 can be used while 1386 is ticked; Init sets the same state from the value.
        if (auto* t = Ctl<wxCheckBox>(1386))
            t->Bind(wxEVT_CHECKBOX, [this](wxCommandEvent&) { Enable(1560, GetCheck(1386) != 0); });
    }
    void Init() override {
        SetCheck(1386, m_v.trendLines);
        SetCheck(1560, m_v.allLines);
        SetCheck(2149, m_v.fitVert);
        SetCheck(1383, m_v.cellDots);
        SetCheck(1384, m_v.addCols);
        SetSpin(1385, m_v.extraCols);
        Enable(1560, m_v.trendLines != 0);
    }
    void Read() override {
        m_v.trendLines = GetCheck(1386);
        m_v.allLines = GetCheck(1560);
        m_v.fitVert = GetCheck(2149);
        m_v.cellDots = GetCheck(1383);
        m_v.addCols = GetCheck(1384);
        m_v.extraCols = GetSpin(1385);
        m_v.shown = 1;
    }

private:
    PNF_PAGE& m_v;
};

// ---- Snapshot ----
class SnapshotOptionsWnd : public COptionsPageWnd {
public:
    // Takes all pages, as it also needs the profiles and the shown mark that lie outside the
    // snapshot values.
    SnapshotOptionsWnd(OPTIONS_PAGES& v, const OPTIONS_SHEET_SERVICES& s) : m_all(v), m_v(v.snapshot), m_services(s) {}
    void Build() override {
        BrowseFolderButton(2099, 2098);
        // The link's text and target come from the services at run time, so the control is made
        // here and put at the template's placeholder.
        auto* link = new wxHyperlinkCtrl(this, 2114, FromCp(m_services.snapshotLink), FromCp(m_services.snapshotLink),
                                         wxDefaultPosition, wxDefaultSize, wxHL_ALIGN_LEFT | wxNO_BORDER);
        Place(link, 2114);
        // The link opens through the desktop's browser, and only as a web page.
        link->Bind(wxEVT_HYPERLINK, [this](wxHyperlinkEvent& e) {
            // The event is not skipped, since the control would then open the address itself, past
            // the check.
            const std::string url = ToCp(e.GetURL());
            if (IsWebLink(url) && m_services.openUrl) m_services.openUrl(url);
        });
        if (auto* c = Ctl<wxComboBox>(2106)) {
            // A pick keeps its index; typing sets -1, which marks free text.
            c->Bind(wxEVT_COMBOBOX, [this, c](wxCommandEvent&) { m_v.serverChoice = c->GetSelection(); });
            c->Bind(wxEVT_TEXT, [this](wxCommandEvent&) {
                if (!m_filling) m_v.serverChoice = -1;
            });
        }
        if (auto* h = Ctl<wxCheckBox>(2105)) h->Bind(wxEVT_CHECKBOX, [this](wxCommandEvent&) { EnableHistory(); });
        for (int id : {2101, 2100})
            if (auto* r = Ctl<wxRadioButton>(id))
                r->Bind(wxEVT_RADIOBUTTON, [this](wxCommandEvent&) { Enable(2112, !GetRadio(2101)); });
    }
    void EnableHistory() {
        const bool on = GetCheck(2105) != 0;
        for (int id : {2109, 2111}) Enable(id, on);
    }
    void Init() override {
        SetRadio(m_v.chartOnly ? 2100 : 2101, true);
        Enable(2112, m_v.chartOnly != 0);
        SetCheck(2097, m_v.deleteLocal);
        SetCheck(2102, m_v.launchEditor);
        SetPath(2098, m_v.localFolder);
        SetCheck(2105, m_v.recordHistory);
        SetSpin(1968, m_v.refreshRate);
        SetText(1310, m_v.subFolder);
        SetSpin(2111, m_v.maxFiles);
        SetCheck(2112, m_v.useSvg);
        const SNAPSHOT_COMBO combo = SnapshotCombo(m_all.snapshotProfiles, m_services.uploadAddress);
        if (auto* c = Ctl<wxComboBox>(2106)) {
            // Filling the box can send text events, which must not reset serverChoice.
            m_filling = true;
            c->Clear();
            for (const std::string& e : combo.entries) c->Append(FromCp(e));
            if (combo.selection >= 0)
                c->SetSelection(combo.selection);
            else
                c->SetValue(FromCp(combo.text));
            m_filling = false;
        }
        // Entry 0 is not kept as a choice: a selection of 0 or -1 gives -1, while 2 stays 2.
        m_v.serverChoice = combo.selection >= 1 ? combo.selection : -1;
    }
    bool Check() override {
        const int files = GetSpin(2111), rate = GetSpin(1968);
        if (files < 0 || files > kMaxSnapshotFiles) {
            RangeMessage(0, kMaxSnapshotFiles);
            return false;
        }
        if (rate < 0 || rate > kMaxSnapshotRefresh) {
            RangeMessage(0, kMaxSnapshotRefresh);
            return false;
        }
        return true;
    }
    void Read() override {
        m_v.deleteLocal = GetCheck(2097);
        m_v.launchEditor = GetCheck(2102);
        m_v.localFolder = GetPath(2098);
        m_v.recordHistory = GetCheck(2105);
        m_v.refreshRate = GetSpin(1968);
        m_v.subFolder = GetText(1310);
        m_v.maxFiles = GetSpin(2111);
        m_v.useSvg = GetCheck(2112);
        m_v.chartOnly = GetRadio(2100) ? 1 : 0;
        if (auto* c = Ctl<wxComboBox>(2106)) m_v.serverText = ToCp(c->GetValue());
        m_all.snapshotShown = 1;
    }

private:
    OPTIONS_PAGES& m_all;
    SNAPSHOT_PAGE& m_v;
    const OPTIONS_SHEET_SERVICES& m_services;
    bool m_filling = false;
};

} // namespace

// The services are stored in a member before the pages are made, because pages keep a reference to
// them. Tabs are added in a fixed order and Run takes a tab number, so the order matters to
// callers.
COptions::COptions(wxWindow* parent, OPTIONS_PAGES& pages, OPTIONS_SHEET_SERVICES services)
    : m_values(pages), m_services(std::move(services)) {
    res::LoadResources();
    Create(parent, wxID_ANY, "Options");
    wxBookCtrlBase* book = GetBookCtrl();
    auto add = [&](COptionsPageWnd* page, const char* name, const char* caption) {
        // A page whose template fails gets no tab and no entry in m_pages, so the two stay in step
        // and the later tabs move up.
        if (!page->Load(book, name)) {
            delete page;
            return;
        }
        book->AddPage(page, caption);
        m_pages.push_back(page);
    };
    add(new GeneralOptionsWnd(m_values.general, m_services), "3565", "General");
    add(new ChartOptionsWnd(m_values.chart), "3544", "Chart");
    add(new MonitorOptionsWnd(m_values.monitors), "2607", "Monitors");
    add(new ReportOptionsWnd(m_values.report), "3566", "Report");
    // ---- Alarm Notify (tab 4): the alarm windows' page, through g_alarmNotifyPage ----
    if (g_alarmNotifyPage.make)
        if ((m_alarmPage = g_alarmNotifyPage.make(book, &m_values.alarm))) {
            book->AddPage(m_alarmPage, "Alarm Notify");
            // The alarm page is not of the common class; a null entry keeps m_pages in step with
            // the tabs and tells OnPageShown which tab it is.
            m_pages.push_back(nullptr);
        }
    // A doubled ampersand shows one; a single one would mark a shortcut letter.
    add(new PnFOptionsWnd(m_values.pnf), "2627", "P&&F Chart");
    add(new StatusOptionsWnd(m_values.status), "3583", "Status Bar");
    add(new SnapshotOptionsWnd(m_values, m_services), "3714", "Snapshot");
    CreateButtons(wxOK | wxCANCEL);
    LayoutDialog();
    Centre();
    // Bound after the pages are added, so adding them does not fill one.
    book->Bind(wxEVT_BOOKCTRL_PAGE_CHANGED, [this](wxBookCtrlEvent& e) {
        e.Skip();
        OnPageShown(GetBookCtrl()->GetSelection());
    });
    Bind(wxEVT_BUTTON, [this](wxCommandEvent& e) {
        // Without Skip the sheet stays open, which is what a failed check needs.
        if (ReadShownPages()) e.Skip();
    }, wxID_OK);
}

COptions::~COptions() = default;

void COptions::ShowPage(int tab) {
    if (tab < 0 || tab >= static_cast<int>(GetBookCtrl()->GetPageCount())) return;
    // ChangeSelection sends no page event, so OnPageShown is called by hand.
    GetBookCtrl()->ChangeSelection(static_cast<size_t>(tab));
    OnPageShown(tab);
}

// Init runs once for a tab; coming back to it keeps what the user has changed.
void COptions::OnPageShown(int tab) {
    if (tab < 0 || tab >= static_cast<int>(m_pages.size())) return;
    if (COptionsPageWnd* page = m_pages[tab]) {
        if (!page->m_shown) {
            page->m_shown = true;
            page->Init();
        }
    } else {
        m_alarmShown = true;
    }
}

// Two passes: a failure on a later tab would otherwise leave the earlier tabs already stored. With
// the Monitors rate good and the Snapshot rate out of range, neither page is read.
bool COptions::ReadShownPages() {
    for (std::size_t i = 0; i < m_pages.size(); ++i)
        if (m_pages[i] && m_pages[i]->m_shown && !m_pages[i]->Check()) {
            // Brings up the failing tab; it has been shown before, so its values are not filled
            // again.
            GetBookCtrl()->SetSelection(i);
            return false;
        }
    for (COptionsPageWnd* page : m_pages)
        if (page && page->m_shown) page->Read();
    if (m_alarmPage && m_alarmShown && g_alarmNotifyPage.store) g_alarmNotifyPage.store(m_alarmPage);
    return true;
}

bool COptions::Run(int startPage) {
    // A start page out of range opens the first tab.
    ShowPage(startPage >= 0 && startPage < static_cast<int>(m_pages.size()) ? startPage : 0);
    return ShowModal() == wxID_OK;
}

// ---- Edit File Lists ----

namespace {

// A page for one file list, with its number choosing the control id, title and stored list. Rows
// live in the control until OK; Read then hands them to StoreFileList with the configuration.
class FileListPageWnd : public COptionsPageWnd {
public:
    FileListPageWnd(int page, CKestroConfig& cfg, CKestroServer* server) : m_page(page), m_cfg(cfg), m_server(server) {}
    static constexpr int kListIds[3] = {1404, 1532, 1634};
    static constexpr const char* kTitles[3] = {"Sent To List &Files:", "Pattern Match &Files:",
                                               "Comparison List &Files:"};
    void Build() override {
        // Init, Read and AddFiles use m_list without a test, as a sheet keeps just pages whose
        // Load, and so Build, has run.
        m_list = new CIListBoxEditor(this, kListIds[m_page], kTitles[m_page]);
        Place(m_list, kListIds[m_page]);
        if (auto* add = Ctl<wxButton>(1311))
            add->Bind(wxEVT_BUTTON, [this](wxCommandEvent&) { AddFiles(); });
    }
    void AddFiles() {
        if (m_page == kSendToPage) return; // the Send To page adds rows by typing
        const std::string filter =
            m_page == kPatternPage ? "Kestro Filter (*.FLT)|*.flt" : "Stock List (*.LST)|*.lst";
        const std::vector<std::string> chosen =
            pv::ui::ChooseFilesToOpen(this, "Open", m_cfg.GetDocumentsPath(), filter);
        if (chosen.empty()) return;
        // The rows are taken from the control, so unsaved typing survives, and are then written
        // back together with the new files.
        std::vector<std::string> rows = Rows();
        AddFileRows(rows, chosen);
        SetRows(rows);
    }
    std::vector<std::string> Rows() {
        wxArrayString strings;
        m_list->GetStrings(strings);
        std::vector<std::string> rows;
        for (const wxString& s : strings) rows.push_back(ToCp(s));
        return rows;
    }
    void SetRows(const std::vector<std::string>& rows) {
        wxArrayString strings;
        for (const std::string& r : rows) strings.Add(FromCp(r));
        m_list->SetStrings(strings);
    }
    void Init() override { SetRows(FileListRows(m_cfg, m_server, m_page)); }
    void Read() override { StoreFileList(m_cfg, m_page, Rows()); }

    CIListBoxEditor* m_list = nullptr;

private:
    int m_page;
    CKestroConfig& m_cfg;
    CKestroServer* m_server;
};

// The same scheme as the options sheet, without checks or a page from a hook.
class EditFileListsWnd : public wxPropertySheetDialog {
public:
    EditFileListsWnd(wxWindow* parent, CKestroConfig& cfg, CKestroServer* server) {
        res::LoadResources();
        Create(parent, wxID_ANY, "Edit File Lists");
        wxBookCtrlBase* book = GetBookCtrl();
        const char* names[3] = {"3571", "3572", "3573"};
        const char* captions[3] = {"Send To", "Pattern Match", "Comparison"};
        for (int i = 0; i < 3; ++i) {
            // The page keeps its own number i even if an earlier tab failed to load: without the
            // first, Pattern Match is tab 0 but still page 1.
            auto* page = new FileListPageWnd(i, cfg, server);
            if (!page->Load(book, names[i])) {
                delete page;
                continue;
            }
            book->AddPage(page, captions[i]);
            m_pages.push_back(page);
        }
        CreateButtons(wxOK | wxCANCEL);
        LayoutDialog();
        Centre();
        book->Bind(wxEVT_BOOKCTRL_PAGE_CHANGED, [this](wxBookCtrlEvent& e) {
            e.Skip();
            Shown(GetBookCtrl()->GetSelection());
        });
        Bind(wxEVT_BUTTON, [this](wxCommandEvent& e) {
            // A page not shown has an unfilled list control; storing it would hand over no rows in
            // place of the saved ones.
            for (FileListPageWnd* p : m_pages)
                if (p->m_shown) p->Read();
            e.Skip();
        }, wxID_OK);
    }
    // A tab already shown returns at once, so Init does not overwrite edits.
    void Shown(int tab) {
        if (tab < 0 || tab >= static_cast<int>(m_pages.size()) || m_pages[tab]->m_shown) return;
        m_pages[tab]->m_shown = true;
        m_pages[tab]->Init();
    }
    std::vector<FileListPageWnd*> m_pages;
};

} // namespace

// False also when no page could be loaded, and then nothing is shown. The start page counts tabs,
// and one out of range becomes 0.
bool RunEditFileLists(wxWindow* parent, int startPage, CKestroConfig& cfg, CKestroServer* server) {
    EditFileListsWnd sheet(parent, cfg, server);
    if (sheet.m_pages.empty()) return false;
    if (startPage < 0 || startPage >= static_cast<int>(sheet.m_pages.size())) startPage = 0;
    sheet.GetBookCtrl()->ChangeSelection(startPage);
    sheet.Shown(startPage);
    return sheet.ShowModal() == wxID_OK;
}
