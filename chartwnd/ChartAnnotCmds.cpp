/*
 * Carries out the chart's annotation, trendline, stop/loss and markup commands on the document's
 * lists and on the server, and works out when they are enabled or checked. A pointer move only
 * marks the pick stale; a command or update handler that needs it calls RefreshPick, which has
 * UpdatePick store list indexes in m_pick. The context menu keeps its own target in the view's
 * RecordState, and DeleteAnnotation prefers that to m_pick. Records stored on the server are
 * deleted there first, and the lists change only once it has agreed. Because indexes shift then,
 * hovers and picks are cleared before the repaint.
 */
#include "chartwnd/ChartAnnotCmds.h"

#include "chartwnd/ChartDoc.h"
#include "chartwnd/ChartServices.h"
#include "chartwnd/ChartToolOps.h"
#include "chartwnd/ChartTools.h"
#include "chartwnd/ChartViewCore.h"
#include "chartwnd/TrendlineDlg.h"

#include "shell/KestroConfig.h"
#include "chart/ChartSettings.h"
#include "data/KestroBlock.h"
#include "platform/base/Prompt.h"
#include "platform/gfx/Canvas.h"
#include "server/CallBuilder.h"
#include "server/KestroServer.h"
#include "store/AnnotationCalls.h"

#include <algorithm>
#include <cstdio>

namespace {

const char* const kShapeNames[8] = {"Markup", "Rounded rectangle", "Ellipse", "Rectangle", "Line", "Arrow",
                                    "Text", "Arc"};

// True for an index inside the list whose entry is not null. The test for negative values comes
// first, so -1, used here for "none", never reaches the cast to size_t.
template <class List>
bool ValidIndex(const List& list, int i) {
    return i >= 0 && i < static_cast<int>(list.size()) && list[static_cast<size_t>(i)];
}

// Runs an update: the result, or -1 when the server refused (the session
// hands the refusal's text back in the call string).
int CheckedUpdate(CKestroServer& server, const std::string& text, std::string* error) {
    // Update may rewrite its argument, so it works on a copy. Text left in the copy counts as a
    // refusal even when the result is 0 or more, and the result is then made -1.
    std::string call = text;
    int result = server.Update(call, kServerData);
    if (!call.empty() && result >= 0) result = -1;
    if (error) *error = result < 0 ? call : std::string();
    return result;
}

// An empty reason adds nothing, so the message does not end in blank lines.
std::string WithReason(std::string text, const std::string& reason) {
    if (!reason.empty()) text += "\n\n" + reason;
    return text;
}

} // namespace

std::string DescribeMarkup(const CTrendline& m) {
    // A style outside 0 to 7 is named by entry 0, "Markup". Style 5 starting on 5 March 2024 with
    // the note low reads: Arrow of 03/05/2024: "low".
    const int shape = m.m_style >= 0 && m.m_style < 8 ? m.m_style : 0;
    std::string text = kShapeNames[shape];
    if (m.m_startDay.m_serial) {
        char day[32];
        std::snprintf(day, sizeof day, " of %02d/%02d/%04d", m.m_startDay.GetMonth(), m.m_startDay.GetDay(),
                      m.m_startDay.GetYear());
        text += day;
    }
    if (!m.m_note.empty()) text += ": \"" + m.m_note + "\"";
    return text;
}

// The default hooks capture `this`, so a copy of this object would still call into the one it was
// copied from. setGannFlag and updateChartWindows stay empty here, which is why their callers test
// them first.
CChartAnnotCmds::CChartAnnotCmds(CChartViewCore& view) : m_view(view) {
    // The view's own parts: the mouse tools, the markup text editor.
    setTool = [this](int mode) { m_view.Tools().SetTool(mode); };
    hideEditor = [this] { CancelMarkupTextEdit(m_view); };
    armOneShotTrendline = [this] { m_view.Tools().SetOneShotTrendline(); };
    mousePoint = [this] { return m_view.m_contextPoint; };
    m_showEarnings = g_config.GetChartOption(16);
    m_showClimax = g_config.GetChartOption(17);
}

CChartDoc& CChartAnnotCmds::Doc() const { return *m_view.GetDocument(); }

