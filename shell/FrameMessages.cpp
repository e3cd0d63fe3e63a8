/*
 * Helpers behind the main window's messages: they sort out a document named by a command line or
 * another program, build snapshot names and report calls, and place the chart-quote bar. Most are
 * plain functions from input to result. The list path does the real work: LoadHandedOverList
 * checks and reads the file, lets the caller save the current list, then MakeActiveList uploads
 * the symbols to a fresh server instance and swaps it in for the active list. That swap moves
 * ownership of instance ids between list objects, so its order matters.
 */
#include "shell/FrameMessages.h"

#include "shell/AppServices.h"
#include "shell/KestroConfigText.h"

#include "lists/ISList.h"
#include "lists/LocalList.h"
#include "platform/base/FileNames.h"
#include "platform/base/Paths.h"
#include "server/KestroServer.h"
#include "server/ResultSet.h"
#include "server/CallBuilder.h"

#include <cctype>
#include <cstdio>
#include <fcntl.h>
#include <memory>
#include <sys/stat.h>
#include <unistd.h>

using kestro_config::EqualsNoCase;

// Strips at most one quote from each end and judges by the extension alone; the file is not
// touched. `path` may be null, and stays empty unless the kind is known.
HandOverKind HandOverDocument(std::string_view text, std::string* path) {
    if (path)
        path->clear();
    // The text is tested for being empty again after this, because a lone quote is used up here.
    if (!text.empty() && text.front() == '"')
        text.remove_prefix(1);
    if (!text.empty() && text.back() == '"')
        text.remove_suffix(1);
    if (text.empty()) return HandOverKind::None;
    HandOverKind kind = HandOverKind::None;
    if (pv::HasExtension(text, "lst"))
        kind = HandOverKind::List;
    else if (pv::HasExtension(text, "ich"))
        kind = HandOverKind::Chart;
    if (kind != HandOverKind::None && path)
        path->assign(text);
    return kind;
}

// Returns the reason a path is refused, or an empty string when it names a readable regular file.
std::string HandOverPathProblem(const std::string& path) {
    // c_str() would end at an embedded NUL, and a different, shorter name would be opened than the
    // one handed over.
    if (path.empty() || path.find('\0') != std::string::npos)
        return "no file named";
    if (path.front() != '/')
        return "not an absolute path";
    // Opened without following it into a device or waiting on a pipe.
    const int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    if (fd < 0)
        return "cannot be read";
    struct stat st {};
    // The type is read from the open descriptor, so it belongs to the very file that was opened
    // and not to whatever the name points to a moment later.
    const bool regular = ::fstat(fd, &st) == 0 && S_ISREG(st.st_mode);
    ::close(fd);
    return regular ? std::string() : "not a regular file";
}

std::string CommandLineDocument(const std::vector<std::string>& args, const std::string& currentDir) {
    std::string doc;
    for (const std::string& arg : args) {
        if (arg.empty())
            continue;
        // A leading slash marks both switches and absolute paths; a second slash tells them apart.
        // "/x" is a switch, "/home/a.lst" is a document.
        const bool isSwitch = arg[0] == '/' && arg.find('/', 1) == std::string::npos;
        // When several documents are given, the last one wins.
        if (!isSwitch)
            doc = arg;
    }
    if (doc.empty() || doc[0] == '/' || currentDir.empty())
        return doc;
    return pv::JoinPath(currentDir, doc);
}

// Separators become underscores before the base name is taken, since a slash would otherwise cut
// off what stands before it. "X:ABC" becomes "X_ABC".
std::string SnapshotName(std::string_view symbol) {
    std::string name(symbol);
    for (char& c : name)
        if (c == ':' || c == '/' || c == '\\')
            c = '_';
    name = pv::SafeBaseName(name);
    return name.empty() ? std::string("snapshot") : name;
}

// The hour is on the 12-hour clock, so 14:05:09 ends the stamp as 020509.
std::string SnapshotUploadName(const std::string& name, const std::string& ext, const std::tm& local) {
    char stamp[64];
    // strftime leaves the buffer's contents undefined when it returns 0, so the stamp is emptied
    // before it is used.
    if (std::strftime(stamp, sizeof stamp, "_%Y%m%d_%I%M%S", &local) == 0)
        stamp[0] = '\0';
    return name + stamp + ext;
}

std::string ExpandLinkAddress(const std::string& url, const std::string& marker, const std::string& symbol,
                              const std::string& company, const std::string& cik) {
    return ExpandWebLink(url, marker, symbol, company, cik, true);
}

