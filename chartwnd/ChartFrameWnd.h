#pragma once
// The chart frame window: an MDI child of the workspace holding one to four
// chart views, arranged by its core (CChartFrameCore) from the frame type
// and proportions. It owns the chart document, which goes with it; closing
// it saves the chart's markups (a failed save is reported).
#include "chartwnd/ChartFrameCore.h"
#include "platform/ui/MdiClient.h"
#include "platform/ui/MouseCapture.h"

#include <memory>
#include <string>
#include <vector>

class CChartDoc;
class CChartView;
class CChartScaleBarWnd;

class CChartFrame : public pv::ui::MdiChildFrame {
public:
    CChartFrame(pv::ui::MdiClient* client, std::unique_ptr<CChartDoc> doc, const wxRect& rect = wxRect());
    ~CChartFrame() override;

    CChartDoc* GetDocument() const { return m_doc.get(); }
    CChartFrameCore& Core() { return m_core; }
    // The views in pane order; the active one (the first pane's by default).
    const std::vector<CChartView*>& Views() const { return m_views; }
    CChartView* GetActiveView() const { return m_active; }
    void SetActiveView(CChartView* view);
    // The pane number 0-3 of a view, -1 when it is none of them.
    int GetPaneIndex(const CChartView* view) const;
    // Places the views in the body by the core's pane rectangles.
    void LayoutPanes();
    // The scaling bar at the top of the body, the panes below it.
    CChartScaleBarWnd* ScaleBar() const { return m_scaleBar; }
    void LayoutBody();

private:
    void BuildPanes();
    void CreateScalingBar();
    void OnClose(wxCloseEvent& event);
    // Dragging a splitter bar between panes sets the proportions.
    void OnBarMouse(wxMouseEvent& event);
    static constexpr int kBar = 4;
    bool m_dragColumn = false;
    bool m_dragRow = false;

    std::unique_ptr<CChartDoc> m_doc;
    CChartFrameCore m_core;
    wxWindow* m_panes = nullptr;
    // The pointer while a bar is dragged.
    std::unique_ptr<pv::ui::MouseCapture> m_barCapture;
    std::vector<CChartView*> m_views;
    CChartView* m_active = nullptr;
    CChartScaleBarWnd* m_scaleBar = nullptr;
};

// Opens a chart window in the workspace: a new chart (empty path) for the
// symbol the application proposes, or a chart document file. Null (after
// telling the user) when it fails; the window is gone then.
CChartFrame* OpenChartWindow(pv::ui::MdiClient* client, const std::string& path = std::string());
// Gives the chart template its opener in this workspace.
void RegisterChartTemplate(pv::ui::MdiClient* client);