CKestroServer* CChartAnnotCmds::Server() const {
    // The chart's own server comes before the shared session. One that is not logged on is
    // reported as null, so callers need only the null test.
    CKestroServer* server = Doc().m_chart.m_server ? Doc().m_chart.m_server : g_pServerSession;
    return server && server->IsLoggedOn() ? server : nullptr;
}

void CChartAnnotCmds::SetTool(int mode) {
    if (setTool) setTool(mode);
    else g_config.SetChartTool(mode);
}

// Only the first route that exists is taken: the hook, then the chart services, then this
// document's own views.
void CChartAnnotCmds::UpdateChartWindows(int code) {
    if (updateChartWindows) updateChartWindows(code);
    else if (g_chartServices.updateChartWindows) g_chartServices.updateChartWindows(code);
    else Doc().UpdateAllViews(nullptr);
}

void CChartAnnotCmds::RepaintView() {
    m_view.Invalidate();
    Doc().UpdateAllViews(&m_view, 1);
}

void CChartAnnotCmds::HideEditor() {
    if (RecordState(m_view).editorOpen && hideEditor) hideEditor();
}

void CChartAnnotCmds::RecordsChanged() {
    // the hovers point at records by their index: their tips go with them
    m_view.Tools().EndHovers();
}

// A markup index is kept in two places, the menu's record state and the pointer's pick, and
// DeleteAnnotation reads both. Both must be dropped when the list changes, or the next delete
// could hit whichever markup has moved into that position.
void CChartAnnotCmds::ClearMarkupPick() {
    HideEditor();
    m_pick.hitCode = -1;
    RecordState(m_view).selectedMarkup = -1;
    m_pick.markup = -1;
    m_pick.markupOver = 0;
}

// `error` must not be null: it is written directly when there is no session.
bool CChartAnnotCmds::ResetOnServer(const char* kind, std::string* error) {
    CKestroServer* server = Server();
    if (!server) {
        *error = "Not logged on to the server.";
        return false;
    }
    const CKestroChart& chart = Doc().m_chart;
    CallBuilder call("annotation_reset");
    call.Int(0);
    // Without a known security id, a nested lookup by symbol takes the id's place in the call, so
    // the server finds it within the same request.
    if (chart.m_securityId > 0)
        call.Int(chart.m_securityId);
    else
        call.Call(CallBuilder("fn_get_security_id").Str(chart.m_symbol));
    call.Str(kind);
    return CheckedUpdate(*server, call.Text(), error) >= 0;
}

// SaveCommentary reports success as 0. With no session each unsaved markup is returned as failed.
// The pointers belong to the chart's list and stay good across ReloadMarkups, which moves the
// owners of unsaved markups but not the markups themselves.
std::vector<const CTrendline*> CChartAnnotCmds::SaveUnsavedMarkups() {
    std::vector<const CTrendline*> failed;
    CKestroServer* server = Server();
    for (auto& m : Doc().m_chart.m_markups) {
        if (!m || m->m_saved) continue;
        if (server && SaveCommentary(*server, m.get()) == 0)
            m->m_saved = 1;
        else
            failed.push_back(m.get());
    }
    return failed;
}

void CChartAnnotCmds::ReloadMarkups() {
    CKestroChart& chart = Doc().m_chart;
    CTrendlineList kept;
    // The unsaved markups are moved out before the clear, which would otherwise destroy them. They
    // come back behind the loaded ones, so indexes can change even when nothing was deleted;
    // callers must end the hovers and clear the markup pick afterwards.
    for (auto& m : chart.m_markups)
        if (m && !m->m_saved) kept.push_back(std::move(m));
    chart.m_markups.clear();
    if (CKestroServer* server = Server())
        LoadTrendlines(*server, chart.m_symbol, &chart.m_markups, chart.m_securityId, true);
    for (auto& m : kept) chart.m_markups.push_back(std::move(m));
}

// ---- commands ----

