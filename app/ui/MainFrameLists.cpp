// The main frame's part of the stock lists: the list browser bar in the
// "List Viewer" docking bar, the status-bar progress of long list edits, and
// the application's Paste Symbol List command.
#include "app/ui/IStatusBar.h"
#include "app/ui/MainFrame.h"
#include "lists/ISList.h"
#include "listbar/IListView.h"
#include "res/CommandIds.h"

#include <wx/gauge.h>

void CMainFrame::MakeListBar() {
    CreateListBar(GetBar(ids::kBarListViewer), m_commands);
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
