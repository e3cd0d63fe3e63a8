// The chart view core's side windows: its mini tables and its note window
// are windows of the view; the core reaches them through the hooks the
// window sets, so the tools that open them stay toolkit-free.
#include "chartwnd/ChartViewCore.h"

#include "chartwnd/MiniTable.h"

bool CChartViewCore::OpenMiniTable(const MINI_TABLE& table, int screenX, int screenY) {
    return m_openMiniTable && m_openMiniTable(table, screenX, screenY);
}

void CChartViewCore::CloseMiniTables() {
    if (m_closeMiniTables) m_closeMiniTables();
}

int CChartViewCore::MiniTableCount() const { return m_miniTableCount ? m_miniTableCount() : 0; }

void CChartViewCore::OnUpdate(int hint) {
    if (hint == 1) CloseMiniTables();
    SetVolumeColor();
    Invalidate();
}

void CChartViewCore::EndMouseOperation() { m_tools.OnEscape(); }

void CChartViewCore::ShowNoteText(int item, const std::string& text, int x, int y, int altX) {
    if (m_showNote) m_showNote(item, text, x, y, altX, false);
}

void CChartViewCore::ShowNoteLink(int item, const std::string& text, int x, int y, int altX) {
    if (m_showNote) m_showNote(item, text, x, y, altX, true);
}

void CChartViewCore::HideNote() {
    if (m_hideNote) m_hideNote();
}

int CChartViewCore::NoteItem() const { return m_noteItem ? m_noteItem() : -1; }
