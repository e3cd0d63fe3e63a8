/*
 * Carries out the chart view's menu and key commands: display switches, sending the symbol to a
 * list or monitor, loading and reloading, time frames, macro views and time ranges. A command
 * takes the view, changes its layout or its document's chart, and then paints or has the views
 * updated. Work beyond one view goes through the optional callbacks in g_chartServices, which are
 * tested before use, so a missing one means a fallback or no action. Display switches also write
 * g_chartSettings, and apart from price inversion they store their value in g_config.
 */
#include "chartwnd/ChartViewCommands.h"

#include "chartwnd/ChartDoc.h"
#include "chartwnd/ChartFrameCore.h"
#include "chartwnd/ChartServices.h"
#include "chartwnd/ChartViewCore.h"

#include "shell/KestroApp.h"
#include "shell/KestroConfig.h"
#include "chart/ChartSettings.h"
#include "platform/base/Prompt.h"
#include "server/CallBuilder.h"

#include <algorithm>
#include <memory>

using namespace chartcmd;

namespace {

// Paints first so that the snapshot is taken after the switch shows on the view.
void SnapshotIfRecording(CChartViewCore& view) {
    if (g_chartServices.snapshotRecording && g_chartServices.snapshotRecording() && g_chartServices.takeSnapshot) {
        view.Paint();
        g_chartServices.takeSnapshot();
    }
}

// The symbol as the chart now holds it becomes the current one when the
// view's frame is the active chart window; the other views repaint.
void AfterSymbolLoaded(CChartViewCore& view) {
    CChartDoc* doc = view.GetDocument();
    view.CloseMiniTables();
    view.Paint();
    doc->UpdateAllViews(&view, 1);
    if (view.m_isActiveFrame && view.m_isActiveFrame() && g_chartServices.setCurrentSymbol)
        g_chartServices.setCurrentSymbol(doc->m_chart.m_symbol, doc->m_chart.m_securityId, &doc->m_chart.m_data);
}

} // namespace

// Must name the same ids as the cases of RunChartSwitch; ChartSwitchState takes its checkable flag
// from here.
bool IsChartSwitch(int id) {
    return id == kSemiLog || id == kCandleStick || id == kToggleAnnotations || id == kInvertPrice || id == kAllPFLines;
}

bool RunChartSwitch(CChartViewCore& view, int id) {
    CKestroChart& chart = view.GetDocument()->m_chart;
    CChartLayout& layout = view.m_layout;
    switch (id) {
    case kSemiLog: {
        // The new value is the opposite of what this view shows, not of the stored setting, so an
        // unlinked view that differs from the configuration still flips on the first command.
        const int s = !layout.m_semiLog;
        g_config.SetSemiLog(s, 1);
        g_chartSettings.semiLog = s;
        // With linked charts the layout and chart members are left to the callback; without
        // linking, or without a callback, only this view and its chart are set.
        if (g_config.GetChartsLinked() && g_chartServices.updateChartWindows) {
            g_chartServices.updateChartWindows(1);
        } else {
            layout.m_semiLog = s;
            chart.m_semiLog = s;
            view.Paint();
        }
        SnapshotIfRecording(view);
        return true;
    }
    case kCandleStick: {
        const int s = !layout.m_candlesticks;
        g_config.SetCandleStick(s, 1);
        g_chartSettings.candleStick = s;
        if (g_config.GetChartsLinked() && g_chartServices.updateChartWindows) {
            g_chartServices.updateChartWindows(3);
        } else {
            layout.m_candlesticks = s;
            chart.m_candlestick = s;
            view.Paint();
        }
        return true;
    }
    case kToggleAnnotations: {
        // this view and the chart's default only, linked or not
        const int s = !layout.m_annotations[0];
        g_config.SetShowAnnotations(s, 1);
        g_chartSettings.showAnnotations = s;
        layout.m_annotations[0] = s;
        chart.m_showAnnotations[0] = s;
        view.Paint();
        SnapshotIfRecording(view);
        return true;
    }
    case kInvertPrice:
        // program-wide for this run, never stored
        g_chartSettings.inverted = !g_chartSettings.inverted;
        view.Paint();
        return true;
    case kAllPFLines: {
        // This switch has no copy in the layout, so the configuration is both its source and what
        // ChartSwitchState reads.
        const int s = !g_config.GetPFTrendLines();
        g_config.SetPFTrendLines(s, 1);
        g_chartSettings.pfTrendLines = s;
        if (g_chartServices.updateChartWindows) g_chartServices.updateChartWindows(2);
        else view.Paint();
        return true;
    }
    default: return false;
    }
}

