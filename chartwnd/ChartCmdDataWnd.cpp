// The chart view's browse, data and service commands, the data window, mini tables and notes.
// The decisions are the cores' (ChartDataCommands, MiniTable, NoteTip);
// this file binds them to the view: its command table, its keys, its mini
// tables and its note window.
#include "chartwnd/ChartCmdDataWnd.h"


#include "chartwnd/ChartDataCommands.h"
#include "chartwnd/ChartDataWnd.h"
#include "chartwnd/ChartDoc.h"
#include "chartwnd/ChartFrameWnd.h"
#include "chartwnd/ChartServices.h"
#include "chartwnd/ChartViewWnd.h"
#include "chartwnd/EditPrice.h"
#include "chartwnd/ChartViewCommands.h"
#include "controls/SharedDialogsWnd.h"
#include "platform/ui/DialogTemplate.h"
#include "res/CommandIds.h"

#include <wx/app.h>
#include <wx/textdlg.h>
#include <wx/utils.h>

#include <algorithm>
#include <memory>

namespace {

// The Windows key codes of the keys a chart view takes on key-down.
int VirtualKeyOf(int wxKey) {
    // Zero means a key the view does not take, and the key handler then passes the event on.
    // WXK_LEFT, for instance, becomes 37.
    switch (wxKey) {
    case WXK_BACK: return 8;
    case WXK_TAB: return 9;
    case WXK_PAGEUP: return 33;
    case WXK_PAGEDOWN: return 34;
    case WXK_END: return 35;
    case WXK_HOME: return 36;
    case WXK_LEFT: return 37;
    case WXK_UP: return 38;
    case WXK_RIGHT: return 39;
    case WXK_DOWN: return 40;
    case WXK_DELETE: return 46;
    default: return 0;
    }
}

} // namespace

// True tells the key handler to swallow the event. The time frame and view index go in as the
// current ones and may be changed by ChartDataKeyAction, so SelectView gets the target rather than
// the layout's present view.
bool RunChartDataKey(CChartView& view, int vk) {
    CChartViewCore& core = view.Core();
    int tf = core.m_layout.m_timeFrame;
    int v = core.m_layout.m_viewIndex;
    switch (ChartDataKeyAction(vk, &tf, &v)) {
    case ChartDataKey::None: return false;
    case ChartDataKey::BrowsePrev: core.Browse(false); return true;
    case ChartDataKey::BrowseNext: core.Browse(true); return true;
    case ChartDataKey::FocusDialogBar:
        // only a shown scaling bar takes the focus
        if (wxWindow* bar = wxWindow::FindWindowById(1318, view.GetParentFrame()); bar && bar->IsShownOnScreen())
            bar->SetFocus();
        // The key counts as used even when no bar could take the focus.
        return true;
    case ChartDataKey::SelectView:
        core.SelectView(tf, v);
        return true;
    case ChartDataKey::RemoveFromLocalList: {
        // Copied before Browse moves the chart to another symbol, so the removal and the message
        // concern the one that was shown.
        const std::string symbol = core.GetDocument()->m_chart.m_symbol;
        // An unset service counts as not removed: the status message appears, and the chart still
        // steps to the next symbol.
        const bool removed = g_chartServices.removeFromLocalList && g_chartServices.removeFromLocalList(symbol);
        if (!removed) ReportChartStatus(symbol + " is not in the active local list");
        core.Browse(true);
        if (g_chartServices.updateListCaptions) g_chartServices.updateListCaptions();
        return true;
    }
    }
    return false;
}

bool RunChartDataScroll(CChartView& view, int code) {
    const ChartDataKey action = ChartScrollAction(code);
    if (action == ChartDataKey::None) return false;
    // With None ruled out above, an action other than BrowseNext browses backwards.
    view.Core().Browse(action == ChartDataKey::BrowseNext);
    return true;
}

ChartSideWindows::~ChartSideWindows() { CloseAll(); }

