/*
 * Carries out the application's commands: opening document windows, combining the work and active
 * lists, auto-browse, and loading, saving and running the active files. The window layer passes in
 * host structs of callbacks, mostly tested before use, so the code runs without a window toolkit.
 * Much of the data travels through theApp: an opener stores its request there, opens the document
 * by template name and may then clear what it stored. List commands end by refreshing the captions
 * once the lists have changed.
 */
#include "commands/AppCommands.h"

#include "shell/KestroApp.h"
#include "shell/KestroConfig.h"
#include "chartwnd/DocTemplates.h"
#include "data/KestroLocal.h"
#include "platform/base/FileNames.h"
#include "platform/base/Paths.h"
#include "platform/base/Prompt.h"
#include "series/ChartMacro.h"
#include "server/CallBuilder.h"
#include "server/ResultSet.h"

#include <strings.h>

#include <algorithm>
#include <cctype>
#include <memory>

namespace appcmd {

namespace {

bool SameFolder(const std::string& a, const std::string& b) { return strcasecmp(a.c_str(), b.c_str()) == 0; }

// The folder becomes the documents folder when it is not empty and differs.
void AdoptDocumentsFolder(const std::string& folder) {
    // An empty folder, as FolderOf gives for a bare file name, leaves the setting alone.
    if (!folder.empty() && !SameFolder(folder, g_config.GetDocumentsPath())) theApp.SetDocumentsFolder(folder);
}

void StopBox(const std::string& text) { pv::MessageBox(text, pv::MB_OK | pv::MB_ICONERROR); }

} // namespace

// ---- document windows ----

DOC_TEMPLATE* FindTemplateByName(CDocTemplates& templates, const std::string& name) {
    for (const DOC_TEMPLATE& t : templates.Templates())
        if (t.Field(1) == name) return templates.Find(t.resource);
    return nullptr;
}

DocOpen OpenDocumentByName(const std::string& name, const std::string& path, bool maximise,
                           const DOC_OPEN_HOST& host) {
    // Registers the templates on first use; a filled table is not registered twice.
    if (g_docTemplates.Templates().empty()) g_docTemplates.RegisterAll();
    DOC_TEMPLATE* t = FindTemplateByName(g_docTemplates, name);
    if (!t) return DocOpen::NoTemplate;
    if (!t->open) {
        pv::MessageBox("The " + name + " window is not available in this version of the program.",
                       pv::MB_OK | pv::MB_ICONEXCLAMATION);
        return DocOpen::NotBuilt;
    }
    // Asked before the open, because afterwards the new window could itself be the active child.
    // Only a first child is maximised, and a host without childActive counts as having none.
    const bool childBefore = host.childActive && host.childActive();
    if (!t->open(path)) return DocOpen::Failed;
    if (maximise && !childBefore && host.maximiseActive) host.maximiseActive();
    return DocOpen::Opened;
}

DocOpen OpenComparison(const COMPARE_REQUEST& r, const DOC_OPEN_HOST& host) {
    if (r.checkActiveList && theApp.m_activeList.m_count <= 0) {
        pv::MessageBox("No stocks in the active list", pv::MB_OK);
        return DocOpen::Failed;
    }
    // The open callback gets only a path, so the request must be in theApp before the document is
    // opened.
    theApp.m_compareRelative = r.relative;
    theApp.m_compareIndices = r.indices;
    theApp.m_compareListPath = r.listPath;
    theApp.m_compareSymbol = r.symbol;
    theApp.m_compareGroupSymbol = r.groupSymbol;
    theApp.m_compareGroupName = r.groupName;
    const DocOpen result = OpenDocumentByName("Comparison", std::string(), true, host);
    if (r.clearTexts) {
        theApp.m_compareSymbol.clear();
        theApp.m_compareGroupSymbol.clear();
        theApp.m_compareGroupName.clear();
    }
    return result;
}

// Turns a menu id into a position in the file list, or -1. With three files, first + 2 gives 2 and
// first + 3 gives -1.
int ComparisonFileIndex(int id, int first, int fileCount) {
    const int n = id - first;
    if (n < 0 || n >= 50 || n >= fileCount) return -1;
    return n;
}

DocOpen OpenComparisonFile(int id, const DOC_OPEN_HOST& host) {
    // Ids from 33928 up are the relative charts: 33930 opens file 2 as relative, 33880 file 3 as
    // absolute.
    const bool relative = id >= 33928;
    const std::vector<std::string>& files = g_config.m_comparisonListFiles;
    const int n = ComparisonFileIndex(id, relative ? 33928 : 33877, static_cast<int>(files.size()));
    if (n < 0) return DocOpen::Failed;
    COMPARE_REQUEST r;
    r.relative = relative ? 1 : 0;
    r.listPath = files[static_cast<size_t>(n)];
    return OpenComparison(r, host);
}

DocOpen OpenGroupChart(bool listMode, const DOC_OPEN_HOST& host) {
    theApp.m_groupListMode = listMode ? 1 : 0;
    const DocOpen result = OpenDocumentByName("Group", std::string(), true, host);
    // Reset whether or not the window opened, so list mode does not leak into a later group chart.
    theApp.m_groupListMode = 0;
    return result;
}

DocOpen OpenHtmlUrl(const std::string& url, const DOC_OPEN_HOST& host) {
    theApp.m_htmlUrl = url;
    const DocOpen result = OpenDocumentByName("HTML Doc", std::string(), true, host);
    theApp.m_htmlUrl.clear();
    return result;
}

// ---- work list and Tag All ----

int MergeTargetInstance(int workInstance, int activeInstance, const std::function<int()>& allocate) {
    // Different ids need no change. If both are 7 and allocate also returns 7, the result is 8;
    // without an allocator it is -1.
    if (workInstance != activeInstance) return workInstance;
    int target = allocate ? allocate() : -1;
    if (target == activeInstance) target = activeInstance + 1;
    return target;
}

bool WorkListClear() {
    theApp.m_workList.Reset(2);
    theApp.UpdateListCaptions(0, 1, 1);
    return true;
}

bool WorkListMerge() {
    CISList& work = theApp.m_workList;
    const CISList& active = theApp.m_activeList;
    // The lists must not share an instance id, since Merge names its source by that id.
    if (work.m_instanceId == active.m_instanceId)
        work.m_instanceId = MergeTargetInstance(work.m_instanceId, active.m_instanceId,
                                                [&work] { return work.AllocateInstanceId(); });
    if (!work.Merge(active.m_instanceId, 0)) return false;
    theApp.UpdateListCaptions(0, 1, 1);
    return true;
}

bool WorkListExtract() {
    if (!theApp.m_workList.Extract(theApp.m_activeList.m_instanceId, 0)) return false;
    theApp.UpdateListCaptions(0, 1, 1);
    return true;
}

bool WorkListLoad() {
    CISList& active = theApp.m_activeList;
    // Emptied first, so that merging the work list in amounts to a copy.
    active.Reset(2);
    if (!active.Merge(theApp.m_workList.m_instanceId, 0)) return false;
    theApp.UpdateListCaptions(1, 1, 1);
    return true;
}

bool WorkListCommon() {
    CISList& active = theApp.m_activeList;
    active.ClearProperties();
    if (!active.Common(theApp.m_workList.m_instanceId)) return false;
    theApp.UpdateListCaptions(1, 1, 1);
    return true;
}

bool TagAllSymbols() {
    theApp.m_localList.ResetContents();
    CISList& active = theApp.m_activeList;
    active.ClearProperties();
    // The call below carries the instance id, so the list must have one by now.
    active.EnsureInstance();
    theApp.ClearListHistory();
    std::string call = BuildCall("work_list_tag_all", active.m_instanceId);
    int unused = 0;
    std::unique_ptr<CResultSet> reply(theApp.m_server.QueryDataEx(call, &unused));
    if (!reply) return false;
    const int row = CISList::FindInstanceRow(reply.get(), active.m_instanceId);
    // The count is taken from the row of this list's own instance; without such a row it is not
    // read.
    if (row >= 0) reply->GetIntField(row, "security_count", &active.m_count);
    theApp.UpdateListCaptions(1, 0, 1);
    return true;
}

// ---- Link Charts and auto-browse ----

void ToggleLinkCharts() { g_config.SetChartsLinked(g_config.GetChartsLinked() ? 0 : 1, 1); }

// A setting of 0 or less becomes one second, so the timer never gets a zero interval; 5 gives
// 5000.
int AutoBrowseIntervalMs() { return std::max(1, g_config.m_autoBrowseInterval) * 1000; }

void StartAutoBrowse(const AUTO_BROWSE_HOST& host) {
    pv::HWND frame = host.topChartFrame ? host.topChartFrame() : nullptr;
    if (frame) {
        if (host.activate) host.activate(frame);
        if (host.browseNext) host.browseNext(frame);
    } else {
        if (host.createChart) host.createChart();
        // Asked again because createChart returns nothing; the new chart is found as the top
        // frame.
        frame = host.topChartFrame ? host.topChartFrame() : nullptr;
    }
    // Leaves before any browsing state is set, so no timer runs without a frame or with an empty
    // list.
    if (!frame || theApp.m_activeList.m_count <= 0) return;
    theApp.m_autoBrowseFrame = frame;
    theApp.m_autoBrowsing = 1;
    if (host.setBrowsing) host.setBrowsing(frame, true);
    pv::SetTimer(frame, 1, static_cast<unsigned>(AutoBrowseIntervalMs()));
}

void StopAutoBrowse(const AUTO_BROWSE_HOST& host) {
    theApp.m_autoBrowsing = 0;
    // Without a stored frame nothing more is done, so a second stop is harmless. The timer id must
    // match the one StartAutoBrowse sets.
    if (pv::HWND frame = theApp.m_autoBrowseFrame) {
        if (host.setBrowsing) host.setBrowsing(frame, false);
        pv::KillTimer(frame, 1);
        theApp.m_autoBrowseFrame = nullptr;
    }
}

void AutoBrowseUpdate(const AUTO_BROWSE_HOST& host) {
    if (theApp.m_autoBrowsing && theApp.m_activeList.m_count <= 0) StopAutoBrowse(host);
}

// ---- active files ----

std::string ExtensionOf(const std::string& path) {
    std::string ext(pv::FileExtension(path));
    // The cast keeps tolower defined for bytes above 127, which may be negative as plain char.
    for (char& c : ext) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return ext;
}

std::string FolderOf(const std::string& path) {
    const size_t slash = path.find_last_of("/\\");
    // Keeps the closing separator: "/a/b.lst" gives "/a/", and "b.lst" gives an empty text.
    return slash == std::string::npos ? std::string() : path.substr(0, slash + 1);
}

namespace {

bool LoadMacroFile(const std::string& path, const FILE_SET_HOST& host) {
    const bool loaded = g_chartMacro.LoadFile(path);
    if (loaded) {
        g_config.SetChartMacro(path, 1);
        if (host.setMacroComboFile) host.setMacroComboFile(g_config.GetChartMacroName());
    } else {
        StopBox("Unable to load chart macro " + path);
    }
    // Runs after a failed load too, not just after a good one.
    if (host.updateChartWindows) host.updateChartWindows(0);
    return loaded;
}

} // namespace

// Works by kind and not by the order given, so for "x.cfi" and "y.lst" the list is loaded first
// and the custom filter then runs over it. Within a kind the given order holds.
bool OpenFileSet(const std::vector<std::string>& paths, const FILE_SET_HOST& host) {
    if (paths.empty()) return true;
    const std::string folder = FolderOf(paths.front());
    bool anyLoaded = false;
    auto loaded = [&](bool ok) {
        anyLoaded = anyLoaded || ok;
        // The folder is that of the first path, adopted as soon as some file has loaded.
        if (anyLoaded) AdoptDocumentsFolder(folder);
    };
    // One pass over the paths of one kind: the loader, then what follows a
    // load (the combo and the run), or the failure's box.
    auto pass = [&](const char* ext, const std::function<bool(const std::string&)>& load,
                    const std::function<void()>& after, const char* failure) {
        for (const std::string& p : paths) {
            if (ExtensionOf(p) != ext) continue;
            const bool ok = load(p);
            if (ok && after) after();
            if (!ok && failure) StopBox(failure + p);
            loaded(ok);
        }
    };
    auto show = [](const std::function<void(const std::string&)>& combo, const std::string& title) {
        if (combo) combo(title);
    };
    // Pass 1: lists (the first replaces the local list, the others append).
    bool firstList = true;
    // Passes no failure text, because the loader shows its own box and a second one would follow.
    pass(
        "lst",
        [&firstList](const std::string& p) {
            const bool ok = firstList ? theApp.m_localList.LoadFile(p) : theApp.m_localList.AppendFile(p);
            // Cleared even when the load failed, so the next list file is appended.
            firstList = false;
            // One box per file: what the reader refused or left out, or
            // the load's failure.
            if (!theApp.m_localList.TellFileMessage() && !ok) StopBox("Unable to load stock list " + p);
            return ok;
        },
        nullptr, nullptr);
    // Pass 2: condition filters, each run over the active list.
    pass("flt", [](const std::string& p) { return theApp.m_activeFilter.LoadFile(p); },
         [&] {
             show(host.setFilterComboFile, theApp.m_activeFilter.GetTitle());
             if (host.runFilter) host.runFilter();
         },
         "Unable to load filter ");
    // Pass 3: custom filters, each run over the local list.
    pass("cfi", [](const std::string& p) { return theApp.m_activeCustomFilter.LoadFile(p); },
         [&] {
             show(host.setCustomFilterComboFile, theApp.m_activeCustomFilter.GetTitle());
             if (host.runCustomFilter) host.runCustomFilter();
         },
         "Unable to load custom filter");
    // Pass 4: chart macros and quote monitors.
    for (const std::string& p : paths) {
        const std::string ext = ExtensionOf(p);
        if (ext == "chm") {
            loaded(LoadMacroFile(p, host));
        } else if (ext == "qmn") {
            // A host without this callback counts as a failed load and shows the box.
            const bool ok = host.openQuoteMonitor && host.openQuoteMonitor(p);
            if (!ok) StopBox("Unable to load quote monitor " + p);
            loaded(ok);
        }
    }
    // Pass 5: report formats, each opening the default report.
    pass("rpt", [](const std::string& p) { return theApp.m_reportFormat.LoadFile(p); },
         [&] {
             show(host.setReportComboFile, theApp.m_reportFormat.GetTitle());
             if (host.defaultReport) host.defaultReport();
         },
         "Unable to load report format ");
    theApp.UpdateListCaptions(1, 1, 1);
    return true;
}

bool OpenChartMacroFile(const std::string& path, const FILE_SET_HOST& host) {
    if (ExtensionOf(path) != "chm") return false;
    const bool ok = LoadMacroFile(path, host);
    if (ok) AdoptDocumentsFolder(FolderOf(path));
    return ok;
}

bool SaveChartMacroTo(std::string path) {
    if (path.empty()) return false;
    // ExtensionOf ignores case, so a file saved with this ending is still taken as "chm" when
    // opened.
    if (ExtensionOf(path).empty()) path += ".CHM";
    AdoptDocumentsFolder(FolderOf(path));
    if (!g_chartMacro.SaveFile(path)) {
        StopBox("Unable to save chart macro " + path);
        return false;
    }
    g_config.SetChartMacro(path, 1);
    return true;
}

std::string RunCustomFilterOverLocalList(int* passed) {
    // Stays -1 when the filter cannot run, which lets the caller tell that from a run that passed
    // 0 stocks.
    if (passed) *passed = -1;
    auto* local = dynamic_cast<CKestroLocal*>(g_pLocalData);
    if (!local || !local->RunIndexFilter(&theApp.m_localList, &theApp.m_activeCustomFilter))
        return "Unable to run custom filter";
    const int count = theApp.m_localList.GetCount();
    if (passed) *passed = count;
    return count == 1 ? "1 Stock passed the filter" : std::to_string(count) + " Stocks passed the filter";
}

std::string CustomFilterPathFor(const std::string& name, const std::string& documents, const std::string& title,
                                const std::string& path) {
    // The filter already loaded keeps its own path, which may lie outside the documents folder.
    if (name == title) return path;
    // Only a plain file name becomes a path, inside the documents folder.
    if (name.empty() || pv::SafeBaseName(name) != name) return {};
    return pv::JoinText(documents, name + ".cfi");
}

void RunCustomFilterByName(const std::string& name, const FILE_SET_HOST& host) {
    CCustomFilter& filter = theApp.m_activeCustomFilter;
    if (name == kNoCustomFilter) {
        filter.ResetContents();
        if (host.setCustomFilterComboFile) host.setCustomFilterComboFile(name);
        return;
    }
    // Comes before LoadFile replaces the active filter; a false answer ends the command with
    // nothing changed here.
    if (!theApp.SaveModifiedFiles(1)) return;
    const std::string path = CustomFilterPathFor(name, g_config.GetDocumentsPath(), filter.GetTitle(), filter.GetPath());
    // An empty path skips the load, and the filter in memory is run as it stands.
    if (!path.empty()) filter.LoadFile(path);
    int passed = -1;
    const std::string text = RunCustomFilterOverLocalList(&passed);
    if (passed < 0) {
        pv::MessageBox(text, pv::MB_OK);
    } else {
        theApp.UpdateListCaptions(1, 1, 1);
        if (host.showCustomFilterResults)
            host.showCustomFilterResults(passed);
        else
            pv::MessageBox(text, pv::MB_OK);
    }
    if (host.setCustomFilterComboFile) host.setCustomFilterComboFile(name);
}

} // namespace appcmd