void CChartAnnotCmds::DeleteAnnotation() {
    RefreshPick();
    CKestroChart& chart = Doc().m_chart;
    CHART_RECORD_STATE& menu = RecordState(m_view);
    // The annotation the menu was opened on wins over the one under the pointer. With neither, ai
    // is -1, ValidIndex fails and the command goes on to the markups.
    const int ai = menu.annotationHit ? menu.annotationIndex : m_pick.annotationOver ? m_pick.annotation : -1;
    if (ValidIndex(chart.m_annotations, ai)) {
        CAnnotation* a = chart.m_annotations[static_cast<size_t>(ai)].get();
        CKestroServer* server = Server();
        // The `::` picks the free function; without it the name would mean this method.
        if (!server || !::DeleteAnnotation(*server, a->m_serverId)) {
            pv::MessageBox("The server did not delete the annotation \"" + a->m_text + "\".", pv::MB_ICONEXCLAMATION);
            return;
        }
        // The rectangle has to be worked out before the erase, which destroys the annotation that
        // `a` points to.
        pv::gfx::Rect r;
        const bool hadRect = GetAnnotationRect(*a, &r);
        chart.m_annotations.erase(chart.m_annotations.begin() + ai);
        RecordsChanged();
        // Both the pick and the menu state held the erased index, which may now belong to the next
        // annotation in the list.
        m_pick.annotationOver = 0;
        m_pick.annotation = -1;
        menu.annotationHit = false;
        menu.annotationIndex = -1;
        if (hadRect) m_view.PaintRect(r);
        else m_view.Invalidate();
        return;
    }
    // Same preference as for annotations. The menu sets selectedMarkup only for text markups, so
    // other shapes are reached through the pointer's pick.
    const int mi = menu.selectedMarkup >= 0 ? menu.selectedMarkup : m_pick.markupOver ? m_pick.markup : -1;
    if (!ValidIndex(chart.m_markups, mi)) return;
    CTrendline* markup = chart.m_markups[static_cast<size_t>(mi)].get();
    // A server id of 0 means the markup exists only on this chart, so it is erased from the list
    // without a server call. The other path ends in ReloadMarkups, which destroys the saved
    // markups and loads new objects; `markup` must not be used after it.
    if (markup->m_serverId != 0) {
        const int serverId = markup->m_serverId;
        const std::string name = DescribeMarkup(*markup);
        SaveUnsavedMarkups();  // what the server refuses stays on the chart, unsaved
        CKestroServer* server = Server();
        if (!server || !::DeleteAnnotation(*server, serverId)) {
            pv::MessageBox("The server did not delete the markup " + name + ".", pv::MB_ICONEXCLAMATION);
            return;
        }
        ReloadMarkups();
    } else {
        chart.m_markups.erase(chart.m_markups.begin() + mi);
    }
    RecordsChanged();
    ClearMarkupPick();
    RepaintView();
}

void CChartAnnotCmds::DeleteTrendline() {
    RefreshPick();
    CKestroChart& chart = Doc().m_chart;
    auto& lines = chart.m_data.m_trendlines;
    // Only the pointer's pick counts here; the menu's record state has no part in choosing a
    // trendline.
    if (!m_pick.trendlineOver || !ValidIndex(lines, m_pick.trendline)) return;
    CTrendline* line = lines[static_cast<size_t>(m_pick.trendline)].get();
    CKestroServer* server = Server();
    if (!server || !::DeleteTrendline(*server, line)) {
        // `line` is still in the list at this point, so its server id can choose the wording: 0
        // means it was never stored.
        pv::MessageBox(line->m_serverId ? "The server did not delete the trendline."
                                        : "This trendline is not stored on the server and cannot be deleted there.",
                       pv::MB_ICONEXCLAMATION);
        return;
    }
    // `line` dangles from here on. The pick is cleared before the windows update, so nothing run
    // by the update finds the old index.
    lines.erase(lines.begin() + m_pick.trendline);
    RecordsChanged();
    HideEditor();
    m_pick.hitCode = -1;
    m_pick.trendlineOver = 0;
    m_pick.trendline = -1;
    UpdateChartWindows(2);
}

