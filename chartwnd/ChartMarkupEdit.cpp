// Text markups typed into a chart and the Add Annotation command: what the
// in-place editor and the dialog leave behind, without the windows.
#include "chartwnd/ChartRecordsShared.h"
#include "chartwnd/ChartToolOps.h"

#include "shell/KestroConfig.h"
#include "chartwnd/AnnotationDlg.h"
#include "chartwnd/ChartDoc.h"
#include "chartwnd/ChartServices.h"
#include "chartwnd/ChartViewCore.h"
#include "chart/ChartSettings.h"
#include "platform/base/Prompt.h"
#include "store/AnnotationCalls.h"

#include <algorithm>

using pv::gfx::Rect;

namespace {

// Longest note kept, counted in the bytes of the stored string.
constexpr std::size_t kMarkupTextMax = 254;

// Null for an index outside the list, so -1 (no markup) can be passed without a test by the
// caller.
CTrendline* MarkupAt(CKestroChart& chart, int i) {
    if (i < 0 || i >= static_cast<int>(chart.m_markups.size())) return nullptr;
    return chart.m_markups[static_cast<std::size_t>(i)].get();
}

// False when the index has no markup, the view has no back buffer canvas, or the layout gives no
// rectangle; callers use the rectangle only on true.
bool MarkupScreenRect(CChartViewCore& view, int i, Rect* rect) {
    CKestroChart& chart = ChartOf(view);
    const CTrendline* markup = MarkupAt(chart, i);
    pv::gfx::Canvas* dc = view.BufferCanvas();
    return markup && dc && view.m_layout.GetMarkupRect(i, rect, *markup, *dc, chart);
}

bool HasWebAddress(const std::string& text) {
    return text.find("http:") != std::string::npos || text.find("https:") != std::string::npos ||
           text.find("www.") != std::string::npos;
}

std::string JoinSymbols(const std::vector<std::string>& symbols) {
    std::string out;
    for (const std::string& s : symbols) {
        if (!out.empty()) out += ',';
        out += s;
    }
    return out;
}

// Hides the tracker (its true rectangle painted again without it) and
// closes the box.
void CloseEditor(CChartViewCore& view, CHART_RECORD_STATE& st) {
    // Read before the flags are cleared, because the repaint must run with the tracker already
    // off. The rectangle itself stays in the state, and EndMarkupTextEdit reads it after this
    // call.
    const bool shown = st.editorOpen && st.trackerShown;
    st.editorOpen = false;
    st.trackerShown = false;
    if (shown) view.PaintRect(CIRectTracker::TrueRect(st.editorRect));
}

// Shows the tracker over the editor rectangle.
void ShowTracker(CChartViewCore& view, CHART_RECORD_STATE& st) {
    st.trackerShown = true;
    view.PaintRect(CIRectTracker::TrueRect(st.editorRect));
}

// Smallest rectangle holding both, so that a move needs a single repaint.
Rect Union(const Rect& a, const Rect& b) {
    return {std::min(a.left, b.left), std::min(a.top, b.top), std::max(a.right, b.right),
            std::max(a.bottom, b.bottom)};
}

} // namespace

void OpenMarkupTextEditor(CChartViewCore& view, const Rect& rect) {
    CHART_RECORD_STATE& st = RecordState(view);
    if (st.editorOpen) CloseEditor(view, st);
    st.editorOpen = true;
    st.editorRect = rect;
    // -1 marks a new text: Enter will add a markup instead of changing one.
    st.editingMarkup = -1;
    ShowTracker(view, st);
}

// Opens the box over an existing markup. Any box already open is closed first and its text is not
// stored. False means that the markup has no place on screen, and then no editor is open.
bool BeginMarkupTextEdit(CChartViewCore& view, int markup) {
    CHART_RECORD_STATE& st = RecordState(view);
    if (st.editorOpen) CloseEditor(view, st);
    Rect rect;
    if (!MarkupScreenRect(view, markup, &rect)) {
        st.editingMarkup = -1;
        return false;
    }
    st.editorOpen = true;
    st.editorRect = rect;
    st.editingMarkup = markup;
    ShowTracker(view, st);
    return true;
}

