#pragma once
// Where the toolkit's own complaints go: a failed check of wxWidgets (an
// assertion) and a critical message of GTK or GLib. The program writes them
// to its log (standard error) and goes on, never opening a box about them;
// the window tests make each one a test failure. The id-range filter of
// ClassicIds.h stays in front.
#include <functional>
#include <string>

namespace pv::ui {

using ToolkitReport = std::function<void(const std::string& text)>;

// Sends every failed toolkit check and every GTK/GLib critical message to
// `report` from now on (replacing an earlier report).
void ReportToolkitChecks(ToolkitReport report);

// The program's report: one line "toolkit check failed: ..." on standard
// error; with PALVENOR_CHECK_STACKS=1 in the environment, the stack too.
void LogToolkitChecks();

} // namespace pv::ui