void CChartAnnotCmds::DeleteChartTrendlines() {
    CKestroChart& chart = Doc().m_chart;
    // Option 6 turns the question on. Clearing "ask again" stores 0 for it, but only after OK,
    // since any other answer returns first. The choice is stored before the server is asked, so it
    // holds even when the reset is refused.
    if (g_config.GetStartupOption(6)) {
        CMsgBoxPrompt prompt;
        prompt.m_prompt = "Delete all my trendlines for " + chart.m_symbol + "?";
        prompt.m_askAgain = 1;
        if (prompt.DoModal() != pv::IDOK) return;
        if (!prompt.m_askAgain) g_config.SetStartupOption(6, 0, 1);
    }
    std::string error;
    if (!ResetOnServer("TRENDLINE", &error)) {
        pv::MessageBox(WithReason("The server did not delete the trendlines of " + chart.m_symbol +
                                      "; they stay on the chart.", error),
                       pv::MB_ICONEXCLAMATION);
        return;
    }
    // The list is emptied and filled again from the server, so whatever the server still returns
    // for the symbol is shown.
    chart.m_data.m_trendlines.clear();
    if (CKestroServer* server = Server())
        LoadTrendlines(*server, chart.m_symbol, &chart.m_data.m_trendlines, chart.m_securityId, false);
    RecordsChanged();
    m_pick.trendlineOver = 0;
    m_pick.trendline = -1;
    UpdateChartWindows(2);
}

void CChartAnnotCmds::DeleteChartStopLoss() {
    CKestroChart& chart = Doc().m_chart;
    std::string error;
    if (!ResetOnServer("STOPLOSS", &error)) {
        pv::MessageBox(WithReason("The server did not delete the stop/loss lines of " + chart.m_symbol +
                                      "; they stay on the chart.", error),
                       pv::MB_ICONEXCLAMATION);
        return;
    }
    // Nothing in m_pick points into the stop/loss list, so there is no pick to clear.
    chart.m_stopLosses.clear();
    UpdateChartWindows(2);
}

void CChartAnnotCmds::EraseMarkups() {
    CKestroChart& chart = Doc().m_chart;
    std::string error;
    if (!ResetOnServer("Commentary", &error)) {
        pv::MessageBox(WithReason("The server did not erase the markups of " + chart.m_symbol +
                                      "; they stay on the chart.", error),
                       pv::MB_ICONEXCLAMATION);
        return;
    }
    // Clearing first also drops the unsaved markups, which ReloadMarkups would otherwise carry
    // over; erasing is meant for both kinds.
    chart.m_markups.clear();
    ReloadMarkups();
    RecordsChanged();
    ClearMarkupPick();
    RepaintView();
    SetTool(0);
}

void CChartAnnotCmds::SaveMarkups() {
    // The names are collected first and the message comes last, so lists, hovers and picks are
    // already settled when the modal box opens.
    const std::vector<const CTrendline*> failed = SaveUnsavedMarkups();
    std::string names;
    for (const CTrendline* m : failed) names += "\n" + DescribeMarkup(*m);
    ReloadMarkups();
    RecordsChanged();
    ClearMarkupPick();
    RepaintView();
    if (!failed.empty())
        pv::MessageBox("These markups were not saved on the server and stay on the chart unsaved:" + names,
                       pv::MB_ICONEXCLAMATION);
}

void CChartAnnotCmds::ToggleShowMarkups() {
    // The setting lives in three places: the config member, the stored profile and
    // g_chartSettings. The new value is worked out from the config member, because PlaceCharMarkup
    // can set the g_chartSettings copy to 1 on its own.
    const int on = g_config.m_showMarkup ? 0 : 1;
    g_config.m_showMarkup = on;
    g_config.WriteProfileInt("Settings", "Show Markup", on);
    g_chartSettings.showMarkup = on;
    UpdateChartWindows(2);
}

// 34653 gives '0' + 1 = '1' and 34661 gives '9'; there is no id for '0'. 34662 lies between the
// ranges as a tool toggle and gives 0. 34663 to 34668 are A to F, 34670 to 34675 are a to f, with
// X and x following each run.
char CChartAnnotCmds::MarkupChar(int id) {
    if (id >= annotcmd::kFirstNumber && id <= annotcmd::kLastNumber) return static_cast<char>('0' + id - 34652);
    if (id >= 34663 && id <= 34668) return static_cast<char>('A' + id - 34663);
    if (id == 34669) return 'X';
    if (id >= 34670 && id <= 34675) return static_cast<char>('a' + id - 34670);
    if (id == 34676) return 'x';
    return 0;
}

