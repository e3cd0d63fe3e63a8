#pragma once
// The chart-window operations of the main frame that its messages, timers
// and services call (the frame's 60-second and DDE timers, the snapshot, the
// status bar's link panes, the custom report, a chart document handed over
// by a later start). The chart windows fill them when they are made; while
// one is empty, the work that needs it is skipped.
#include <functional>
#include <string>

struct TOP_CHART_INFO {
    std::string symbol;
    std::string companyName;
    std::string cik;
    long securityId = 0;
};

struct FrameChartHooks {
    // CMainFrame::UpdateChartWindows (code): every chart frame applies the code.
    std::function<void(int code)> updateChartWindows;
    // The topmost chart's document (CMainFrame::GetTopChartFrame): false
    // when there is no chart frame.
    std::function<bool(TOP_CHART_INFO* info)> topChart;
    // The topmost chart view's SVG (svg) or JPEG writer: false when it failed.
    std::function<bool(const std::string& path, bool svg)> writeTopChartImage;
    // Opens a chart document file in a chart window: false when it failed.
    std::function<bool(const std::string& path)> openChartDocument;
};
