#pragma once
// The group membership window: an MDI child with a tab per breakdown
// (Sectors, Sub-Sectors, Groups, Components, Mkt-Cap, as the server's group
// set offers them), each tab a breakdown view that draws its pie or weight
// bar chart through the view core and GroupPaint; a tab reaches the server
// when it is first shown. The pie tilts with the vertical scroll bar and
// turns with the horizontal one; a tip names the item under a still mouse.
#include "multichart/GroupModel.h"
#include "multichart/GroupPaint.h"
#include "platform/ui/CommandRouter.h"
#include "platform/ui/MdiClient.h"
#include "platform/ui/PictureView.h"

#include <wx/bitmap.h>
#include <wx/timer.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

class wxNotebook;

namespace multichart {

inline constexpr int kGroupChart = 32901, kGroupChartFromReport = 34400;
inline constexpr int kRecalcMktCap = 34607, kShowSelectedGroup = 33981, kShowEntireGroup = 33982,
                     kKestroGroupChart = 33983, kPieSymbolsByGroup = 33984, kColorsDefault = 36965,
                     kColorsBySector = 36966, kColorsBySubSector = 36967, kWeightVsMarket = 34473;
inline constexpr int kGroupTipTimer = 3860;
inline constexpr int kGroupTipDelayMs = 1500;

// What the group window needs of the rest of the program; the main frame
// fills it. An empty member: that part does nothing.
struct GROUP_SERVICES {
    // A report window over a ready call under a title (view -1: none).
    std::function<void(const std::string& call, const std::string& title, int view)> openReport;
    std::function<void(const std::string& symbol)> openChart;
    std::function<std::string(const std::string& symbol)> companyName;
};
extern GROUP_SERVICES g_groupServices;

class CGroupFrame;

class CGroupView : public pv::ui::PictureView, public pv::ui::CommandTarget {
public:
    CGroupView(wxWindow* parent, CGroupFrame* frame, int kind);
    ~CGroupView() override;
    pv::ui::CommandTable& Commands() override { return m_commands; }
    CGroupViewCore& Core() { return m_core; }
    const GROUP_GEOMETRY& Geometry() const { return m_geometry; }
    // Loads the breakdown once (a failed query leaves it unloaded).
    void Load();
    void ShowContextMenu(const wxPoint& at);
    const std::string& TipShown() const { return m_tip.text; }

private:
    void InstallCommands();
    void PaintPicture(pv::gfx::ImageCanvas& canvas, int width, int height) override;
    void OnScroll(wxScrollWinEvent& e);
    void SyncScrollBars();
    void OnMotion(wxMouseEvent& e);
    void OnTipTimer();
    void HideTip();
    int HitAtMenu() const;
    void RunSliceCommand(int id);

    CGroupFrame* m_frame;
    CGroupViewCore m_core;
    GROUP_GEOMETRY m_geometry;
    GROUP_TIP m_tip;
    wxPoint m_lastMouse{-1, -1};
    wxPoint m_menuPoint{-1, -1};
    wxTimer m_tipTimer;
    pv::ui::CommandTable m_commands;
};

class CGroupFrame : public pv::ui::MdiChildFrame {
public:
    CGroupFrame(pv::ui::MdiClient* client, std::unique_ptr<CGroupDoc> doc);
    // The windows go before the document they show (as CCompareFrame's).
    ~CGroupFrame() override { DestroyChildren(); }
    CGroupDoc& Doc() { return *m_doc; }
    wxNotebook* Tabs() const { return m_tabs; }
    CGroupView* View(int index) const;
    int ViewCount() const { return static_cast<int>(m_views.size()); }
    CGroupView* ActiveView() const;
    // The tabs of the group set; the first is loaded at once.
    void CreateTabs();
    void SetDocTitle(const std::string& title);

private:
    std::unique_ptr<CGroupDoc> m_doc;
    wxNotebook* m_tabs = nullptr;
    std::vector<CGroupView*> m_views;
};

// A new group window over a copy of the active list (or of the report's
// list, g_groupReportListInstance); with a path (a ".gpi" file) without the
// market list. Maximised when it is the first child.
CGroupFrame* OpenGroupWindow(pv::ui::MdiClient* client, const std::string& path);

} // namespace multichart