// Moves the list into a local before destroying anything, so the loop does not depend on a list
// that callbacks could change. Clearing onDestroy and setting tracking to 0 both keep
// RemoveMiniTable out meanwhile. Tables opened as A, B, C are destroyed as C, B, A, and tracking
// is then turned on again for tables opened later.
void ChartSideWindows::CloseAll() {
    tracking = 0;
    std::vector<CMiniTableWnd*> closing;
    closing.swap(tables);
    for (auto it = closing.rbegin(); it != closing.rend(); ++it) {
        (*it)->onDestroy = nullptr;
        (*it)->Destroy();
    }
    tracking = 1;
}

const std::vector<CMiniTableWnd*>& CChartView::MiniTables() const { return m_side->tables; }

CNoteWnd* CChartView::NoteWindow() const { return m_side->note; }

// Reached through a table's onDestroy when it goes on its own. A table that is not in the list is
// ignored.
void CChartView::RemoveMiniTable(CMiniTableWnd* table) {
    if (!m_side->tracking) return;
    auto& t = m_side->tables;
    t.erase(std::remove(t.begin(), t.end(), table), t.end());
}

// Needs view.m_side, so InstallDataCommands must have run on the view. The returned pointer is not
// the caller's to delete: the main window owns the table, and the view's list only refers to it.
CMiniTableWnd* OpenChartMiniTable(CChartView& view, const MINI_TABLE& table, int screenX, int screenY) {
    // owned by the main window: the view may go first
    auto* wnd = new CMiniTableWnd(wxGetTopLevelParent(&view), table);
    const pv::gfx::Point at = MiniTablePlacement(screenX, screenY, wnd->Core());
    wnd->Move(at.x, at.y);
    // the side windows go with the view: while they are there, so is the view
    std::weak_ptr<ChartSideWindows> side = view.m_side;
    CChartView* owner = &view;
    // The weak pointer matters: a strong one would let an open table keep the side windows alive,
    // and their destructor would not close the tables when the view goes.
    wnd->onDestroy = [side, owner](CMiniTableWnd* w) {
        if (side.lock()) owner->RemoveMiniTable(w);
    };
    view.m_side->tables.push_back(wnd);
    wnd->Show(true);
    return wnd;
}

