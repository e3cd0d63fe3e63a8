# The long tests' costs (pv_suite_costs, cmake/Palvenor.cmake): the seconds
# each CTest test of a suite (each shard of a sharded suite) took in a whole
# loaded run of the suite (eight cores shared with other builds, load about
# 25, six jobs), rounded. CTest starts the costliest tests first, so that a
# run does not end on a long test that started last while the other jobs
# wait; without them a fresh clone (CI's) starts tests in the order they
# were added, and its last run ended on the explorer's three runs and the
# restart shards. A build folder's own earlier runs order the other tests
# (Testing/Temporary/CTestCostData.txt). Named here: the tests over about
# 70 s in that run (about 40 s in CI's); the explorer's runs are costed
# where they are added (tests/explore). Update the figures from a run's
# CTestCostData.txt when a suite's time changes much.
set(pv_test_costs
  "ui_gui_tests RestartPeer=210 RestartWindowsPeer=119 FrameListsPeer=116 WindowSwitchPeer=102 TabStripsPeer=120"
  "tapeline_windows_gui_tests TickersLoadGui=244 TickersGui=203 TickersPicturesGui=197 MarketWatchIndicesGui=101 MarketWatchTabsGui=92 TickersRestartGui=81 MarketWatchLeaderBoardPeer=72"
  "multichart_windows_gui_tests CompositeOutputPeer=212 CompareWindowPeer=142 DataTableWindowPeer=98 GroupWindowPeer=87 CompositeWindowPeer=85 CompositeCapturePeer=72"
  "listbar_gui_tests ListBarGui=141 ListDialogsGui=103 DocManagerMonitorGui=75"
  "pricewall_windows_gui_tests MonitorRestartPeer=138 MonitorBarPeer=113 MonitorTabsPeer=89"
  "reportwnd_gui_tests ReportInputPeer=133 QueryTablePeer=85 ReportWindowPeer=80 ReportCommandsPeer=78"
  "profile_windows_gui_tests ProfileDynamicPeer=129 ProfileQuoteLinePeer=114 ProfileTabsPeer=103 ProfileListsPeer=90 ProfileGroupPeer=87 ProfileDialogsPeer=85 ProfileNewsPeer=75"
  "intraday_windows_gui_tests InterDayBarGui=126"
  "commands_gui_tests AppCommandsBrowseGui=94 CommandsGuiPeer=85"
  "portfolio_windows_gui_tests PositionDetachPeer=86 PositionTypePeer=81 PositionMonitorPeer=73"
  "chartwnd_walk_gui_tests Walk=50"
  "chartwnd_windows_gui_tests ChartPrint=76"
  "filterwnd_gui_tests FilterModelPeer=75"
  "fundamentals_windows_gui_tests FundPeriodsPeer=75")
foreach(entry IN LISTS pv_test_costs)
  string(REPLACE " " ";" entry "${entry}")
  list(POP_FRONT entry program)
  # A build without the windows has no window programs.
  if(TARGET ${program})
    pv_suite_costs(${program} ${entry})
  endif()
endforeach()
