/*
 * Runs the trendline analysis and filter alarm checks behind the menu commands and at startup, and
 * keeps the trendline access and flag settings. An analysis saves modified files, prepares a pair
 * of lists, sends their instance ids to the server and reads the counts back from the reply. The
 * menu commands fill the active and work lists directly; the startup run fills scratch lists and
 * merges them in only as the results dialog decides. Dialogs and follow-up actions come through
 * the host, whose callbacks may be unset.
 */
#include "commands/TrendTools.h"

#include "shell/KestroApp.h"
#include "shell/KestroConfig.h"
#include "data/KestroData.h"
#include "lists/ISList.h"
#include "platform/base/Prompt.h"
#include "server/CallBuilder.h"
#include "server/KestroServer.h"
#include "server/ResultSet.h"

#include <initializer_list>
#include <memory>

namespace appcmd {

namespace {

// The three access commands are consecutive, and their offset from this one is the stored access
// value.
constexpr int kFirstAccessCommand = 34410;
constexpr int kSetFlagCommand = 34408;
constexpr int kClearFlagCommand = 34409;

// The flag word of 34408/34409: kept for the session, read by nothing else.
int g_trendlineFlag = 0;

// Runs a work-list call and takes the counts of `lists` from its instance
// table; a missing reply leaves them empty.
void QueryIntoLists(const std::string& text, std::initializer_list<CISList*> lists) {
    // The query gets a named copy because the session may write the server's text into the call
    // string.
    std::string call = text;
    std::unique_ptr<CResultSet> rs(theApp.m_server.QueryData(call));
    for (CISList* l : lists) {
        if (rs)
            l->UpdateFromInstanceTable(rs.get());
        else
            l->m_count = 0;
    }
}

// "Browse Charts" and "Run  Trend Report" after the results dialog.
void AfterResults(int code, const TREND_TOOLS_HOST& host) {
    if (code == kTrendResultsBrowse && host.browse)
        host.browse();
    else if (code == kTrendResultsReport && host.trendReport)
        host.trendReport();
}

// The active list emptied (lowest instance 2), then the work list above it.
void EmptyActiveAndWork() {
    CISList& active = theApp.m_activeList;
    active.Reset(2);
    // The minimum is read from the active list's instance after its reset; an id taken earlier
    // could be out of date.
    theApp.m_workList.Reset(WorkListMinimum(active.m_instanceId));
}

} // namespace

// Keeps the work list above the active one and never below 3: active 1 or 2 gives 3, active 5
// gives 6.
int WorkListMinimum(int activeInstance) { return activeInstance < 2 ? 3 : activeInstance + 1; }

std::string FilterAlarmsText(int count) {
    if (count == 1) return "1 Stock has a Filter Alarm";
    return std::to_string(count) + " Stocks have Filter Alarms";
}

// The second list's id goes before the first's. Callers pass the work list, then the active list;
// swapping them would exchange the two results.
std::string FilterAlarmDigestCall(int secondList, int firstList) {
    return CallBuilder("filter_alarm_view")
        .Null()
        .Null()
        .Str("FILTER_ITEM")
        .Str("DAILY_DIGEST")
        .Int(secondList)
        .Int(firstList)
        .Text();
}

bool RunTrendlineAnalysis(const TREND_TOOLS_HOST& host) {
    TREND_ANALYSIS_OPTIONS o;
    o.since = LastTrendlineDate(theApp.m_server);
    o.updateDate = 1;
    // Comes before the lists are emptied, so a refusal here leaves them as they were.
    if (!theApp.SaveModifiedFiles(1)) return false;
    CISList& active = theApp.m_activeList;
    CISList& work = theApp.m_workList;
    EmptyActiveAndWork();
    if (!host.analysisDialog || !host.analysisDialog(o)) return false;
    if (host.busy) host.busy(true);
    // A missing reply sets both counts to 0, so the results dialog then reports no violations
    // rather than an old count.
    QueryIntoLists(TrendAnalysisCall(o, work.m_instanceId, active.m_instanceId), {&active, &work});
    if (host.busy) host.busy(false);
    theApp.UpdateListCaptions(1, 1, 1);
    TREND_RESULTS r;
    r.violationsText = ViolationsText(active.m_count);
    r.stockCount = active.m_count;
    r.haveViolations = active.m_count > 0 ? 1 : 0;
    // Without a results dialog the code is 0.
    AfterResults(host.resultsDialog ? host.resultsDialog(r) : 0, host);
    return true;
}

bool RunStartupTrendlineAnalysis(const TREND_TOOLS_HOST& host) {
    TREND_ANALYSIS_OPTIONS o;
    o.since = LastTrendlineDate(theApp.m_server);
    if (!theApp.SaveModifiedFiles(1)) return false;
    // Scratch lists of their own; each releases its instance at the end.
    CISList violationsA, violationsB, alarmsA, alarmsB;
    // The instances must exist before the calls below are built, since the server is told the
    // lists by these ids.
    for (CISList* l : {&violationsA, &violationsB, &alarmsA, &alarmsB}) l->EnsureInstance();
    CISList& active = theApp.m_activeList;
    CISList& work = theApp.m_workList;
    active.Reset(2);
    work.Reset(3);
    o.stockMode = 1;
    o.updateDate = 1;
    o.filterAlarms = 1;
    if (!host.analysisDialog || !host.analysisDialog(o)) return false;
    if (host.busy) host.busy(true);
    QueryIntoLists(TrendAnalysisCall(o, violationsB.m_instanceId, violationsA.m_instanceId),
                   {&violationsA, &violationsB});
    TREND_RESULTS r;
    r.showListChoice = 1;
    // Tested after the dialog, which receives the options and may have switched the alarms off.
    if (o.filterAlarms) {
        QueryIntoLists(FilterAlarmDigestCall(alarmsB.m_instanceId, alarmsA.m_instanceId), {&alarmsA, &alarmsB});
        r.alarmsText = FilterAlarmsText(alarmsA.m_count);
    }
    if (host.busy) host.busy(false);
    r.violationsText = ViolationsText(violationsA.m_count);
    r.haveViolations = violationsA.m_count > 0 ? 1 : 0;
    r.haveAlarms = alarmsA.m_count > 0 ? 1 : 0;
    // The sum of both first lists: 3 violations and 2 alarms give 5.
    r.stockCount = violationsA.m_count + alarmsA.m_count;
    const int code = host.resultsDialog ? host.resultsDialog(r) : 0;
    // Either, both or neither pair may be loaded. The first list of a pair goes to the active list
    // and the second to the work list.
    if (r.loadViolations) {
        active.Merge(violationsA.m_instanceId, 0);
        work.Merge(violationsB.m_instanceId, 0);
    }
    if (r.loadAlarms) {
        active.Merge(alarmsA.m_instanceId, 0);
        work.Merge(alarmsB.m_instanceId, 0);
    }
    if (r.loadViolations || r.loadAlarms) theApp.UpdateListCaptions(1, 1, 1);
    // Follows the merges, so browsing or the report starts with the chosen lists already loaded.
    AfterResults(code, host);
    // The merges refer to the scratch lists by instance id, so the instances are released only
    // after them.
    for (CISList* l : {&violationsA, &violationsB, &alarmsA, &alarmsB}) l->ReleaseInstance();
    return true;
}

bool CheckFilterAlarms() {
    if (!theApp.SaveModifiedFiles(1)) return false;
    CISList& active = theApp.m_activeList;
    CISList& work = theApp.m_workList;
    EmptyActiveAndWork();
    // Uses the menu lists directly, so the count in the message is that of the active list.
    QueryIntoLists(FilterAlarmDigestCall(work.m_instanceId, active.m_instanceId), {&active, &work});
    pv::MessageBox(FilterAlarmsText(active.m_count), pv::MB_OK);
    theApp.UpdateListCaptions(1, 1, 1);
    return true;
}

int TrendlineAccessOf(int commandId) {
    const int access = commandId - kFirstAccessCommand;
    // 34410 to 34412 give 0 to 2; 34409 and 34413 give -1.
    return access >= 0 && access <= 2 ? access : -1;
}

void SetTrendlineAccess(int commandId) {
    const int access = TrendlineAccessOf(commandId);
    if (access < 0) return;
    // The member serves the tick marks in this session, the profile entry keeps the choice; both
    // must change together.
    g_config.m_trendlineCreateAccess = access;
    g_config.WriteProfileInt("Settings", "Trendline Create Access", access);
}

bool TrendlineAccessTicked(int commandId) {
    // The first test keeps an unrelated command, which maps to -1, from matching a stored -1.
    return TrendlineAccessOf(commandId) >= 0 && TrendlineAccessOf(commandId) == g_config.m_trendlineCreateAccess;
}

void SetTrendlineFlag(int commandId) {
    if (commandId == kSetFlagCommand)
        g_trendlineFlag = 1;
    else if (commandId == kClearFlagCommand)
        g_trendlineFlag = 0;
}

bool TrendlineFlagTicked(int commandId) {
    // Exactly one of the two commands is ticked: with the flag 0 it is 34409, otherwise 34408. Any
    // other id gives false.
    return commandId == kSetFlagCommand ? g_trendlineFlag != 0 : commandId == kClearFlagCommand && g_trendlineFlag == 0;
}

int TrendlineFlag() { return g_trendlineFlag; }

std::string ImportedTrendlinesText(int count) {
    if (count == 1) return "1 Trendline was imported.";
    return std::to_string(count) + " Trendlines were imported.";
}

int ImportLegacyTrendlines(const IMPORT_TREND_CHOICE& choice) {
    // -1 means there was no local data to import into and no message was shown, unlike a count of
    // 0, which is reported.
    if (!g_pLocalData) return -1;
    const int count = g_pLocalData->ImportLegacyTrendlines(
        choice.folder.c_str(), choice.mode == IMPORT_TREND_CHOICE::kAll ? 1 : 0, choice.userNumber);
    pv::MessageBox(ImportedTrendlinesText(count), pv::MB_OK);
    return count;
}

} // namespace appcmd
