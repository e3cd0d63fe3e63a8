// The chart view's scaling bar, context menu, keys and the view commands:
// time frames, chart-macro views and ranges, the display switches, browsing,
// Send Symbol To, reload and the scaling bar's menu item. What each does and
// when it is checked is ChartViewCommands'; this only wires the table.
#include "chartwnd/ChartViewWnd.h"

#include "chartwnd/ChartContextMenu.h"
#include "chartwnd/ChartFrameWnd.h"
#include "chartwnd/ChartScaleBarWnd.h"
#include "chartwnd/ChartServices.h"
#include "chartwnd/ChartViewCommands.h"

#include "platform/base/Messages.h"

void InstallViewCommands(CChartView& view, pv::ui::CommandTable& table) {
    using namespace chartcmd;
    CChartView* v = &view;
    CChartViewCore* core = &view.Core();

    for (int id : {kSemiLog, kCandleStick, kToggleAnnotations, kInvertPrice, kAllPFLines})
        table.On(id, [core](int cmd) { RunChartSwitch(*core, cmd); }, [core](pv::ui::CommandState& st) {
            const CHART_COMMAND_STATE s = ChartSwitchState(*core, st.id);
            st.Enable(s.enabled);
            st.SetCheck(s.checked);
        });

    table.OnRange(kFirstMacroView, kLastMacroView, [core](int id) { RunMacroViewCommand(*core, id); });
    table.OnRange(kFirstRange, kLastRange, [core](int id) { RunTimeRangeCommand(*core, id); });
    table.OnRange(kFirstTimeFrameCmd, kLastTimeFrameCmd, [core](int id) { SelectTimeFrameCommand(*core, id); });
    table.On(kBrowseNext, [core](int) { core->Browse(true); });
    table.On(kBrowsePrev, [core](int) { core->Browse(false); });
    table.On(kRefreshChart, [core](int) { ReloadChart(*core); });

    table.On(kProperties, [](int) {
        if (g_chartServices.runOptions) g_chartServices.runOptions(1);
    }, [](pv::ui::CommandState& st) { st.Enable(static_cast<bool>(g_chartServices.runOptions)); });

    table.OnRange(chartmenu::kFirstSendTo, chartmenu::kFirstSendTo + chartmenu::kMaxSendTo - 1,
                  [core](int id) { SendSymbolToList(*core, id - chartmenu::kFirstSendTo); });
    table.OnRange(chartmenu::kFirstMonitor, chartmenu::kFirstMonitor + chartmenu::kMaxMonitors - 1,
                  [core](int id) { SendSymbolToMonitor(*core, id - chartmenu::kFirstMonitor); });

    // "Scaling Bar": the frame's bar shown or hidden; checked while shown.
    table.On(kScalingBar, [v](int) {
        if (CChartFrame* f = v->GetParentFrame(); f && f->ScaleBar()) f->ScaleBar()->ToggleShown();
    }, [v](pv::ui::CommandState& st) {
        CChartFrame* f = v->GetParentFrame();
        st.Enable(f && f->ScaleBar());
        st.SetCheck(f && f->ScaleBar() && f->ScaleBar()->IsShownBar());
    });
}