void MoveMarkupEditor(CChartViewCore& view, const Rect& rect) {
    CHART_RECORD_STATE& st = RecordState(view);
    // An unchanged rectangle is ignored, which spares a repaint for mouse moves that change
    // nothing.
    if (!st.editorOpen || rect == st.editorRect) return;
    const Rect old = CIRectTracker::TrueRect(st.editorRect);
    st.editorRect = rect;
    // the tracker leaves its old place and is drawn at the new one
    if (st.trackerShown) view.PaintRect(Union(old, CIRectTracker::TrueRect(rect)));
}

void CancelMarkupTextEdit(CChartViewCore& view) {
    CHART_RECORD_STATE& st = RecordState(view);
    CloseEditor(view, st);
    // Forgetting the index keeps a later edit from being taken as a change to this markup.
    st.editingMarkup = -1;
}

// Ends the edit and returns the index of the stored markup, or -1 when nothing was stored. Only
// key 13 (Enter) with some text and a box more than 2 wide and 2 high stores; other endings leave
// the markups as they were.
int EndMarkupTextEdit(CChartViewCore& view, int key, const std::string& typed) {
    CHART_RECORD_STATE& st = RecordState(view);
    CKestroChart& chart = ChartOf(view);
    // The open flag has to be read before CloseEditor clears it; without it a second call would
    // store the text again.
    const bool wasOpen = st.editorOpen;
    CloseEditor(view, st);
    const Rect box = st.editorRect;
    const int editing = st.editingMarkup;
    st.editingMarkup = -1;
    const std::string text = typed.substr(0, kMarkupTextMax);
    int stored = -1;
    if (wasOpen && key == 13 && !text.empty() && box.Width() > 2 && box.Height() > 2) {
        CTrendline* markup = nullptr;
        if (editing < 0) {
            // A new markup goes to the end of the list, so its index is the new size less one.
            chart.m_markups.push_back(NewMarkup(view, 6));
            stored = static_cast<int>(chart.m_markups.size()) - 1;
            markup = chart.m_markups.back().get();
        } else if ((markup = MarkupAt(chart, editing)) != nullptr) {
            stored = editing;
            markup->m_createdDay = CKestroDay(CKestroDay::TodayYmd());
            markup->m_saved = 0;  // saved again by the next flush
        }
        if (markup) {
            markup->m_note = text;
            FillMarkupPlace(view, *markup, box.left, box.top, box.right, box.bottom);
            if (g_chartSettings.showMarkup) {
                // Repaints the places known from the last drawing, then the edit box with a margin
                // of 1, and last the place the markup takes with its new text, which may differ
                // from both.
                for (const auto& placed : view.m_layout.m_markupRects) view.PaintRect(placed.second);
                view.PaintRect(GrowRect(box, 1));
                Rect now;
                if (MarkupScreenRect(view, stored, &now)) view.PaintRect(now);
            } else {
                // With markups hidden the new text would not be seen, so storing one turns them
                // on.
                SwitchMarkupsOn(view);
            }
            return stored;
        }
    }
    // Nothing was stored: an existing markup is painted again where the edit box covered it.
    if (editing >= 0) {
        Rect old;
        if (MarkupScreenRect(view, editing, &old)) view.PaintRect(old);
    }
    return stored;
}

