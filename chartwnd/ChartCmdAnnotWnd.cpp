// The chart view's annotation, trendline and markup commands: the view's
// command table runs the commands of its core (ChartAnnotCmds.h).
#include "chartwnd/AnnotationDlgWnd.h"
#include "chartwnd/ChartAnnotCmds.h"
#include "chartwnd/ChartViewWnd.h"

#include <memory>

// The handlers keep references to the view and to its core's command object, so both must outlive
// the table's use of them. Tool toggles that should win have to be in the table before this runs.
void InstallAnnotationCommands(CChartView& view, pv::ui::CommandTable& table) {
    using namespace annotcmd;
    InstallAnnotationDialogs();
    CChartAnnotCmds& cmds = view.Core().AnnotCmds();
    // the last mouse position (number and letter markups) and what is under it
    auto point = std::make_shared<pv::gfx::Point>();
    // Hook and mouse handlers share ownership of the point, which therefore survives the end of
    // this function.
    cmds.mousePoint = [point] { return *point; };
    auto track = [&view, point](wxMouseEvent& e) {
        // Skipping lets other handlers of the same mouse event run; tracking only listens.
        e.Skip();
        *point = pv::gfx::Point{e.GetX(), e.GetY()};
        view.Core().AnnotCmds().SetPointer(*point);
    };
    view.Bind(wxEVT_MOTION, track);
    view.Bind(wxEVT_LEFT_DOWN, track);
    view.Bind(wxEVT_RIGHT_DOWN, track);
    view.Bind(wxEVT_LEAVE_WINDOW, [&view](wxMouseEvent& e) {
        e.Skip();
        CHART_PICK& pick = view.Core().AnnotCmds().m_pick;
        // Only the three "over" values are cleared. The stored point stays, so mousePoint goes on
        // returning the last recorded position.
        pick.annotationOver = pick.markupOver = pick.trendlineOver = 0;
    });

    // Builds a state handler from a test method. The test runs at each state update, not at
    // installation, and its pointer is captured by value because the parameter is gone by then.
    auto enabledIf = [&cmds](bool (CChartAnnotCmds::*test)() const) {
        return [&cmds, test](pv::ui::CommandState& st) { st.Enable((cmds.*test)()); };
    };
    auto checkedIf = [&cmds](bool (CChartAnnotCmds::*test)() const) {
        return [&cmds, test](pv::ui::CommandState& st) { st.SetCheck((cmds.*test)()); };
    };
    table.On(kDeleteAnnotation, [&cmds](int) { cmds.DeleteAnnotation(); },
             enabledIf(&CChartAnnotCmds::CanDeleteAnnotation));
    table.On(kDeleteTrendline, [&cmds](int) { cmds.DeleteTrendline(); },
             enabledIf(&CChartAnnotCmds::CanDeleteTrendline));
    table.On(kDelChartTrendlines, [&cmds](int) { cmds.DeleteChartTrendlines(); },
             enabledIf(&CChartAnnotCmds::CanDeleteChartTrendlines));
    table.On(kDelChartStopLoss, [&cmds](int) { cmds.DeleteChartStopLoss(); },
             enabledIf(&CChartAnnotCmds::CanDeleteChartStopLoss));
    table.On(kEraseMarkups, [&cmds](int) { cmds.EraseMarkups(); });
    table.On(kSaveMarkups, [&cmds](int) { cmds.SaveMarkups(); });
    table.On(kShowMarkups, [&cmds](int) { cmds.ToggleShowMarkups(); }, checkedIf(&CChartAnnotCmds::IsShowMarkups));
    // Numbers and letters share one method, which tells the character by the command id.
    table.OnRange(kFirstNumber, kLastNumber, [&cmds](int id) { cmds.PlaceCharMarkup(id); });
    table.OnRange(kFirstLetter, kLastLetter, [&cmds](int id) { cmds.PlaceCharMarkup(id); });
    table.On(kOverlayEps, [&cmds](int) { cmds.ToggleEpsOverlay(); }, checkedIf(&CChartAnnotCmds::IsEpsOverlay));
    // The check mark reads the flag directly here, and a nonzero value counts as on.
    table.On(kEpsAnnotations, [&cmds](int) { cmds.ToggleEarningsAnnotations(); },
             [&cmds](pv::ui::CommandState& st) { st.SetCheck(cmds.m_showEarnings != 0); });
    table.On(kClimaxAnnotations, [&cmds](int) { cmds.ToggleClimaxAnnotations(); },
             [&cmds](pv::ui::CommandState& st) { st.SetCheck(cmds.m_showClimax != 0); });
    // The tool toggles of this group, unless the mouse tools' own toggles
    // (installed before) already run them.
    auto toolState = [&cmds](pv::ui::CommandState& st) {
        // The id comes from the state object, so one handler serves all the tools registered with
        // it.
        st.Enable(cmds.IsToolEnabled(st.id));
        st.SetCheck(cmds.IsToolChecked(st.id));
    };
    auto toggle = [&cmds](int id) { cmds.ToolCommand(id); };
    // Registered without a state handler, unlike the other tools below.
    if (!table.Handles(kAddTrendline)) table.On(kAddTrendline, toggle);
    if (!table.Handles(kGannDays)) table.On(kGannDays, toggle, toolState);
    // The test inside the loop also keeps the two registrations above when the list names the same
    // ids.
    for (const TOOL_COMMAND& t : kToolCommands)
        if (!table.Handles(t.id)) table.On(t.id, toggle, toolState);
}