// Reads each state from the place RunChartSwitch negates, so a check mark means the next run turns
// the switch off. An unknown id comes back disabled and not checkable.
CHART_COMMAND_STATE ChartSwitchState(const CChartViewCore& view, int id) {
    CHART_COMMAND_STATE st;
    st.checkable = IsChartSwitch(id);
    const CChartLayout& layout = view.m_layout;
    switch (id) {
    case kSemiLog: st.checked = layout.m_semiLog != 0; break;
    case kCandleStick: st.checked = layout.m_candlesticks != 0; break;
    case kToggleAnnotations: st.checked = layout.m_annotations[0] != 0; break;
    case kInvertPrice: st.checked = g_chartSettings.inverted != 0; break;
    case kAllPFLines: st.checked = g_config.GetPFTrendLines() != 0; break;
    default: st.enabled = false; break;
    }
    return st;
}

// A positive security id goes in directly: list 7 and id 42 give the arguments 7, 42, "ADD", 1,
// null. With id 0, symbol ABC and exchange 0, the second argument is instead a nested
// fn_security_id call on ABC and null, so the server looks the id up.
std::string SendToListCall(int listId, int securityId, int exchangeId, const std::string& symbol) {
    CallBuilder call("list_send_to");
    call.Spaced().Int(listId);
    if (securityId > 0) {
        call.Int(securityId);
    } else {
        CallBuilder id("fn_security_id");
        id.Str(symbol);
        if (exchangeId < 1) id.Null();
        else id.Int(exchangeId);
        call.Call(id);
    }
    return call.Str("ADD").Int(1).Null().Text();
}

// False means only that the index has no list. A failed send still returns true, because the
// command was handled and the user told.
bool SendSymbolToList(CChartViewCore& view, int index) {
    CKestroServer& server = theApp.m_server;
    if (index < 0 || index >= static_cast<int>(server.m_sendToIds.size())) return false;
    const int listId = server.m_sendToIds[static_cast<size_t>(index)];
    const CKestroChart& chart = view.GetDocument()->m_chart;
    std::string call = SendToListCall(listId, chart.m_securityId, chart.m_data.m_exchangeId, chart.m_symbol);
    // The reply is looked at: a refusal is told, not dropped.
    std::unique_ptr<CResultSet> reply;
    // With no connection the reply stays null, so that case and a query without a result share the
    // message below.
    if (server.IsConnected()) reply.reset(server.RunQuery(call, kServerData, nullptr));
    if (!reply) {
        // The name table may be shorter than the id table; the list number then stands in for the
        // name.
        const std::string name = index < static_cast<int>(server.m_sendToNames.size())
                                     ? server.m_sendToNames[static_cast<size_t>(index)]
                                     : std::to_string(listId);
        ReportChartStatus("Unable to send " + chart.m_symbol + " to " + name);
        return true;
    }
    // Only when the target is the list now loaded does the work list need reading again.
    if (theApp.m_workList.m_listId == listId) {
        theApp.m_workList.Reload();
        if (g_chartServices.updateListCaptions) g_chartServices.updateListCaptions();
    }
    return true;
}

bool SendSymbolToMonitor(CChartViewCore& view, int index) {
    if (index < 0 || !g_chartServices.addSymbolToMonitor) return false;
    g_chartServices.addSymbolToMonitor(index, view.GetDocument()->m_chart.m_symbol);
    return true;
}