// Creates the side windows first, because the hooks set on the core share them, then binds the
// view's events and fills the command table. The handlers hold plain pointers to the view and its
// core, so they must not run after the view is gone.
void InstallDataCommands(CChartView& view, pv::ui::CommandTable& t) {
    using pv::ui::CommandState;
    CChartView* v = &view;
    CChartViewCore* core = &view.Core();

    // the view's side windows, reached from the toolkit-free tools; the
    // hooks share them with the view, so they close while the view goes
    view.m_side = std::make_shared<ChartSideWindows>();
    std::shared_ptr<ChartSideWindows> side = view.m_side;
    core->m_openMiniTable = [v, side](const MINI_TABLE& table, int x, int y) {
        return OpenChartMiniTable(*v, table, x, y) != nullptr;
    };
    core->m_closeMiniTables = [side] { side->CloseAll(); };
    core->m_miniTableCount = [side] { return static_cast<int>(side->tables.size()); };
    core->m_showNote = [v, side](int item, const std::string& text, int x, int y, int altX, bool link) {
        // Made on first use and then reused for later notes, whether text or link.
        if (!side->note) side->note = new CNoteWnd(v);
        if (link) side->note->ShowLink(item, text, x, y, altX);
        else side->note->ShowText(item, text, x, y, altX);
    };
    core->m_hideNote = [side] {
        if (side->note) side->note->HideTip();
    };
    // Without a note window the answer is -1.
    core->m_noteItem = [side] { return side->note ? side->note->Item() : -1; };
    view.Bind(wxEVT_MOTION, [core](wxMouseEvent& e) {
        core->m_lastMouseX = e.GetX();
        e.Skip();
    });
    view.Bind(wxEVT_KEY_DOWN, [v](wxKeyEvent& e) {
        const int vk = VirtualKeyOf(e.GetKeyCode());
        // A key with a modifier, an unmapped key or one that RunChartDataKey declines is skipped
        // on to other handlers; a used key stops here.
        if (vk && !e.HasAnyModifiers() && RunChartDataKey(*v, vk)) return;
        e.Skip();
    });
    // The horizontal scroll bar browses the active list: its arrows and page
    // clicks step to the previous or next symbol. The thumb stays in the
    // middle, so both directions are always there.
    view.SetScrollbar(wxHORIZONTAL, 1, 1, 3);
    // Makes one handler per scroll code. Vertical scrolling is passed on; after a horizontal event
    // the thumb returns to position 1, the middle of the positions 0 to 2 set above.
    auto scroll = [v](int code) {
        return [v, code](wxScrollWinEvent& e) {
            if (e.GetOrientation() != wxHORIZONTAL) {
                e.Skip();
                return;
            }
            RunChartDataScroll(*v, code);
            v->SetScrollPos(wxHORIZONTAL, 1);
        };
    };
    // The numbers are the scroll codes that ChartScrollAction expects, so each must stay paired
    // with its event.
    view.Bind(wxEVT_SCROLLWIN_LINEUP, scroll(0));
    view.Bind(wxEVT_SCROLLWIN_LINEDOWN, scroll(1));
    view.Bind(wxEVT_SCROLLWIN_PAGEUP, scroll(2));
    view.Bind(wxEVT_SCROLLWIN_PAGEDOWN, scroll(3));
    view.Bind(wxEVT_SCROLLWIN_THUMBRELEASE, scroll(4));
    view.Bind(wxEVT_SCROLLWIN_THUMBTRACK, scroll(5));
    view.Bind(wxEVT_SCROLLWIN_TOP, scroll(6));
    view.Bind(wxEVT_SCROLLWIN_BOTTOM, scroll(7));
    // the wheel does nothing here: a sideways wheel would move the bar
    view.Bind(wxEVT_MOUSEWHEEL, [](wxMouseEvent& e) {
        if (e.GetWheelAxis() != wxMOUSE_WHEEL_HORIZONTAL) e.Skip();
    });
    // a double click on a list band's item zooms the view to the item; what
    // its second press started ends first, and the pointer goes with it
    view.Bind(wxEVT_LEFT_DCLICK, [core](wxMouseEvent& e) {
        // Searched from the last hit to the first, so where rectangles overlap the later one wins.
        const std::vector<LIST_BAND_HIT>& hits = core->BandHits();
        for (auto it = hits.rbegin(); it != hits.rend(); ++it)
            if (it->rect.Contains(e.GetX(), e.GetY())) {
                core->EndMouseOperation();
                // Packs band and item into one number: band 2, item 3 gives 100 + 20 + 3 = 123.
                // Numbers stay distinct as long as an item index is below 10.
                ZoomToBandItem(*core, 100 + it->band * 10 + it->item);
                break;
            }
        e.Skip();
    });

    // The symbol is read at each state update, so the commands follow the chart as it browses.
    auto hasSymbol = [core](CommandState& s) { s.Enable(!core->GetDocument()->m_chart.m_symbol.empty()); };
    t.On(ids::kChartAddToBrowseList, [core](int) { AddSymbolToBrowseList(*core); }, hasSymbol);
    t.On(ids::kChartRemoveFromBrowseList, [core](int) { RemoveSymbolFromBrowseList(*core); }, hasSymbol);
    t.On(ids::kChartCreateDataTable, [](int) { CreateDataTable(); });
    // Forwards to the chart's own copy command. The handler is looked up when needed, so the order
    // in which the two are installed does not matter.
    t.On(ids::kChartEditCopy, [v](int) { v->Commands().Execute(ids::kChartCopy); },
         [v](CommandState& s) { s.Enable(v->Commands().Handles(ids::kChartCopy)); });
    t.OnUpdate(ids::kChartBlackAndWhite, [core](CommandState& s) {
        s.Enable(true);
        s.SetCheck(core->GetDocument()->m_blackWhite != 0);
    });
    t.On(ids::kChartSetAsDefault, [core](int) { SetViewAsDefault(*core); });
    t.On(ids::kChartRequestFix, [core](int) {
        wxBusyCursor busy;
        // The status line is written only when RequestFix reports success.
        if (RequestFix(*core)) ReportChartStatus("Request Fix sent for " + core->GetDocument()->m_chart.m_symbol);
    }, hasSymbol);
    t.On(ids::kChartEditPriceData, [core](int) {
        EDIT_PRICE_REQUEST request;
        // Without a valid request the dialog is not opened.
        if (!EditPriceRequest(*core, &request)) return;
        CEditPrice dlg;
        dlg.Fill(request);
        // The dialog works on the document's own chart object, not on a copy. The pointer is set
        // before the next line reads the exchange through it.
        dlg.m_chart = &core->GetDocument()->m_chart;
        dlg.m_exchange = dlg.m_chart->m_data.m_exchangeId;
        dlg.m_firstBar = request.firstBar;
        dlg.m_lastBar = request.lastBar;
        dlg.m_server = ChartServer(*core);
        dlg.m_reload = [core] { ReloadChart(*core); };
        dlg.DoModal();
    }, [core](CommandState& s) { s.Enable(!core->GetDocument()->m_chart.m_symbol.empty()); });
    t.On(ids::kChartVsMarketGroup, [core](int) { CompareWithGroup(*core); }, hasSymbol);
    t.On(ids::kChartSplitAdjusted, [core](int) { ToggleSplitAdjusted(*core); }, [core](CommandState& s) {
        s.Enable(SplitAdjustedEnabled(*core));
        s.SetCheck(SplitAdjustedChecked());
    });
    t.On(ids::kChartListBands, [](int) { ToggleListBands(); }, [](CommandState& s) { s.SetCheck(ListBandsChecked()); });
    t.On(ids::kChartVolumeAtPrice, [core](int) {
        wxBusyCursor busy;
        ToggleVolumeAtPrice(*core);
    }, [](CommandState& s) { s.SetCheck(VolumeAtPriceChecked()); });
    auto pattern = [core](bool tight) {
        wxBusyCursor busy;
        // Update paints what is pending in the main window at once, before the match starts.
        if (wxWindow* top = wxTheApp ? wxTheApp->GetTopWindow() : nullptr) top->Update();
        PatternMatch(*core, tight);
    };
    t.On(ids::kChartPatternLoose, [pattern](int) { pattern(false); }, hasSymbol);
    t.On(ids::kChartPatternTight, [pattern](int) { pattern(true); }, hasSymbol);
    t.On(ids::kChartAliasSymbol, [v, core](int) {
        const std::string symbol = core->GetDocument()->m_chart.m_symbol;
        CAliasDlg dlg(wxGetTopLevelParent(v));
        dlg.m_symbol = symbol;
        if (dlg.ShowModal() != wxID_OK) return;
        // The two Trim calls cut blanks from the right and then the left: " AB " becomes "AB".
        // Text of blanks only ends up empty and makes no alias.
        const std::string alias = pv::ui::ToCp(pv::ui::FromCp(dlg.m_alias).Trim().Trim(false));
        if (!alias.empty() && AliasSymbol(*core, alias)) ReportChartStatus(alias + " is now an alias of " + symbol);
    }, hasSymbol);
    t.On(ids::kChartPriceOnly, [](int) { TogglePriceOnly(); }, [](CommandState& s) { s.SetCheck(PriceOnlyChecked()); });
    t.On(ids::kChartSetupSecurity, [core](int) { SetupSecurity(*core); }, hasSymbol);
}