// Each known name in the comma-separated list sets its flag, in any order and case, with spaces
// around it ignored. Unknown and empty names are passed over.
CUSTOM_REPORT_ARGS ParseCustomReportParams(int reportId, std::string_view params) {
    CUSTOM_REPORT_ARGS a;
    a.reportId = reportId;
    std::size_t at = 0;
    // The last name has no comma after it: `comma` is then the size, `at` becomes size + 1 and the
    // loop ends.
    while (at <= params.size()) {
        std::size_t comma = params.find(',', at);
        if (comma == std::string_view::npos)
            comma = params.size();
        std::string_view name = params.substr(at, comma - at);
        while (!name.empty() && name.front() == ' ')
            name.remove_prefix(1);
        while (!name.empty() && name.back() == ' ')
            name.remove_suffix(1);
        if (EqualsNoCase(name, "security_id"))
            a.needsSecurity = true;
        else if (EqualsNoCase(name, "trade_date"))
            a.needsTradeDate = true;
        else if (EqualsNoCase(name, "end_date"))
            a.needsEndDate = true;
        else if (EqualsNoCase(name, "list_id"))
            a.needsList = true;
        else if (EqualsNoCase(name, "instance_id"))
            a.needsInstance = true;
        at = comma + 1;
    }
    return a;
}

// The arguments go by position, so a value that is absent is written as null and not left out. A
// known security id comes first; failing that, the server looks up the symbol if the report asks
// for one.
std::string CustomReportCall(int reportId, long securityId, const std::string& symbol, bool symbolAsked,
                             long listId, long instanceId, long startDate, long endDate) {
    CallBuilder b("custom_report_view");
    b.Spaced().Int(reportId);
    if (securityId > 0)
        b.Int(securityId);
    else if (symbolAsked)
        b.Call(CallBuilder("fn_get_security_id").Str(symbol));
    else
        b.Null();
    // Zero and negative values count as absent.
    auto number = [&b](long v) {
        if (v > 0)
            b.Int(v);
        else
            b.Null();
    };
    number(listId);
    number(instanceId);
    number(startDate);
    number(endDate);
    return b.Text();
}

bool LoadHandedOverList(const std::string& path, const ListHandOverServices& s) {
    auto tell = [&s](const char* text) {
        if (s.message)
            s.message(text);
    };
    if (!s.server || !s.activeList)
        return false;
    // The file is read first: one that is no list of symbols is told as
    // such, and the current list is not asked about for it.
    CLocalList list;
    // The path is checked first, so LoadFile is not called on a device, a pipe or a relative path.
    if (!HandOverPathProblem(path).empty() || !list.LoadFile(path)) {
        const std::string refused = list.FileMessage();
        tell(refused.empty() ? kTextCannotOpenList : refused.c_str());
        return false;
    }
    // Lines left out are told once; a list left empty by them says no more.
    const std::string leftOut = list.FileMessage();
    if (list.GetCount() == 0) {
        tell(leftOut.empty() ? kTextNoSymbolsInList : leftOut.c_str());
        return false;
    }
    // A false answer stops the hand-over with the active list unchanged; without the callback
    // nothing is asked.
    if (s.saveChangedList && !s.saveChangedList()) return false;
    if (!leftOut.empty()) tell(leftOut.c_str());
    return MakeActiveList(list, s);
}

bool MakeActiveList(const CLocalList& list, const ListHandOverServices& s) {
    if (!s.server || !s.activeList)
        return false;
    // A new version of the active list in an instance of its own: the old
    // one may be held by the list history (or another handle) and is never
    // emptied under it.
    CISList copy;
    copy.EnsureInstance();
    // A copy, because the call takes a pointer to a list it may change while `list` is const.
    std::vector<std::string> symbols = list.m_symbols;
    const bool uploaded = s.server->AddToWorkList(&symbols, 1, copy.m_instanceId, s.progress) != 0;
    // Called whether the upload worked or not, so the progress display is closed on both ways out.
    if (s.endProgress)
        s.endProgress();
    if (!uploaded)
        return false; // the copy's destructor releases the fresh instance
    copy.m_name = list.GetTitle();
    std::string call = BuildCall("work_list_clear", 0);
    std::unique_ptr<CResultSet> table(s.server->QueryData(call));
    copy.UpdateFromInstanceTable(table.get());
    copy.m_modified = true;

    // `old` takes over the active list's instance id before the assignment overwrites it; without
    // that the id would be lost and the instance could not be released.
    CISList& active = *s.activeList;
    CISList old;
    old.m_instanceId = active.m_instanceId;
    active = copy;
    copy.m_instanceId = -1; // the active list holds it now
    // An id of -1 means the object owns no instance, so the release below then leaves the one
    // still in use alone.
    if (old.m_instanceId > 0 && s.instanceInUse && s.instanceInUse(old.m_instanceId))
        old.m_instanceId = -1; // kept for the handle that still uses it
    old.ReleaseInstance();
    if (s.updateListCaptions)
        s.updateListCaptions();
    if (s.openChart)
        s.openChart();
    return true;
}

// Puts the bar to the upper left of the point. With x 500, y 300, a bar of 200 by 30 and a button
// height of 18, left is 500 - 8 - 200 = 292 and top is 300 - (30 + 18 + 7) = 245. At y 40 the top
// would be -15 and becomes 1; left is not limited.
BAR_POSITION ChartQuotePosition(int x, int y, int barWidth, int barHeight, int captionButtonHeight) {
    BAR_POSITION p;
    p.left = x - 8 - barWidth;
    p.top = y - (barHeight + captionButtonHeight + 7);
    if (p.top < 0)
        p.top = 1;
    return p;
}
