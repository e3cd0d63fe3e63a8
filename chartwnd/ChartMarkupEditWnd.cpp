// The in-place markup text editor of a chart view.
#include "chartwnd/ChartToolOps.h"
#include "chartwnd/ChartViewWnd.h"

bool CChartView::MarkupEditorPress(int, int) { return false; }
void CChartView::OpenMarkupEditor(const pv::gfx::Rect& rect) { OpenMarkupTextEditor(m_core, rect); }
void CChartView::CloseMarkupEditor(int) { CancelMarkupTextEdit(m_core); }
void CChartView::SyncMarkupEditor() {}
