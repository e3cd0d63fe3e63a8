// The application object's services over the server work lists, the main
// frame and the current security.
#include "shell/KestroApp.h"
#include "shell/WebLinkOpen.h"

#include "shell/FrameMessages.h"
#include "shell/KestroConfig.h"
#include "shell/StatusBarModel.h"
#include "lists/LocalList.h"
#include "platform/base/Prompt.h"
#include "quotes/QuoteHub.h"
#include "series/ChartMacro.h"
#include "server/CallBuilder.h"
#include "server/ResultSet.h"

#include <functional>
#include <memory>

namespace {

// The name the list captions and the "Load List" combo show: the title, or
// the name, or the caption of a derived list.
std::string ListCaption(const CISList& list) {
    if (!list.m_title.empty()) return list.m_title;
    if (!list.m_name.empty()) return list.m_name;
    return list.m_description;
}

// A query that came back without a set failed when the request failed or
// the server answered with an error text (a set without rows is no failure).
bool QueryFailed(const CKestroServer& server, const std::string& callAfter) {
    // callAfter has to be the very string that was passed to QueryDataEx, read again after the
    // call, because the error text comes back in it. A null set therefore counts as a plain "no
    // rows" only when the request went through and that string is now empty.
    return server.m_lastQueryFailed || !callAfter.empty();
}

// Yes, No or Cancel to one save question; false for Cancel or a refused
// save.
bool AskToSave(const char* question, const std::function<bool()>& save) {
    const int answer = pv::MessageBox(question, pv::MB_YESNOCANCEL | pv::MB_ICONQUESTION);
    if (answer == pv::IDCANCEL) return false;
    // No gives true without running save, so the caller goes on and drops the changes. Yes gives
    // whatever save returns, so a refused save stops the caller just as Cancel does.
    return answer != pv::IDYES || save();
}

} // namespace

// The two status panes are written on every call that gets past the first test. reset and push
// count only together with refresh; with refresh 0 the call goes no further than the list viewer's
// title and leaves the history alone.
void CKESTROApp::UpdateListCaptions(int refresh, int reset, int push) {
    if (!m_frame.setStatusPaneText) return; // no main frame
    const bool showPosition = m_frame.listPositionShown && m_frame.listPositionShown();
    m_frame.setStatusPaneText(StatusPane::kListCount,
                              ListCountCaption(m_activeList.m_count, m_activeList.m_position, showPosition), false);
    m_frame.setStatusPaneText(StatusPane::kWorkList, StatusWorkListText(m_workList.m_count), true);
    if (refresh) {
        // Clearing has to come before pushing: with both flags set, the history starts afresh with
        // the present active list, while the other order would wipe the entry just pushed.
        if (reset) ClearListHistory();
        if (push) PushListHistory();
        if (m_frame.refreshListViewer) m_frame.refreshListViewer(reset != 0);
        if (m_frame.setListComboFile) m_frame.setListComboFile(ListCaption(m_activeList));
    } else if (m_frame.setListViewerTitle) {
        m_frame.setListViewerTitle(ListCaption(m_activeList));
    }
}