bool CChartAnnotCmds::PlaceCharMarkup(int id) {
    const char ch = MarkupChar(id);
    const int tool = g_config.GetChartTool();
    // Numbers need tool 21 and letters tool 20; under any other tool the command is ignored.
    const bool number = id <= annotcmd::kLastNumber;
    if (!ch || tool != (number ? 21 : 20)) return false;
    CKestroChart& chart = Doc().m_chart;
    const CChartLayout& lay = m_view.m_layout;
    const pv::gfx::Point p = mousePoint ? mousePoint() : pv::gfx::Point{};
    auto m = std::make_unique<CTrendline>();
    m->m_intervalKind = 2;
    m->m_symbol = chart.m_symbol;
    // Style 6 is the text shape, which PickForMenu tests for to offer the comment for editing.
    m->m_style = 6;
    m->m_category = 9;
    m->m_timeFrame = lay.m_timeFrame;
    m->m_note = std::string(1, ch);
    if (CKestroServer* server = Server()) m->m_owner = server->m_logonId;
    // Nothing is sent to the server here. The 0 makes SaveUnsavedMarkups pick the markup up later
    // and ReloadMarkups keep it until then.
    m->m_saved = 0;
    // On a point and figure chart the date comes straight from the x position, with no bar index
    // or bar time. A position without a date returns before the push, so the chart is left
    // unchanged.
    if (lay.m_pointFigure) {
        const int ymd = lay.PnFXToDate(p.x);
        if (ymd <= 0) return false;
        m->m_scale = 2;
        m->m_startDay.SetYmd(ymd);
        m->m_startPrice = static_cast<float>(lay.PnFYToPrice(p.y));
    } else {
        const int tf = lay.m_timeFrame;
        const int bar = lay.XToBar(p.x);
        // A point to either side of the data has no bar to hang the character on.
        if (bar < 0 || bar >= chart.GetBarCount(tf)) return false;
        chart.GetBarDate(m->m_startDay, tf, bar);
        if (tf >= 3) m->m_startTime = m->m_endTime = static_cast<int16_t>(chart.GetBarTime(tf, bar));
        double value = 0;
        // A point for which the price pane gives no value falls back to the layout's general
        // conversion.
        if (!lay.YToValueInPane(p.y, lay.m_pricePane, &value)) value = lay.YToValue(p.y);
        m->m_scale = lay.IsPaneLogScale() ? 1 : 0;
        m->m_startPrice = static_cast<float>(value);
    }
    // A character has a single anchor, so its end repeats its start. This has to follow both
    // branches, which fill in the start.
    m->m_endDay = m->m_startDay;
    m->m_endPrice = m->m_startPrice;
    m->m_endTime = m->m_startTime;
    // Appending leaves the indexes of the other markups as they were, so hovers and picks need no
    // reset.
    chart.m_markups.push_back(std::move(m));
    // With markups already shown, only a square around the point is repainted: a font height of 10
    // gives 2 * 12 = 24 pixels each way, a height of 20 gives 40. If they were hidden, the others
    // appear as well, so the whole view is redrawn.
    if (g_chartSettings.showMarkup) {
        const int extent = 2 * std::max(12, lay.m_fontHeight);
        m_view.PaintRect({p.x - extent, p.y - extent, p.x + extent, p.y + extent});
    } else {
        g_chartSettings.showMarkup = 1;  // shown for this run; the setting stays as written
        m_view.Invalidate();
    }
    return true;
}

void CChartAnnotCmds::ToggleEpsOverlay() {
    const int on = g_config.GetChartOption(14) ? 0 : 1;
    g_config.SetChartOption(14, on, 1);
    g_chartSettings.chartOptions[14] = on;
    UpdateChartWindows(7);
}

// The switch is kept in the stored option, the chart settings, the document's chart and this
// view's layout, and all must agree. UpdatePick reads the layout's entry, so leaving that one out
// would keep hidden annotations selectable.
void CChartAnnotCmds::ToggleEarningsAnnotations() {
    m_showEarnings = m_showEarnings ? 0 : 1;
    g_config.SetChartOption(16, m_showEarnings, 1);
    g_chartSettings.chartOptions[16] = m_showEarnings;
    Doc().m_chart.m_showAnnotations[1] = m_showEarnings;
    m_view.m_layout.m_annotations[1] = m_showEarnings;
    m_view.Invalidate();
}

