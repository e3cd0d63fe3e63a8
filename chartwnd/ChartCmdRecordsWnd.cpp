// The chart view's zoom and the tools' records, markup text and Add Annotation.
#include "chartwnd/ChartToolOps.h"
#include "chartwnd/ChartViewWnd.h"

#include "res/CommandIds.h"

void InstallRecordCommands(CChartView& view, pv::ui::CommandTable& table) {
    table.On(ids::kCmdChartZoomIn, [&view](int) { OnZoomIn(view.Core()); });
    table.On(ids::kCmdAddAnnotation, [&view](int) {
        OnAddAnnotation(view.Core());
        view.SyncMarkupEditor();
    });
}