// Loads the stored filter on the server, runs it from the active list's instance into a new one,
// then works out the count and makes the result the active list. The return value is 1 on every
// path; a failure shows only as a message box and an unchanged active list contents.
int CKESTROApp::RunServerFilter(int filterId, const std::string& name, int listId, int report) {
    CISList result;
    result.EnsureInstance();
    // The title is built while m_activeList is still the source list; after the assignment further
    // down its caption would be that of the result.
    result.m_title = FilterRunTitle(name, ListCaption(m_activeList));
    m_activeList.EnsureInstance();

    int unused = 0;
    std::string call = BuildCall("work_filter_load", filterId);
    std::unique_ptr<CResultSet> set(m_server.QueryDataEx(call, &unused));
    if (!set) {
        pv::MessageBox("Unable to load " + name + " into work filter", pv::MB_ICONEXCLAMATION);
        return 1;
    }
    set.reset();

    // A filter that fails on the server (execute or count) keeps the active
    // list: an empty result must not stand in for it.
    auto failed = [&](const std::string& why) {
        std::string text = "Unable to run " + name + " on the server; the active list is unchanged.";
        if (!why.empty()) text += "\n\n" + why;
        pv::MessageBox(text, pv::MB_ICONEXCLAMATION);
        return 1;
    };
    CallBuilder execute("work_filter_execute");
    // A list id of 0 stands for "no list" and goes to the server as a null argument, not as the
    // number 0.
    if (listId != 0)
        execute.Int(listId);
    else
        execute.Null();
    // Both instance ids go into the call, the source first and the target second, which is why
    // EnsureInstance ran on both lists beforehand.
    execute.Str("N").Int(m_activeList.m_instanceId).Int(result.m_instanceId).Str("Y");
    call = execute.Text();
    set.reset(m_server.QueryDataEx(call, &unused));
    int count = 0;
    if (set) {
        const int rows = set->GetStoredRowCount();
        // The last row's figure is taken: with three rows whose "remaining" values are 500, 120
        // and 37, rows - 1 is 2 and count becomes 37. Without rows or without that column count
        // stays 0 for now.
        if (rows > 0 && set->FindColumn("remaining") >= 0) set->GetIntField(rows - 1, "remaining", &count);
    } else if (QueryFailed(m_server, call)) {
        // If the string still equals the command that was sent, the server put no text of its own
        // into it, and showing it would only show the command; the session's LastFailure is used
        // then.
        return failed(call != execute.Text() ? call : m_server.LastFailure());
    }
    set.reset();

    call = BuildCall("work_list_clear", 0);
    set.reset(m_server.QueryDataEx(call, &unused));
    if (!set && QueryFailed(m_server, call)) return failed(m_server.LastFailure());
    // The answer to this call is searched for the row of the new instance, and its security_count
    // replaces the figure from the execute step. When there is no such row, the earlier figure
    // stands.
    const int row = CISList::FindInstanceRow(set.get(), result.m_instanceId);
    if (row >= 0) set->GetIntField(row, "security_count", &count);
    set.reset();

    result.m_count = count;
    result.m_modified = true;
    // The copy must come before UpdateListCaptions, which reads m_activeList for the captions and
    // for the history entry. Its flags 1, 0, 1 push the filtered list and keep the older entries,
    // so the user's earlier lists stay in the history.
    m_activeList = result;
    UpdateListCaptions(1, 0, 1);
    result.m_instanceId = -1; // the active list holds it now
    if (report) pv::MessageBox(FilterPassedText(count), pv::MB_OK);
    return 1;
}

// Both out parameters may be null. They are filled even when Next yields nothing, with an empty
// symbol and whatever id Next left, which starts at -1. The title and the stored history position
// change only when there was a symbol.
std::string CKESTROApp::BrowseNext(std::string* symbol, int* id) {
    int securityId = -1;
    const std::string next = m_activeList.Next(&securityId);
    if (symbol) *symbol = next;
    if (id) *id = securityId;
    if (!next.empty()) {
        if (m_frame.setListViewTitle) m_frame.setListViewTitle(next, m_activeList.m_position);
        SaveListHistoryPosition();
    }
    return next;
}

std::string CKESTROApp::BrowsePrevious(std::string* symbol, int* id) {
    int securityId = -1;
    const std::string prev = m_activeList.Prev(&securityId);
    if (symbol) *symbol = prev;
    if (id) *id = securityId;
    if (!prev.empty() && m_frame.setListViewTitle) m_frame.setListViewTitle(prev, m_activeList.m_position);
    return prev;
}

int CKESTROApp::GetActiveListCount() const { return m_activeList.m_count; }

// ChooseSymbolToOpen decides between the pending symbol and the active list. Only the FromList
// case touches the list: a non-zero current asks for its Current entry, zero for its Next one, and
// the position is then kept in the history.
std::string CKESTROApp::GetSymbolToOpen(std::string* symbol, int* id, int current) {
    const SYMBOL_TO_OPEN choice = ChooseSymbolToOpen(m_pendingSymbol.symbol, m_pendingSymbol.id, m_activeList.m_count);
    std::string result = choice.symbol;
    int securityId = choice.id;
    if (choice.source == SYMBOL_TO_OPEN::FromList) {
        // The id that came with the choice is dropped first, so that it cannot be paired with a
        // symbol read from the list.
        securityId = -1;
        result = current ? m_activeList.Current(&securityId) : m_activeList.Next(&securityId);
        SaveListHistoryPosition();
    }
    if (symbol) *symbol = result;
    if (id) *id = securityId;
    return result;
}