// Works as the earnings switch does, with option 17 and annotation category 2.
void CChartAnnotCmds::ToggleClimaxAnnotations() {
    m_showClimax = m_showClimax ? 0 : 1;
    g_config.SetChartOption(17, m_showClimax, 1);
    g_chartSettings.chartOptions[17] = m_showClimax;
    Doc().m_chart.m_showAnnotations[2] = m_showClimax;
    m_view.m_layout.m_annotations[2] = m_showClimax;
    m_view.Invalidate();
}

void CChartAnnotCmds::ToolCommand(int id) {
    // This command does not toggle: choosing it again arms the one-shot line once more instead of
    // returning to tool 0.
    if (id == annotcmd::kAddTrendline) {
        g_config.SetChartTool(1);
        if (armOneShotTrendline) armOneShotTrendline();
        return;
    }
    if (id == annotcmd::kGannDays) {
        // Leaving the tool also clears the days already marked, while entering it turns the
        // layout's display on.
        if (g_config.GetChartTool() == 10) {
            SetTool(0);
            if (setGannFlag) setGannFlag(false);
            ClearGannDays(m_view);
        } else {
            SetTool(10);
            if (setGannFlag) setGannFlag(true);
            m_view.m_layout.m_gannDays = 1;
        }
        return;
    }
    // The enabled test is repeated here, so a command that arrives while its tool is disabled
    // changes nothing.
    if (!IsToolEnabled(id)) return;
    // Picking the active tool returns to tool 0: 36904 sets mode 23, and a second time sets 0. The
    // loop does not stop at a match, so ids in the table must stay unique or one command would
    // toggle twice.
    for (const auto& t : annotcmd::kToolCommands)
        if (t.id == id) SetTool(g_config.GetChartTool() == t.mode ? 0 : t.mode);
}

// Only notes the position. The hit tests wait for RefreshPick, so a run of moves costs one pick at
// most.
void CChartAnnotCmds::SetPointer(pv::gfx::Point p) {
    m_pointer = p;
    m_pickStale = true;
}

CHART_MENU_INPUT::Under CChartAnnotCmds::PickForMenu(pv::gfx::Point p) {
    using Under = CHART_MENU_INPUT::Under;
    // The pick below is made from `p`. Were the flag left set, CanAddAnnotation further down would
    // call RefreshPick and replace it with a pick from the older m_pointer.
    m_pickStale = false;
    UpdatePick(p);
    m_view.m_contextPoint = p;
    CHART_RECORD_STATE& st = RecordState(m_view);
    const CKestroChart& chart = Doc().m_chart;
    st.annotationHit = m_pick.annotationOver && ValidIndex(chart.m_annotations, m_pick.annotation);
    st.annotationIndex = st.annotationHit ? m_pick.annotation : -1;
    st.selectedMarkup = -1;
    // An annotation hides any markup beneath it. One the user may not edit is reported as None,
    // though the record state still names it.
    if (st.annotationHit) return CanAddAnnotation() ? Under::EditableAnnotation : Under::None;
    if (!m_pick.markupOver || !ValidIndex(chart.m_markups, m_pick.markup)) return Under::None;
    // Other shapes leave selectedMarkup at -1, so comment editing has no target for them.
    if (chart.m_markups[static_cast<size_t>(m_pick.markup)]->m_style != 6) return Under::Markup;
    st.selectedMarkup = m_pick.markup;  // a text markup: its comment is edited
    return Under::TextMarkup;
}

// The update handlers are const but need a current pick, so m_pick serves as a cache that is
// refreshed through the const_cast. Further calls cost nothing until the pointer moves again.
void CChartAnnotCmds::RefreshPick() const {
    if (!m_pickStale) return;
    auto* self = const_cast<CChartAnnotCmds*>(this);
    self->m_pickStale = false;
    self->UpdatePick(m_pointer);
}

