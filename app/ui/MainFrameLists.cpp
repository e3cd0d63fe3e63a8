// The main frame's part of the stock lists: the list browser bar in the
// "List Viewer" docking bar (its rows open in charts, its space bar browses
// the topmost chart), the status-bar progress of long list edits, and the
// application's Paste Symbol List command.
#include "app/ui/IStatusBar.h"
#include "app/ui/MainFrame.h"
#include "chartwnd/ChartFrameWnd.h"
#include "lists/ISList.h"
#include "listbar/IListView.h"
#include "res/CommandIds.h"

#include <wx/gauge.h>

void CMainFrame::MakeListBar() {
    CreateListBar(GetBar(ids::kBarListViewer), m_commands);
    CListBarHost& host = GetListBarHost();
    // The hooks run only while the bar, and so the frame, is there.
    host.m_openChart = [this](const std::string& symbol, int id) {
        if (GetListBar()) ShowSymbolInChart(symbol, id);
    };
    // "Browse to next stock in the Active List" to the topmost chart frame,
    // which takes the focus; nothing without one.
    host.m_browseNext = [this]() {
        CChartFrame* frame = GetListBar() ? GetTopChartFrame() : nullptr;
        if (!frame) return false;
        m_commands.Execute(listbar::kBrowseNextStock);
        frame->SetFocus();
        return true;
    };
    // The bar goes with the frame: without it the frame is gone too.
    CISList::SetStatusProgress({[this](const std::string& text, int range) {
                                    if (GetListBar() && m_statusBar) m_statusBar->BeginProgress(text, 0, range, 0);
                                },
                                [this](int position) {
                                    if (GetListBar() && m_statusBar && m_statusBar->GetProgressBar())
                                        m_statusBar->GetProgressBar()->SetValue(position);
                                },
                                [this]() {
                                    if (GetListBar() && m_statusBar) m_statusBar->EndProgress();
                                }});
}

CIListView* CMainFrame::GetListView() const { return GetListBar(); }