void CKESTROApp::ClearListHistory() { m_listHistory.Clear(m_activeList); }

void CKESTROApp::PushListHistory() { m_listHistory.Push(m_activeList); }

void CKESTROApp::SaveListHistoryPosition() {
    // The newest entry is the last one, so with three entries index 2 is updated. Only the
    // position is copied; if Entry gives null nothing is written.
    if (CISList* newest = m_listHistory.Entry(m_listHistory.Count() - 1)) newest->m_position = m_activeList.m_position;
}

// Asks about the list, then the filter, then the macro. Kind 0 covers all three, 1 the list and 2
// the filter; any other kind asks nothing and gives true. The first Cancel or refused save returns
// false at once, but a save already made is not undone: Yes for the list and Cancel for the filter
// leaves the list saved. Callers must test the result before they discard anything.
bool CKESTROApp::SaveModifiedFiles(int kind) {
    if (!g_config.GetStartupOption(2)) return true; // "Prompt to save file changes" is off
    // Only the low 16 bits of kind count, so 65537 is handled as 1 and 65536 as 0.
    kind = static_cast<std::int16_t>(kind);
    // Every changed active list is asked about, stored or not: a typed,
    // pasted or imported list is lost otherwise.
    if ((kind == 0 || kind == 1) && m_activeList.m_modified &&
        !AskToSave("Current Stock List has changed.  Save Stock List?", [this] { return SaveActiveList(); }))
        return false;
    if (kind == 1) return true;
    if ((kind == 0 || kind == 2) && m_activeFilter.m_modified &&
        !AskToSave("Current Filter has changed.  Save Filter?", [this] { return SaveActiveFilter(); }))
        return false;
    if (kind == 2) return true;
    // A macro is asked about when it has a file to be saved to.
    if (kind == 0 && g_chartMacro.m_modified && !g_chartMacro.m_path.empty() &&
        !AskToSave("Current Chart Macro has changed.  Save Chart Macro?",
                   [] { return g_chartMacro.SaveFile(g_chartMacro.m_path); }))
        return false;
    return true;
}

bool CKESTROApp::SaveModifiedListAndMacro() { return SaveModifiedFiles(0); }

bool CKESTROApp::SaveActiveList() {
    CISList& list = m_activeList;
    CSaveListModel dialog;
    dialog.FillFrom(list);
    // A frame without this dialog is treated like a cancelled dialog. The false travels back
    // through AskToSave, so the action that wanted to discard the list stops.
    if (!m_frame.saveListDialog || !m_frame.saveListDialog(&dialog)) return false;
    const SAVE_LIST_OUTCOME out = RunSaveListSequence(list, dialog, SaveListCaller::SaveActive);
    if (!out.failure.empty()) pv::MessageBox(out.failure, pv::MB_OK | pv::MB_ICONEXCLAMATION);
    if (out.showTitle && m_frame.setListComboFile) m_frame.setListComboFile(ListCaption(list));
    // With all flags 0 this renews the counts and the viewer title; saving adds no history entry.
    UpdateListCaptions(0, 0, 0);
    // A save the server refused (no list id came back) is no save: the
    // question that asked for it stops its action, so nothing is lost.
    if (out.written && !out.showTitle) {
        // When the sequence gave a reason, it was already shown above; this general text is for a
        // refusal without one, so the user sees one message either way.
        if (out.failure.empty())
            pv::MessageBox("Unable to save the stock list on the server", pv::MB_OK | pv::MB_ICONEXCLAMATION);
        return false;
    }
    return true;
}

void CKESTROApp::OnResetFiles() {
    // This must stay first, since all that follows discards the user's work. On Cancel nothing has
    // been touched yet.
    if (!SaveModifiedFiles(0)) return;
    m_activeList.Reset(2);
    m_localList.ResetContents();
    m_reportFormat.ResetContents();
    m_activeFilter.ResetContents();
    std::string call = BuildCall("work_filter_clear", 1);
    int unused = 0;
    // The caller owns the set that QueryDataEx returns. Nothing in it is needed here, and deleting
    // a null pointer is harmless.
    delete m_server.QueryDataEx(call, &unused);
    m_activeCustomFilter.ResetContents();
    if (m_frame.refreshMacroCombo) m_frame.refreshMacroCombo();
    OnCloseAll();
    if (m_frame.setListComboFile) m_frame.setListComboFile("");
    if (m_frame.refreshListViewer) m_frame.refreshListViewer(true);
    UpdateListCaptions(0, 1, 1);
}

