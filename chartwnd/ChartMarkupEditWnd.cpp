// The in-place markup text editor of a chart view: an edit control over the
// box the core keeps; Enter stores the text, Escape drops it. The core's
// tracker (drawn round the box on the back buffer) moves and resizes the box
// through the view's mouse tools; the control (a CIEdit) follows it here.
#include "chartwnd/ChartToolOps.h"
#include "chartwnd/ChartViewWnd.h"

#include "chartwnd/ChartDoc.h"
#include "controls/SmallControlsWnd.h"
#include "platform/ui/DialogTemplate.h"

#include <wx/textctrl.h>

#include <algorithm>

namespace {
constexpr int kEditorId = 101;
constexpr size_t kMarkupTextMax = 254;
}

void CChartView::OpenMarkupEditor(const pv::gfx::Rect& rect) {
    if (m_markupEditor) CloseMarkupEditor(0);
    OpenMarkupTextEditor(m_core, rect);
    SyncMarkupEditor();
}

void CChartView::CloseMarkupEditor(int key) {
    const std::string text = m_markupEditor ? pv::ui::ToCp(m_markupEditor->GetValue()) : std::string();
    if (key == 13) EndMarkupTextEdit(m_core, 13, text);
    else CancelMarkupTextEdit(m_core);
    SyncMarkupEditor();
}

bool CChartView::TakeKeyboard() {
    if (!m_markupEditor) {
        SetFocus();
        return false;
    }
    m_markupEditor->SetFocus();
    return true;
}

void CChartView::SyncMarkupEditor() {
    const CHART_RECORD_STATE& st = RecordState(m_core);
    if (!st.editorOpen) {
        if (m_markupEditor) {
            wxTextCtrl* editor = m_markupEditor;
            m_markupEditor = nullptr;
            // the control may be inside its own key handler
            editor->Hide();
            CallAfter([editor] { editor->Destroy(); });
            SetFocus();
        }
        return;
    }
    const pv::gfx::Rect r = st.editorRect;
    if (!m_markupEditor) {
        std::string text;
        const CKestroChart& chart = GetDocument()->m_chart;
        if (st.editingMarkup >= 0 && st.editingMarkup < static_cast<int>(chart.m_markups.size()))
            text = chart.m_markups[static_cast<size_t>(st.editingMarkup)]->m_note;
        // Enter commits and Escape drops the text before the frame's
        // accelerators see them; Ctrl+Enter starts a new line
        auto* editor = new CIEdit(this, kEditorId, pv::ui::FromCp(text),
                                  wxPoint(r.left, r.top), wxSize(r.Width(), r.Height()),
                                  wxTE_MULTILINE | wxTE_PROCESS_TAB);
        editor->m_endMarkup = [this](int key) { CloseMarkupEditor(key); };
        m_markupEditor = editor;
        // at most 254 characters (the toolkit limits only one-line edits)
        m_markupEditor->Bind(wxEVT_TEXT, [this](wxCommandEvent& e) {
            wxTextCtrl* editor = m_markupEditor;
            if (editor && editor->GetValue().length() > kMarkupTextMax) {
                const long at = editor->GetInsertionPoint();
                editor->ChangeValue(editor->GetValue().Left(kMarkupTextMax));
                editor->SetInsertionPoint(std::min<long>(at, kMarkupTextMax));
            }
            e.Skip();
        });
        m_markupEditor->SetInsertionPointEnd();
        m_markupEditor->ShowPosition(m_markupEditor->GetLastPosition());
        m_markupEditor->SetFocus();
    } else {
        m_markupEditor->SetSize(r.left, r.top, r.Width(), r.Height());
    }
}