void CChartAnnotCmds::UpdatePick(pv::gfx::Point p) {
    const CKestroChart& chart = Doc().m_chart;
    m_pick.annotationOver = 0;
    m_pick.annotation = -1;
    // The first match in list order wins where annotations overlap.
    for (int i = 0; i < static_cast<int>(chart.m_annotations.size()); ++i) {
        const CAnnotation* a = chart.m_annotations[static_cast<size_t>(i)].get();
        pv::gfx::Rect r;
        // The category must be checked before it indexes the layout's switches. Annotations that
        // are not displayed, or whose category is switched off, cannot be picked.
        if (!a || !a->m_display || a->m_category < 0 || a->m_category > 4 ||
            !m_view.m_layout.m_annotations[a->m_category] || !GetAnnotationRect(*a, &r))
            continue;
        // Right and bottom edges are outside: with left 10 and right 30, x = 10 hits and x = 30
        // does not.
        if (p.x >= r.left && p.x < r.right && p.y >= r.top && p.y < r.bottom) {
            m_pick.annotationOver = 1;
            m_pick.annotation = i;
            break;
        }
    }
    pv::gfx::Canvas* dc = m_view.BufferCanvas();
    // The markup test needs a canvas; while the view has none, no markup is under the pointer.
    m_pick.markup = dc ? HitTestMarkup(chart, m_view.m_layout, *dc, p) : -1;
    m_pick.markupOver = m_pick.markup >= 0 ? 1 : 0;
    m_pick.trendline = HitTestTrendline(chart, m_view.m_layout, p);
    m_pick.trendlineOver = m_pick.trendline >= 0 ? 1 : 0;
}

// ---- update handlers ----

bool CChartAnnotCmds::CanDeleteAnnotation() const {
    RefreshPick();
    const CKestroChart& chart = Doc().m_chart;
    CKestroServer* server = Server();
    // An annotation under the pointer settles the answer alone, as it is also what
    // DeleteAnnotation tries first; a markup below it is not considered.
    if (m_pick.annotationOver) {
        if (!ValidIndex(chart.m_annotations, m_pick.annotation) || !server) return false;
        return CanEditAnnotation(*server, chart.m_annotations[static_cast<size_t>(m_pick.annotation)].get());
    }
    if (!m_pick.markupOver || !ValidIndex(chart.m_markups, m_pick.markup)) return false;
    // For example, a logon id of 70000 has the low 16 bits 4464, so an owner stored as 4464 and
    // one stored as 70000 both match it.
    const CTrendline& m = *chart.m_markups[static_cast<size_t>(m_pick.markup)];
    // The user's id is 16 bits wide: a markup drawn here keeps the low 16
    // bits of the logon id as its owner (a markup read back from the server
    // may carry the whole id), so both are compared in that width.
    return m.m_access == 1 || (server && (m.m_owner & 0xFFFF) == (server->m_logonId & 0xFFFF));
}

bool CChartAnnotCmds::CanDeleteTrendline() const {
    RefreshPick();
    return m_pick.trendlineOver && ValidIndex(Doc().m_chart.m_data.m_trendlines, m_pick.trendline);
}

bool CChartAnnotCmds::CanDeleteChartTrendlines() const { return !Doc().m_chart.m_data.m_trendlines.empty(); }

bool CChartAnnotCmds::CanDeleteChartStopLoss() const { return !Doc().m_chart.m_stopLosses.empty(); }

bool CChartAnnotCmds::CanAddAnnotation() const {
    RefreshPick();
    const CKestroChart& chart = Doc().m_chart;
    // Away from annotations the answer is true even without a session; over one, a session and the
    // right to edit it are required.
    if (!m_pick.annotationOver || !ValidIndex(chart.m_annotations, m_pick.annotation)) return true;
    CKestroServer* server = Server();
    return server && CanEditAnnotation(*server, chart.m_annotations[static_cast<size_t>(m_pick.annotation)].get());
}

bool CChartAnnotCmds::IsShowMarkups() const { return g_config.m_showMarkup != 0; }

bool CChartAnnotCmds::IsEpsOverlay() const { return g_config.GetChartOption(14) != 0; }

bool CChartAnnotCmds::IsToolEnabled(int id) const {
    // The stop/loss tool works in time frames up to 2 only.
    if (id == annotcmd::kStopLossTool) return m_view.m_layout.m_timeFrame <= 2;
    return true;
}