// The struct holds pointers to this object's members and lambdas that capture this, so it must not
// outlive the application object. instanceInUse lets the opener find out whether a history entry
// still refers to a server instance.
ListHandOverServices CKESTROApp::MakeListOpenServices() {
    ListHandOverServices s;
    s.server = &m_server;
    s.activeList = &m_activeList;
    s.updateListCaptions = [this] { UpdateListCaptions(1, 0, 1); };
    s.instanceInUse = [this](int instance) { return m_listHistory.Holds(instance); };
    s.openChart = [this] {
        if (m_frame.createChart) m_frame.createChart();
    };
    return s;
}

void CKESTROApp::SetCurrentSymbol(const std::string& symbol, int id, const CURRENT_CHART* chart) {
    if (symbol.empty()) return;
    const bool hasRecord = chart && chart->hasRecord;
    // This test also keeps the web links below from opening again each time the same security is
    // selected.
    if (IsCurrentSecurity(symbol, id, m_currentSymbol.symbol, m_currentSymbol.id, hasRecord,
                          hasRecord ? chart->recordId : -1)) {
        // The stock profile would take the chart's record here; it is not
        // built yet, so the same security again changes nothing.
        return;
    }
    m_currentSymbol.symbol = symbol;
    // A positive id from the caller wins over the chart's record, and -1 means neither is known.
    // With id 0 and a chart record 512 the result is 512; with id 77 and the same chart it is 77.
    m_currentSymbol.id = hasRecord ? chart->recordId : -1;
    if (id > 0) m_currentSymbol.id = id;
    // m_currentSymbol is complete before the frame is told, so a handler that reads it back finds
    // the new security.
    if (m_frame.onCurrentSymbolChanged) m_frame.onCurrentSymbolChanged(symbol, m_currentSymbol.id);

    OpenBrowseWebLinks(symbol, chart ? chart->securityName : std::string(), chart ? chart->cik : std::string());
}

void OpenBrowseWebLinks(const std::string& symbol, const std::string& company, const std::string& cik) {
    const APP_FRAME_SERVICES& frame = theApp.m_frame;
    if (!g_config.m_enableWebLink || g_config.m_webLinks.empty() || !frame.openUrl) return;
    for (size_t i = 0; i < g_config.m_webLinks.size(); ++i) {
        // Delimiters belong to links by index, and their list may be shorter: with three links and
        // two delimiters the third link gets an empty one.
        const std::string delimiter =
            i < g_config.m_webLinkDelimiters.size() ? g_config.m_webLinkDelimiters[i] : std::string();
        const std::string url = ExpandWebLink(g_config.m_webLinks[i], delimiter, symbol, company, cik);
        if (!url.empty())
            frame.openUrl(url);
        else if (!g_config.m_webLinks[i].empty() && frame.setStatusPaneText)
            frame.setStatusPaneText(0, "A web link that is not an http or https address was not opened", false);
    }
}

void CKESTROApp::EnterSymbol(int character) {
    if (m_frame.enterSymbol) m_frame.enterSymbol(character);
}

void CKESTROApp::OpenChart(const std::string& symbol, int id) {
    if (m_frame.showSymbolInChart) m_frame.showSymbolInChart(symbol, id);
}

void CKESTROApp::LoadSymbolInCharts(const std::string& symbol, int id) {
    if (m_frame.loadSymbolInCharts) m_frame.loadSymbolInCharts(symbol, id);
}

void CKESTROApp::SetChartBand(const std::string& symbol, int listId, int add, std::uint32_t colour) {
    if (m_frame.setChartBand) m_frame.setChartBand(symbol, listId, add, colour);
}

void CKESTROApp::SetStatusPaneText(int paneId, const std::string& text, int resize) {
    if (m_frame.setStatusPaneText) m_frame.setStatusPaneText(paneId, text, resize != 0);
}

void CKESTROApp::SetDocumentsFolder(const std::string& folder) {
    if (folder.empty()) return;
    g_config.SetDocumentsPath(folder, 1);
    if (m_frame.refreshMacroCombo) m_frame.refreshMacroCombo();
}

