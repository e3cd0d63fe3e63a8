#pragma once
// The chart view window: one pane of a chart frame. Thin: its core
// (CChartViewCore) decides and paints into a back buffer; the window copies
// what changed to the screen and forwards size, keys and the quote hub's
// history replies.
#include "chartwnd/ChartViewCore.h"
#include "platform/ui/MessageWindow.h"

#include <wx/bitmap.h>
#include <wx/window.h>

class CChartDoc;
class CChartFrame;

class CChartView : public wxWindow {
public:
    CChartView(wxWindow* parent, CChartDoc* doc, CChartFrame* frame);
    ~CChartView() override;

    CChartViewCore& Core() { return m_core; }
    CChartDoc* GetDocument() const { return m_core.GetDocument(); }
    CChartFrame* GetParentFrame() const { return m_frame; }
    // The view has no mini tables open in this version; nothing to close.
    void CloseMiniTables() {}
    // The screen copy of the back buffer (what the window shows).
    const wxBitmap& ScreenBitmap() const { return m_screen; }

private:
    void Blit(const pv::gfx::Rect* r);
    void OnPaint(wxPaintEvent& event);
    void OnSize(wxSizeEvent& event);
    void OnChar(wxKeyEvent& event);

    CChartFrame* m_frame;
    CChartViewCore m_core;
    pv::ui::MessageWindow m_msg;
    wxBitmap m_screen;
};