// Adds an annotation or modifies the one that was hit. A selected markup comes first and opens the
// in-place editor instead of the dialog. The annotation list is changed only after the dialog is
// accepted, and an existing note is put back if the server refuses the save.
void OnAddAnnotation(CChartViewCore& view) {
    CHART_RECORD_STATE& st = RecordState(view);
    CKestroChart& chart = ChartOf(view);
    const CChartLayout& L = view.m_layout;
    if (MarkupAt(chart, st.selectedMarkup)) {
        BeginMarkupTextEdit(view, st.selectedMarkup);
        return;
    }
    CAddAnnDlg v;
    CAnnotation* existing = nullptr;
    int existingIndex = -1;
    if (st.annotationHit) {
        existingIndex = st.annotationIndex;
        existing = chart.GetAnnotation(existingIndex);
        if (!existing) {
            pv::MessageBox("Unable to modify selected annotation", pv::MB_ICONEXCLAMATION);
            return;
        }
        v.m_addMode = 0;
        v.m_linkSymbols = JoinSymbols(existing->m_linkedSymbols);
        v.m_date = existing->m_date;
        v.m_text = existing->m_text;
        v.m_icon = existing->m_bitmap;
        v.m_access = existing->m_access;
        // The dialog's automatic placement is the reverse of the note's m_atPrice; the line that
        // stores it below turns it round again.
        v.m_autoPlacement = existing->m_atPrice ? 0 : 1;
        v.m_textOnChart = existing->m_textOnChart;
        v.m_display = existing->m_display;
    } else {
        // A click outside the plot is moved to its nearest edge to find a bar. The inner max keeps
        // the upper bound from falling below the lower one, which std::clamp requires.
        const int x = std::clamp(view.m_contextPoint.x, L.m_plotLeft, std::max(L.m_plotLeft, L.m_plotRight));
        CKestroDay day;
        chart.GetBarDate(day, L.m_timeFrame, BarAtX(view, x));
        v.m_date = day.GetYmd();
    }
    if (v.DoModal() != pv::IDOK) return;

    // The note as it was: a modification the server refuses leaves it so.
    std::unique_ptr<CAnnotation> before;
    std::unique_ptr<CAnnotation> note;
    if (existing) {
        // The copy has to be taken before the original is moved out and edited. Erasing the
        // emptied slot lets the note go back in by date, since the dialog may have changed its
        // date.
        before = std::make_unique<CAnnotation>(*existing);
        note = std::move(chart.m_annotations[static_cast<std::size_t>(existingIndex)]);
        chart.m_annotations.erase(chart.m_annotations.begin() + existingIndex);
        // A price below 0.0001 counts as not set and is taken from the height of the click.
        if (note->m_price < 0.0001f) note->m_price = static_cast<float>(PriceAtY(view, view.m_contextPoint.y));
    } else {
        note = std::make_unique<CAnnotation>();
        note->m_symbol = SymbolOf(view);
        note->m_price = static_cast<float>(PriceAtY(view, view.m_contextPoint.y));
    }
    // Without a positive date from the dialog the note keeps the date it had.
    if (v.m_date > 0) note->m_date = v.m_date;
    note->m_bitmap = v.m_icon;
    note->m_atPrice = v.m_autoPlacement ? 0 : 1;
    note->m_text = v.m_text;
    note->m_webLink = HasWebAddress(v.m_text) ? 1 : 0;
    note->m_display = v.m_display;
    note->m_textOnChart = v.m_textOnChart;
    // A negative access value is stored as 0.
    note->m_access = v.m_access < 0 ? 0 : v.m_access;
    note->m_docNumber = g_config.m_lastDocNum;
    note->m_refClose = chart.GetLastClose();
    note->m_refDate = chart.GetLastDate();
    note->m_linkedSymbols = v.LinkedSymbols(note->m_symbol);

    CKestroServer* server = ServerOf(chart);
    // Any result but 0 is a failure, as is having no server. A new note is then dropped when the
    // function returns.
    if (!server || SaveAnnotation(*server, note.get()) != 0) {
        pv::MessageBox("Unable to add annotation to KESTRO Database", pv::MB_ICONEXCLAMATION);
        if (before) {
            // The index is still right because the list has not changed since the erase.
            chart.m_annotations.insert(chart.m_annotations.begin() + existingIndex, std::move(before));
            view.Invalidate();
        }
        return;
    }
    InsertAnnotationByDate(chart.m_annotations, std::move(note));
    view.Invalidate();
    if (g_chartServices.annotationsChanged) g_chartServices.annotationsChanged(chart.m_symbol);
}