bool LoadSymbolIntoView(CChartViewCore& view, const std::string& symbol) {
    CChartDoc* doc = view.GetDocument();
    // Only the symbol text is known here, so -1 goes where ReloadChart passes the chart's security
    // id. On failure the current symbol is left as it was.
    if (!doc->LoadSymbol(symbol, -1)) {
        pv::MessageBox("Unable to load data for symbol " + symbol, pv::MB_ICONEXCLAMATION);
        return false;
    }
    AfterSymbolLoaded(view);
    return true;
}

bool ReloadChart(CChartViewCore& view) {
    CChartDoc* doc = view.GetDocument();
    if (!doc->LoadSymbol(doc->m_chart.m_symbol, doc->m_chart.m_securityId)) return false;
    // No view is excluded, so the calling view is updated with the others.
    doc->UpdateAllViews(nullptr, 1);
    return true;
}

void SelectTimeFrameCommand(CChartViewCore& view, int id) {
    const int tf = id - kFirstTimeFrameCmd;
    if (tf < 0 || tf > 5) return;
    // no data is loaded for it: a time frame not loaded yet shows empty
    CChartLayout& layout = view.m_layout;
    const CKestroChart& chart = view.GetDocument()->m_chart;
    layout.m_timeFrame = tf;
    layout.m_viewIndex = 0;
    layout.m_firstBar = chart.GetRangeStart(layout.m_timeRange, tf);
    // Bars count from 0: 250 bars give 249, and an empty time frame gives 0 rather than -1.
    layout.m_lastBar = std::max(0, chart.GetBarCount(tf) - 1);
    view.m_recalcRange = 1;
    view.RecalcLayout();
    view.Paint();
}

// The first handler present takes the command: the callback, then the frame, then this view alone.
void RunMacroViewCommand(CChartViewCore& view, int id) {
    if (id < kFirstMacroView || id > kLastMacroView) return;
    if (g_chartServices.functionKey) {
        g_chartServices.functionKey(id);
        return;
    }
    if (CChartFrameCore* frame = view.GetDocument()->m_frame) {
        frame->SelectMacroView(id, &view, -1);
        return;
    }
    int tf = 0, index = 0;
    if (MacroViewOfCommand(id, &tf, &index)) view.SelectView(tf, index);
}

void RunTimeRangeCommand(CChartViewCore& view, int id) {
    if (id < kFirstRange || id > kLastRange) return;
    // a trendline being drawn is released before any chart moves
    view.Tools().CancelTrendlineDraw();
    if (g_chartServices.timeFrameKey) {
        g_chartServices.timeFrameKey(id);
        return;
    }
    if (CChartFrameCore* frame = view.GetDocument()->m_frame) {
        frame->SelectTimeRange(id, &view, -1);
        return;
    }
    // The ids run opposite to the range numbers: kLastRange gives 0, the id before it 1. The
    // callback and the frame get the raw id instead.
    view.SetTimeRange(kLastRange - id);
}

ChartKey ClassifyChartKey(int ch, bool shift) {
    // Printable characters except the blank, plus Enter (13) and Escape (27). Shift matters only
    // for the blank.
    if ((ch >= 33 && ch <= 126) || ch == 13 || ch == 27) return ChartKey::SymbolEntry;
    if (ch == ' ') return shift ? ChartKey::BrowseWorkList : ChartKey::BrowseNext;
    return ChartKey::None;
}

bool RunChartKey(CChartViewCore& view, int ch, bool shift) {
    const ChartKey key = ClassifyChartKey(ch, shift);
    // Leaving before stopAutoBrowse lets automatic browsing run on when an unrelated key is
    // pressed.
    if (key == ChartKey::None) return false;
    if (g_chartServices.stopAutoBrowse) g_chartServices.stopAutoBrowse();
    switch (key) {
    case ChartKey::SymbolEntry:
        if (g_chartServices.enterSymbol) g_chartServices.enterSymbol(ch);
        break;
    case ChartKey::BrowseNext: view.Browse(true); break;
    case ChartKey::BrowseWorkList: view.BrowseWorkList(); break;
    case ChartKey::None: break;
    }
    return true;
}