void CKESTROApp::SetPopupQuote(int ownerId, int x, int y, int kind) {
    // The chart views feed the "Chart Quote" and "Chart Area" bars
    // themselves (g_chartServices.setPopupData); here only the point is kept.
    if (kind < 10) m_popupQuote = {ownerId, x, y};
}

// Only the owner that stored the last point gets it back. For another owner the result is false
// and *x and *y are left unwritten, so callers need to test it first.
bool CKESTROApp::GetPopupQuotePos(int ownerId, int* x, int* y) const {
    if (ownerId != m_popupQuote.ownerId) return false;
    if (x) *x = m_popupQuote.x;
    if (y) *y = m_popupQuote.y;
    return true;
}

void CKESTROApp::OnCloseAll() {
    // The activation setting is 0 only while the child windows close, and the user's value is put
    // back afterwards. It has to be read before it is overwritten.
    const int activation = g_config.m_chartActivation;
    g_config.m_chartActivation = 0;
    if (m_frame.closeAllChildren) m_frame.closeAllChildren();
    g_config.m_chartActivation = activation;
}

ABOUT_LINES CKESTROApp::AboutLines() const {
    const bool feed = m_quoteFactory && m_quoteFactory->m_feedMode != 0;
    const bool outside = g_config.m_qsDtn != 0;
    return AboutServerLines(feed, outside, m_server.m_logonHost, m_server.m_onBackup != 0, m_server.m_backupHost,
                            m_server.m_dataHost);
}

bool CKESTROApp::OpenDocumentFile(const std::string& path) {
    if (!IsListFilePath(path)) return false;
    return LoadHandedOverList(path, MakeListOpenServices());
}

// Hands the list combo everything it needs as closures over this object, so the host must not
// outlive it. query returns an owning raw pointer and takes the call by reference, so an error
// text can come back in the same string.
ListComboHost CKESTROApp::MakeListComboHost() {
    ListComboHost h;
    h.query = [this](std::string& call) {
        int unused = 0;
        return m_server.QueryDataEx(call, &unused);
    };
    h.showHiddenLists = [] { return g_config.m_showHiddenLists != 0; };
    h.activeListName = [this] { return ListCaption(m_activeList); };
    h.listTypeOf = [this](const std::string& type) {
        const int id = m_server.LoadListTypes(type.c_str());
        // An unknown type falls back to list type 1: an id of 0 or -1 becomes 1, while 4 stays 4.
        return id > 0 ? id : 1;
    };
    h.saveModifiedList = [this] { return SaveModifiedFiles(1); };
    h.loadActiveList = [this](int listId) { return m_activeList.Load(listId, true); };
    h.applyProperties = [this](const std::string& itemText, const LIST_ROW_PROPERTIES& p) {
        CISList& l = m_activeList;
        l.m_title = itemText;
        // A row without a name of its own takes the item text for both title and name. The last
        // date and the list set are replaced only when the row carries them; otherwise the list
        // keeps what it had.
        l.m_name = p.name.empty() ? itemText : p.name;
        l.m_access = p.access;
        l.m_listType = p.listType;
        l.m_editable = p.editable;
        l.m_sendTo = p.sendTo;
        l.m_history = p.history;
        l.m_static = p.isStatic;
        l.m_sticky = p.sticky;
        l.m_color = p.color;
        if (p.hasLastDate) l.m_lastDate = p.lastDate;
        if (p.hasListSet) l.m_listSetId = p.listSet;
    };
    h.activeListPosition = [this] { return m_activeList.m_position; };
    h.askContinueBrowsing = [] {
        return pv::MessageBox("Continue browsing list from previous position?", pv::MB_YESNO | pv::MB_ICONQUESTION) ==
               pv::IDYES;
    };
    h.restartBrowsing = [this] {
        // Both sides are set back together, the local position to -1 and the server's index to
        // null, so that they do not disagree about where browsing stands.
        m_activeList.m_position = -1;
        std::string call = CallBuilder("work_list_set_index").Spaced().Int(m_activeList.m_instanceId).Null().Text();
        m_server.Update(call, 0);
    };
    h.resetActiveList = [this] { m_activeList.Reset(2); };
    h.updateListCaptions = [this](bool refresh, bool reset, bool push) { UpdateListCaptions(refresh, reset, push); };
    h.clearListHistory = [this] { ClearListHistory(); };
    h.showListViewer = [this] {
        if (m_frame.showListViewer) m_frame.showListViewer();
    };
    return h;
}