bool CChartAnnotCmds::IsToolChecked(int id) const {
    // Mode 10 is not in kToolCommands, so it is tested apart. The one-shot trendline is not there
    // either and is never shown as checked.
    if (id == annotcmd::kGannDays) return g_config.GetChartTool() == 10;
    for (const auto& t : annotcmd::kToolCommands)
        if (t.id == id) return g_config.GetChartTool() == t.mode;
    return false;
}

bool CChartAnnotCmds::GetAnnotationRect(const CAnnotation& a, pv::gfx::Rect* out) const {
    const CKestroChart& chart = Doc().m_chart;
    const CChartLayout& lay = m_view.m_layout;
    const int bar = chart.GetBarIndex(lay.m_timeFrame, CKestroDay(a.m_date));
    // UpdatePick relies on this: an annotation whose bar is scrolled out of view has no rectangle
    // and cannot be picked.
    if (bar < lay.m_firstBar || bar > lay.m_lastBar) return false;
    const int x = lay.BarToX(bar);
    if (a.m_textOnChart) {
        pv::gfx::Canvas* dc = const_cast<CChartViewCore&>(m_view).BufferCanvas();
        if (!dc) return false;
        // The canvas is the view's own buffer, borrowed for measuring. Saving and restoring its
        // state keeps the markup font from staying selected, and DT_CALCRECT draws nothing.
        const int saved = dc->SaveDC();
        dc->SelectFont(lay.m_markupFont);
        pv::gfx::TextMetrics tm;
        dc->GetTextMetrics(tm);
        // Text wraps at 40 average characters, so an average width of 6 gives lines of up to 240
        // pixels.
        pv::gfx::Rect measure{0, 0, 40 * tm.tmAveCharWidth, 0};
        dc->DrawText(a.m_text, measure, pv::gfx::DT_CALCRECT | pv::gfx::DT_WORDBREAK | pv::gfx::DT_NOPREFIX);
        dc->RestoreDC(saved);
        // The text is centred on its bar and pushed left at the plot's right edge. A measured
        // width of 55 gives w = 60; with x = 100, left is 70 and the rectangle runs from 72 to
        // 130. If the plot ends at 120, it runs from 62 to 120.
        const int w = measure.Width() + 5, h = measure.Height();
        int left = x - w / 2;
        if (left + w > lay.m_plotRight) left = lay.m_plotRight - w;
        // An annotation tied to a price is centred on it; any other takes the offset the chart
        // works out for its bar and height.
        int top = a.m_atPrice ? lay.ValueToY(a.m_price) - h / 2 : chart.GetNoteOffset(bar, h, lay);
        // The bottom limit is applied before the top one, so a note taller than the area keeps its
        // first lines in view.
        if (top + h > lay.m_snapBottom) top = lay.m_snapBottom - h;
        if (top < lay.m_snapTop) top = lay.m_snapTop;
        *out = {left + 2, top, left + w, top + h};
        return true;
    }
    const pv::gfx::Bitmap* picture = CAnnotationPictures::Instance().Get(chart.m_glyphs, a.m_bitmap);
    if (!picture) return false;
    const int w = picture->Width(), h = picture->Height();
    int top = a.m_atPrice ? lay.ValueToY(a.m_price) - h / 2 : chart.GetNoteOffset(bar, h, lay);
    // As with text, the upper limit wins when the picture does not fit.
    top = std::max(lay.m_snapTop, std::min(top, lay.m_snapBottom - h));
    // Kept inside the plot on both sides: a picture 16 wide at x = 5 would start at -3 and is
    // moved to the plot's left edge at 0.
    const int px = std::max(lay.m_plotLeft, std::min(x - w / 2, lay.m_plotRight - w));
    *out = {px, top, px + w, top + h};
    return true;
}

// Made on first use and kept, so later calls find the same pick and hooks. The object refers back
// to this view and must not be used once the view is gone.
CChartAnnotCmds& CChartViewCore::AnnotCmds() {
    if (!m_annotCmds) m_annotCmds = std::make_shared<CChartAnnotCmds>(*this);
    return *m_annotCmds;
}
