// The list browser's core: row cache, selection, symbol entry, history
// buttons and the popup menu's commands.
//
// [rows]      Refresh, FetchRows, row access, SelectItem
// [mouse]     clicks, opening, symbol entry, history
// [menu]      popup menu model and command dispatch
// [commands]  quick filter and sort, conditions, search, edits, files
// [thumbs]    view modes and thumbnail index
// [paste]     the application's Paste Symbol List
#include "lists/ListBrowser.h"

#include <algorithm>
#include <cctype>
#include <cstdlib>

#include "lists/LocalList.h"
#include "platform/base/Paths.h"
#include "platform/base/Prompt.h"
#include "platform/base/Symbols.h"
#include "server/CallBuilder.h"
#include "server/KestroServer.h"
#include "server/SessionText.h"

namespace {

constexpr int kMinPage = 25;

// Tests whole texts for equality, not for a part within the other; SelectItem needs the row to
// hold exactly the given symbol.
bool ContainsNoCase(const std::string& a, const std::string& b) { return session_text::EqualNoCase(a, b); }

// The base name of a path without folder and extension.
std::string FileTitle(const std::string& path) {
    // Either slash ends the folder part. Only the last extension goes, so "lists/tech.old.LST"
    // gives "tech.old", and a name whose single dot comes first, such as ".lst", stays whole.
    const size_t slash = path.find_last_of("/\\");
    std::string name = slash == std::string::npos ? path : path.substr(slash + 1);
    const size_t dot = name.rfind('.');
    if (dot != std::string::npos && dot > 0) name.erase(dot);
    return name;
}

}  // namespace

// ----- symbols from outside -----

namespace {
// The valid symbols of a clipboard text, in order; tells the user about the
// entries it skips and, with none left, "No symbols found".
bool SymbolsOfClipboardText(const std::string& text, std::vector<std::string>* symbols) {
    *symbols = CLocalList::SplitSymbolText(text);
    // The rejected entries leave the vector here, so the user may see two messages in turn: what
    // was skipped, then that nothing is left.
    const std::vector<std::string> skipped = KeepListSymbols(symbols);
    if (!skipped.empty()) pv::MessageBox(SkippedSymbolsText(skipped), pv::MB_OK | pv::MB_ICONEXCLAMATION);
    if (symbols->empty()) pv::MessageBox("No symbols found", pv::MB_OK | pv::MB_ICONEXCLAMATION);
    return !symbols->empty();
}
}  // namespace

// Clipboard, import and drop all pass through this one test, so a change here alters what each of
// them accepts.
bool IsListSymbol(const std::string& symbol) {
    return pv::IsValidSymbol(symbol);
}

std::vector<std::string> KeepListSymbols(std::vector<std::string>* symbols) {
    std::vector<std::string> skipped;
    std::vector<std::string> kept;
    // The conditional picks the vector that receives the symbol, so both keep the original order.
    // The moved-from strings are discarded when kept replaces the source.
    for (auto& s : *symbols) (IsListSymbol(s) ? kept : skipped).push_back(std::move(s));
    *symbols = std::move(kept);
    return skipped;
}

// Stored sizes get an upper bound only, while FromDialog also raises them to 64. An interval
// outside 0 to 2 becomes 1, and bars are held in range, so 5 gives 10 and 400 gives 260.
ThumbnailSettings ThumbnailSettings::FromProfile(int width, int height, int interval, int bars) {
    ThumbnailSettings s;
    s.width = std::min(width, 640);
    s.height = std::min(height, 480);
    s.interval = interval >= 0 && interval <= 2 ? interval : 1;
    s.bars = std::clamp(bars, 10, 260);
    return s;
}

// A width of 30 becomes 64 and one of 900 becomes 640. The interval is taken as given, so the
// caller has to pass a valid choice.
ThumbnailSettings ThumbnailSettings::FromDialog(int width, int height, int interval, int bars) {
    ThumbnailSettings s;
    s.width = std::clamp(width, 64, 640);
    s.height = std::clamp(height, 64, 480);
    s.interval = interval;
    s.bars = std::clamp(bars, 10, 260);
    return s;
}

// The host and the view must outlive the browser, which goes on calling both of them.
CListBrowser::CListBrowser(IListBrowserHost& host, IListBrowserView& view) : m_host(host), m_view(view) {}
CListBrowser::~CListBrowser() = default;

// The caller owns the reply. Null stands for no session as well as for a failed query.
CResultSet* CListBrowser::Query(std::string call) {
    CKestroServer* server = CISList::GetServer();
    return server ? server->Query(call, kServerData) : nullptr;
}

// ----- [rows] -----

void CListBrowser::Refresh(bool pruneThumbnails) {
    CISList& active = m_host.ActiveList();
    m_view.ScrollToTop();
    // The view is emptied before the cache, so it does not hold the old list's row count while the
    // rows are gone.
    m_view.SetItemCount(0);
    m_rows.clear();
    m_entering = false;
    m_rowsLoaded = 0;
    // Taken from the list on each refresh, which is why QuickSort sets its own value after
    // refreshing and not before.
    m_checkedSort = active.m_sortMode;
    // The count comes from the server: bounded before it sizes anything.
    m_rowCount = std::clamp(active.m_count, 0, kMaxRows);
    // FetchRows does nothing until this is set, so no rows are asked for before a first refresh
    // has fixed the count.
    m_hasCache = true;
    m_view.SetItemCount(m_rowCount);
    m_view.ScrollToTop();
    if (pruneThumbnails && m_thumbsCreated) {
        if (m_thumbIndex.empty() || m_rowCount == 0) {
            DropThumbnailIndex();
        } else {
            // Every symbol is needed to tell which thumbnails are still in use. The fetch may
            // itself call Refresh when the server's count has changed, so the loop below reads
            // m_rowCount afresh and stops at the rows present.
            FetchRows(0, m_rowCount);
            std::map<std::string, int> kept;
            std::vector<int> keep;
            for (int r = 0; r < m_rowCount && r < static_cast<int>(m_rows.size()); ++r) {
                const std::string& symbol = m_rows[static_cast<size_t>(r)].symbol;
                auto it = m_thumbIndex.find(symbol);
                if (it == m_thumbIndex.end() || kept.count(symbol)) continue;
                // Images are renumbered in row order. With AAA at 0, BBB at 1 and CCC at 2, and
                // rows CCC then AAA, keep becomes {2, 0} and the new index has CCC at 0 and AAA at
                // 1. The view must rearrange its images in the same order.
                kept[symbol] = static_cast<int>(keep.size());
                keep.push_back(it->second);
            }
            if (keep.empty()) {
                DropThumbnailIndex();
            } else {
                m_view.KeepThumbnails(keep);
                m_thumbIndex = std::move(kept);
            }
        }
    }
    if (m_viewMode == 1 && !m_thumbsCreated) CreateThumbnails();
    m_view.RedrawRows();
    // Quick-filter and find results carry a description but no title, so they show the description
    // here.
    m_view.ShowTitle(!active.m_title.empty() ? active.m_title : active.m_description);
    UpdateHistoryButtons();
}

void CListBrowser::SetTitle(const std::string& text) {
    m_view.ShowTitle(session_text::EqualNoCase(text, "(untitled)") ? std::string() : text);
}

// One row more than the view reports, and at least 25: 30 visible rows ask for 31, and 10 ask for
// 25.
int CListBrowser::PageSize() const { return std::max(m_view.RowsPerPage() + 1, kMinPage); }

void CListBrowser::FetchRows(int first, int count) {
    if (!m_hasCache) return;
    if (count < 1) count = PageSize();
    // Rows are cached from the front without gaps, so a request runs from m_rowsLoaded to the
    // target and not from first. With 50 loaded, first 100 and count 25, the target is 125 and 75
    // rows are asked for. The wide type keeps the sum from overflowing.
    const long long target = static_cast<long long>(std::max(first, 0)) + count;
    if (m_rowsLoaded >= target) return;
    const int cacheRows = ItemCount();
    const int number = static_cast<int>(std::min<long long>(target, cacheRows)) - m_rowsLoaded;
    if (number <= 0) return;
    CISList& active = m_host.ActiveList();
    std::unique_ptr<CResultSet> reply(Query(BuildCall("work_list_view", active.m_instanceId, m_rowsLoaded, number)));
    // Too few rows can mean that the list changed on the server. The count is fetched again, and
    // if it differs the cache starts over.
    if (!reply || reply->GetStoredRowCount() < number) {
        const int before = active.m_count;
        active.UpdateFromInstanceTable(nullptr);
        if (active.m_count != before) {
            Refresh(true);
            // Refresh has reset the cache, so the numbers worked out above no longer apply and the
            // reply must not be stored.
            return;
        }
    }
    int received = 0;
    if (reply) {
        const int ticker = reply->FindColumn("Ticker");
        const int company = reply->FindColumn("Company Name");
        const int id = reply->FindColumn("Security ID");
        received = std::min(reply->GetStoredRowCount(), cacheRows - m_rowsLoaded);
        // Rows are stored as they arrive; the ones a short page left out
        // read as empty.
        if (received > 0) m_rows.resize(static_cast<size_t>(m_rowsLoaded + received));
        for (int i = 0; i < received; ++i) {
            Row& row = m_rows[static_cast<size_t>(m_rowsLoaded + i)];
            row.symbol = reply->GetCell(i, ticker);
            row.company = reply->GetCell(i, company);
            row.securityId = reply->GetCell(i, id);
        }
    }
    // The whole request counts as loaded even when fewer rows came, so the gap is not asked for
    // again on each redraw. With 75 asked and 60 received, the last 15 read as empty until the
    // next refresh.
    m_rowsLoaded = std::min(cacheRows, m_rowsLoaded + std::max(number, received));
}

std::string CListBrowser::GetRowSymbol(int row) {
    if (row < 0 || row >= ItemCount()) return {};
    // A count of 0 asks for a page. The row is compared with m_rows again afterwards, since a
    // short reply or a refresh inside the fetch can leave it without data.
    if (row >= m_rowsLoaded && row < m_rowCount) FetchRows(row, 0);
    return row < static_cast<int>(m_rows.size()) ? m_rows[static_cast<size_t>(row)].symbol : std::string();
}

std::string CListBrowser::GetRowCompany(int row) {
    if (row < 0 || row >= ItemCount()) return {};
    if (row >= m_rowsLoaded && row < m_rowCount) FetchRows(row, 0);
    return row < static_cast<int>(m_rows.size()) ? m_rows[static_cast<size_t>(row)].company : std::string();
}

// Gives 0 for a row without data or with an unreadable id; OnClickRow takes anything below 1 as
// unknown.
long CListBrowser::GetRowSecurityId(int row) {
    if (row < 0 || row >= ItemCount()) return 0;
    if (row >= m_rowsLoaded && row < m_rowCount) FetchRows(row, 0);
    return row < static_cast<int>(m_rows.size()) ? std::atol(m_rows[static_cast<size_t>(row)].securityId.c_str()) : 0;
}

void CListBrowser::SelectItem(const std::string& symbol, int row) {
    if (!m_view.IsBarShown()) return;
    m_view.ClearSelectedRows();
    // The selection is already cleared, so a row outside the list is a way to select nothing.
    if (row < 0 || row >= m_rowCount) return;
    if (symbol.empty()) {
        m_view.SelectOnly(row);
        return;
    }
    // The row has to show the expected symbol still; if the list has changed since, nothing stays
    // selected.
    if (!ContainsNoCase(GetRowSymbol(row), symbol)) return;
    m_view.EnsureVisible(row);
    m_view.SelectOnly(row);
}

// ----- [mouse] -----

int CListBrowser::RowImage(int row) {
    if (!m_thumbsCreated) return -1;
    const std::string symbol = GetRowSymbol(row);
    if (symbol.empty()) return -1;
    auto it = m_thumbIndex.find(symbol);
    if (it != m_thumbIndex.end()) return it->second;
    // New images are made only in thumbnail mode, when a row's image is first asked for; list mode
    // returns those that exist. A failed one is not stored, so the next request tries again.
    if (m_viewMode != 1) return -1;
    const int image = m_view.MakeThumbnail(row, symbol);
    if (image >= 0) m_thumbIndex[symbol] = image;
    return image;
}

void CListBrowser::OnClickRow(int row) {
    if (row < 0 || row >= m_rowCount) return;
    const std::string symbol = GetRowSymbol(row);
    if (symbol.empty()) return;
    CISList& active = m_host.ActiveList();
    const long id = GetRowSecurityId(row);
    // A known id is sent directly; otherwise the server looks it up from the symbol within the
    // same call.
    std::string call = id >= 1 ? BuildCall("work_list_set_index", active.m_instanceId, id)
                               : BuildCall("work_list_set_index", active.m_instanceId,
                                           CallBuilder("fn_get_security_id").Str(symbol));
    std::unique_ptr<CResultSet> reply(Query(call));
    if (reply) active.UpdatePosition(reply.get());
}

void CListBrowser::OnOpenRow(int row) {
    if (row < 0 || row >= m_rowCount) return;
    const std::string symbol = GetRowSymbol(row);
    if (symbol.empty()) return;
    // The chart opens first; OnClickRow then moves the server's cursor to the row, so that
    // browsing goes on from the opened symbol.
    m_host.OpenChart(symbol, static_cast<int>(GetRowSecurityId(row)));
    OnClickRow(row);
}

void CListBrowser::StartSymbolEntry() {
    if (!m_hasCache) Refresh(false);
    if (m_entering) return;
    // The cache fills from the front, so the list's own rows are loaded before an extra one is
    // added behind them.
    FetchRows(0, m_rowCount);
    // Set after the fetch, because a Refresh inside it would clear the flag again.
    m_entering = true;
    // The entry row sits just past the last symbol: with 5 symbols the view gets 6 rows and the
    // one being edited has index 5.
    m_view.SetItemCount(m_rowCount + 1);
    m_view.EnsureVisible(m_rowCount);
    m_view.SelectOnly(m_rowCount);
    m_view.EditRow(m_rowCount);
}

void CListBrowser::EndSymbolEntry(const std::string& text, bool cancelled) {
    // Ends the entry once; a further report for the same row finds the flag cleared and does
    // nothing.
    if (!m_entering) return;
    // The entry row may have been asked for while it was edited: it is
    // no row of the list's until the server has the symbol.
    m_rowsLoaded = std::min(m_rowsLoaded, m_rowCount);
    auto removeExtraRow = [this]() {
        m_entering = false;
        if (static_cast<int>(m_rows.size()) > m_rowCount) m_rows.resize(static_cast<size_t>(m_rowCount));
        m_view.SetItemCount(m_rowCount);
    };
    // Cancelling or leaving the text empty is also what ends a series of entries, by clearing
    // m_addingSymbols.
    if (cancelled || text.empty()) {
        removeExtraRow();
        m_addingSymbols = false;
        return;
    }
    // On success the entry row turns into the new symbol's row, so it is not removed;
    // AddToActiveList has already raised m_rowCount to include it.
    if (AddToActiveList(text)) {
        m_entering = false;
        // The first symbol of an empty list: entry rows follow until one is cancelled.
        if (ShowAddedRow()) m_addingSymbols = true;
    } else {
        // A refused text removes the entry row but leaves m_addingSymbols set, so a running series
        // still offers the next row below.
        removeExtraRow();
    }
    if (m_addingSymbols) m_view.PostAddSymbol();
}

bool CListBrowser::AddToActiveList(const std::string& text) {
    CISList& active = m_host.ActiveList();
    active.EnsureInstance();
    std::unique_ptr<CResultSet> reply(Query(BuildCall("work_list_add", active.m_instanceId, "~", text)));
    if (reply) active.UpdateFromInstanceTable(reply.get());
    m_host.UpdateListCaptions(false, false, false);
    // Growth of the count is the test for success: if the server did not take the text as a new
    // symbol, the count stays and the list is not marked modified.
    if (active.m_count <= m_rowCount) return false;
    m_rowCount = std::min(active.m_count, kMaxRows);
    active.m_modified = true;
    return true;
}

bool CListBrowser::ShowAddedRow() {
    if (static_cast<int>(m_rows.size()) > m_rowCount) m_rows.resize(static_cast<size_t>(m_rowCount));
    // A list that just got its first symbol is rebuilt in full, and the true result tells
    // EndSymbolEntry to start a series of entries.
    if (m_rowCount == 1) {
        Refresh(true);
        return true;
    }
    m_view.SetItemCount(m_rowCount);
    // Just the added last row is wanted; FetchRows also fills in anything before it that is not
    // cached yet.
    FetchRows(m_rowCount - 1, 1);
    m_view.RedrawRows();
    return false;
}

bool CListBrowser::AddDroppedSymbol(const std::string& symbol) {
    // Refused during symbol entry, because the extra row then occupies the place where the new
    // symbol would appear.
    if (m_entering || !IsListSymbol(symbol)) return false;
    if (!m_hasCache) Refresh(false);
    if (!AddToActiveList(symbol)) return false;
    ShowAddedRow();
    // The new last row shows the symbol.
    m_view.EnsureVisible(m_rowCount - 1);
    m_view.SelectOnly(m_rowCount - 1);
    return true;
}

void CListBrowser::UpdateHistoryButtons() {
    const CListHistory& history = m_host.History();
    m_view.EnableHistoryButtons(history.CanGoBack(), history.CanGoForward());
}

void CListBrowser::OnHistoryBack() {
    // Null means that there is nothing to go back to, and the active list stays as it is.
    if (CISList* entry = m_host.History().Back(m_host.ActiveList())) {
        m_host.ActiveList() = *entry;
        m_host.UpdateListCaptions(true, false, false);
    }
}

void CListBrowser::OnHistoryForward() {
    if (CISList* entry = m_host.History().Forward(m_host.ActiveList())) {
        m_host.ActiveList() = *entry;
        m_host.UpdateListCaptions(true, false, false);
    }
}

// ----- [menu] -----

void CListBrowser::LoadMenuReplies() {
    if (m_menuRepliesAsked) return;
    // Set before the queries, so a failed one is not repeated each time the menu opens; the menu
    // shows placeholders instead. LoadDataArrays works the same way.
    m_menuRepliesAsked = true;
    m_quickFilterButtons.reset(Query(BuildCall("view_quick_filter_buttons")));
    m_quickSortButtons.reset(Query(BuildCall("view_quick_sort_buttons")));
}

void CListBrowser::LoadDataArrays() {
    if (m_dataArraysAsked) return;
    m_dataArraysAsked = true;
    m_dataArrays.reset(Query(BuildCall("lookup", "Data Array")));
}

// Builds a tree of entries whose ids RunCommand or the caller then act on. Id 0 marks submenus
// and, with an empty text, separators. A submenu for which the server gave nothing gets one
// disabled entry, so it is not empty.
std::vector<ListMenuEntry> CListBrowser::BuildPopupMenu() {
    using namespace listbar;
    LoadMenuReplies();
    LoadDataArrays();
    std::vector<ListMenuEntry> menu;
    auto item = [](std::string text, int id, bool enabled = true, bool checked = false) {
        ListMenuEntry e;
        e.text = std::move(text);
        e.id = id;
        e.enabled = enabled;
        e.checked = checked;
        return e;
    };
    // Searching, removing, clearing and copying need symbols.
    const bool symbols = m_host.ActiveList().m_count > 0;
    menu.push_back(item("Find...", kFind, symbols));
    // A server's button or sort number gives a command id only within the
    // range the commands take; it is checked before it is added to the base
    // (a number near the int limits would overflow, and one just past the
    // range would land on another command's id).
    auto command = [](int first, int number, int last) {
        // For filters last is 19: button 19 gives kQuickFilterFirst + 19, while 20 and -1 give
        // kNoCommand. The callers disable the entry by the same range.
        return number >= 0 && number <= last ? first + number : kNoCommand;
    };

    ListMenuEntry filter = item("Filter", 0);
    if (m_quickFilterButtons) {
        const int no = m_quickFilterButtons->FindColumn("button_no");
        // Without the column the loop does not run, and the placeholder below takes over.
        for (int r = 0; no >= 0 && r < m_quickFilterButtons->GetStoredRowCount(); ++r) {
            const int button = ReplyAtoi(m_quickFilterButtons->GetCell(r, no));
            filter.children.push_back(item(m_quickFilterButtons->GetField(r, "button_desc"),
                                           command(kQuickFilterFirst, button, 19),
                                           button >= 0 && button <= 19));
        }
    } else {
        filter.enabled = false;
    }
    if (filter.children.empty()) filter.children.push_back(item("Default", kQuickFilterFirst, false));
    menu.push_back(std::move(filter));

    ListMenuEntry sort = item("Sort", 0);
    if (m_quickSortButtons && m_quickSortButtons->GetStoredRowCount() > 0) {
        const int idCol = m_quickSortButtons->FindColumn("sort_config_id");
        for (int r = 0; idCol >= 0 && r < m_quickSortButtons->GetStoredRowCount(); ++r) {
            const int id = ReplyAtoi(m_quickSortButtons->GetCell(r, idCol));
            sort.children.push_back(item(m_quickSortButtons->GetField(r, "sort_config_desc"),
                                         command(kQuickSortFirst, id, 24), id >= 0 && id <= 24,
                                         id <= 24 && m_checkedSort > 0 && id == m_checkedSort));
        }
    }
    if (sort.children.empty()) sort.children.push_back(item("Default", kQuickSortFirst, false));
    menu.push_back(std::move(sort));

    ListMenuEntry conditions = item("Add Condition", 0);
    if (m_dataArrays) {
        const int idCol = m_dataArrays->FindColumn("data_array_id");
        std::string category;
        int arrayId = -1;
        // Nests category, data array and preset. A new submenu starts when the value differs from
        // the row before, so the rows have to arrive grouped; a category that returns later gets a
        // second submenu.
        for (int r = 0; r < m_dataArrays->GetStoredRowCount() && r <= 1000; ++r) {
            const std::string idText = idCol >= 0 ? m_dataArrays->GetCell(r, idCol) : std::string();
            const int id = idText.empty() ? -1 : ReplyAtoi(idText);
            if (id < 0) continue;
            const std::string cat = m_dataArrays->GetField(r, "category");
            if (conditions.children.empty() || !session_text::EqualNoCase(cat, category)) {
                conditions.children.push_back(item(cat, 0));
                category = cat;
                arrayId = -1;
            }
            auto& arrays = conditions.children.back().children;
            if (arrays.empty() || id != arrayId) {
                arrays.push_back(item(m_dataArrays->GetField(r, "data_array_desc"), 0));
                arrayId = id;
            }
            // The id carries the reply's row number, which DataArrayColumn uses to find the row
            // again, so m_dataArrays must stay the same in between. The loop's limit of 1000
            // matches the range in RunCommand.
            arrays.back().children.push_back(item(m_dataArrays->GetField(r, "range_preset_name"), kConditionFirst + r));
        }
    }
    if (conditions.children.empty()) conditions.children.push_back(item("Condition1", kConditionPlaceholder, false));
    menu.push_back(std::move(conditions));

    ListMenuEntry view = item("View", 0);
    view.children.push_back(item("List", kViewList, true, m_viewMode == 0));
    view.children.push_back(item("Thumbnails", kViewThumbnails, true, m_viewMode == 1));
    view.children.push_back(item("", 0));
    view.children.push_back(item("Thumbnail Properties", kThumbnailProperties));
    menu.push_back(std::move(view));
    menu.push_back(item("", 0));
    menu.push_back(item("Remove", kRemove, symbols));
    menu.push_back(item("Add Symbol", kAddSymbol));
    menu.push_back(item("Clear Symbols", kClearSymbols, symbols));
    menu.push_back(item("Reset List", kResetList));
    menu.push_back(item("Paste Symbols", kPaste));
    menu.push_back(item("Copy", kCopy, symbols));
    menu.push_back(item("Font...", kFont));
    menu.push_back(item("Save As...", kSaveAs));
    menu.push_back(item("Import File", kImportFile));
    menu.push_back(item("Export to File", kExportFile, symbols));
    menu.push_back(item("Edit Conditions...", kEditConditions));
    menu.push_back(item("", 0));
    menu.push_back(item("Properties", kProperties));
    return menu;
}

bool CListBrowser::RunCommand(int id, int selectedRow) {
    using namespace listbar;
    // Subtracting the base recovers the number the server gave. These limits must match those in
    // BuildPopupMenu, or an entry would be offered that is not carried out.
    if (id >= kQuickFilterFirst && id <= kQuickFilterFirst + 19) {
        QuickFilter(id - kQuickFilterFirst);
    } else if (id >= kQuickSortFirst && id <= kQuickSortFirst + 24) {
        QuickSort(id - kQuickSortFirst);
    } else if (id >= kConditionFirst && id <= kConditionFirst + 1000) {
        DataArrayColumn(id - kConditionFirst);
    } else {
        switch (id) {
            case kRemove: Remove(selectedRow); break;
            case kAddSymbol: StartSymbolEntry(); break;
            case kClearSymbols: ClearSymbols(); break;
            case kResetList: ResetList(); break;
            case kViewThumbnails: ShowThumbnails(); break;
            case kViewList: ShowList(); break;
            case kHistoryBack: OnHistoryBack(); break;
            case kHistoryForward: OnHistoryForward(); break;
            // False tells the caller that the command was not handled here; kFind, kPaste, kCopy
            // and the file and dialog entries end up here and need input from outside.
            default: return false;
        }
    }
    return true;
}

std::string CListBrowser::GetQuickFilterName(int button) {
    LoadMenuReplies();
    if (!m_quickFilterButtons) return {};
    const int no = m_quickFilterButtons->FindColumn("button_no");
    for (int r = 0; no >= 0 && r < m_quickFilterButtons->GetStoredRowCount(); ++r)
        if (ReplyAtoi(m_quickFilterButtons->GetCell(r, no)) == button)
            return m_quickFilterButtons->GetField(r, "button_desc");
    // An unknown button gives no name, and QuickFilter then leaves the description alone.
    return {};
}

// ----- [commands] -----

void CListBrowser::MakeVersion(CISList& p) {
    m_host.ActiveList() = p;
    m_host.UpdateListCaptions(true, false, true);
    // The active list now owns the instance. Without the -1, p's destructor would reset it on the
    // server, so p must not be used as a list after this.
    p.m_instanceId = -1;
}

CISList& CListBrowser::PlainSource() {
    CISList* entry = m_host.History().GetEntry(false);
    // The entry the history offers comes first, and the active list is used when there is none.
    // Quick filters and list searches both start from this source.
    return entry ? *entry : m_host.ActiveList();
}

void CListBrowser::QuickFilter(int button) {
    // A scratch handle takes the result. On an early return its destructor releases the instance,
    // and the active list has not been replaced.
    CISList p;
    p.EnsureInstance();
    CISList& source = PlainSource();
    std::unique_ptr<CResultSet> reply(
        Query(BuildCall("work_list_quick_filter", p.m_instanceId, source.m_instanceId, button)));
    if (reply) p.UpdateFromInstanceTable(reply.get());
    if (!reply || p.m_count <= 0) {
        if (m_showsFindList) {
            m_showsFindList = false;
            Refresh(true);
        }
        pv::MessageBox("None Passed", pv::MB_OK);
        return;
    }
    const std::string d = GetQuickFilterName(button);
    // Source name TECH and filter name Gainers give "TECH (Gainers)"; with no source name the
    // filter's name stands alone. p has no title, so this text is what the title shows.
    if (!d.empty()) p.m_description = source.m_name.empty() ? d : source.m_name + " (" + d + ")";
    p.m_quickFilterButton = button;
    m_checkedSort = 0;
    MakeVersion(p);
}

void CListBrowser::QuickSort(int sortId) {
    CKestroServer* server = CISList::GetServer();
    if (!server) return;
    std::string call = BuildCall("work_list_quick_sort", m_host.ActiveList().m_instanceId, sortId);
    server->Update(call, kServerData);
    // Sorting changes the server's instance in place and makes no new version. The symbols stay
    // the same and thumbnails are found by symbol, so there is nothing to prune.
    Refresh(false);
    // Has to follow Refresh, which sets the mark from the active list's own sort mode.
    m_checkedSort = sortId;
}

void CListBrowser::DataArrayColumn(int r) {
    LoadDataArrays();
    if (!m_dataArrays || r < 0 || r >= m_dataArrays->GetStoredRowCount()) return;
    const CResultSet& rows = *m_dataArrays;
    const std::string idText = rows.GetField(r, "data_array_id");
    if (idText.empty() || ReplyAtoi(idText) < 0) return;
    CISList p;
    p.EnsureInstance();
    // The condition is applied to a copy, so the active list is untouched if the call below fails.
    std::unique_ptr<CResultSet> copy(Query(BuildCall("work_list_copy", p.m_instanceId, m_host.ActiveList().m_instanceId)));
    if (copy) p.UpdateFromInstanceTable(copy.get());
    const std::string range2 = rows.GetField(r, "range_2_param");
    const std::string op2 = rows.GetField(r, "range_2_operator");
    CallBuilder call("data_array_list");
    call.Spaced()
        .Int(ReplyAtoi(idText))
        .Str(rows.GetField(r, "range_1_param"))
        .Str(rows.GetField(r, "range_1_operator"));
    // The second range counts only when both its parameter and its operator are given; otherwise
    // two nulls hold their places, so that the later arguments do not shift.
    if (!range2.empty() && !op2.empty())
        call.Str(range2).Str(op2);
    else
        call.Null().Null();
    call.Int(p.m_instanceId).Str("Add").Str(rows.GetField(r, "default_sort_order")).Int(0);
    std::unique_ptr<CResultSet> reply(Query(call));
    if (!reply) return;
    p.UpdateFromInstanceTable(reply.get());
    MakeVersion(p);
}

void CListBrowser::FindText(const std::string& text, int direction, bool asList) {
    // The same text in the same mode steps through the hits already fetched instead of searching
    // again.
    if (m_findHits && text == m_findText && asList == m_findAsList) {
        const int index = m_findHit + (direction == 1 ? -1 : 1);
        // Stepping stops at either end and does not wrap.
        if (index < 0 || index >= m_findHits->GetStoredRowCount()) return;
        m_findHit = index;
        SelectFindHit(index);
        // The first flag means later hits exist, the second earlier ones. With 3 hits, index 1
        // gives true and true, and index 2 gives false and true.
        m_view.EnableFindButtons(index < m_findHits->GetStoredRowCount() - 1, index >= 1);
        return;
    }
    m_findHit = 0;
    m_findText = text;
    CISList p;
    p.EnsureInstance();
    // "ab" is sent as "%ab%", while a text with its own percent sign, such as "ab%", is sent
    // unchanged.
    m_findPattern = text.find('%') != std::string::npos ? text : "%" + text + "%";
    m_findHits.reset();
    CISList& source = asList ? PlainSource() : m_host.ActiveList();
    const int sourceInstance = source.m_instanceId;
    m_findHits.reset(Query(CallBuilder("work_list_filter").Spaced().Int(sourceInstance).Str(m_findPattern).Null()));
    const int hits = m_findHits ? m_findHits->GetStoredRowCount() : 0;
    if (hits < 1) {
        m_findHits.reset();
        m_view.EnableFindButtons(false, false);
        pv::MessageBox("Text not found", pv::MB_OK | pv::MB_ICONEXCLAMATION);
        return;
    }
    // The earlier call, with null in place of a target, fetched the hits for stepping; this one
    // has the server put them into p's instance, which can then become the active list.
    std::unique_ptr<CResultSet> reply(Query(BuildCall("work_list_filter", sourceInstance, m_findPattern, p.m_instanceId)));
    if (reply) p.UpdateFromInstanceTable(reply.get());
    if (asList && reply && p.m_count > 0) {
        m_showsFindList = true;
        m_findAsList = true;
        p.m_isFindResult = true;
        p.m_description = "find - " + text;
        MakeVersion(p);
    } else {
        // With no result list the hits are shown within the active list, and SelectFindHit must go
        // by their sort_order.
        m_findAsList = false;
    }
    // Comes after MakeVersion, so that the row is picked in the list now active.
    SelectFindHit(0);
    m_view.EnableFindButtons(hits > 1, false);
}

void CListBrowser::SelectFindHit(int hit) {
    int row = -1;
    if (m_findAsList) {
        // The list holds just the hits here, so hit n is row n.
        row = hit;
    } else if (m_findHits && m_findHits->FindColumn("sort_order") >= 0) {
        // 1-based; a number at the int limit is no row either.
        const int order = ReplyAtoi(m_findHits->GetField(hit, "sort_order"));
        row = order > 0 ? order - 1 : -1;
    }
    if (row < 0 || row >= m_rowCount) return;
    m_view.ClearSelectedRows();
    m_view.EnsureVisible(row);
    m_view.SelectOnly(row);
}

void CListBrowser::Remove(int selectedRow) {
    if (selectedRow < 0 || selectedRow >= m_rowCount) return;
    const std::string symbol = GetRowSymbol(selectedRow);
    if (symbol.empty()) return;
    CKestroServer* server = CISList::GetServer();
    if (!server) return;
    CISList& active = m_host.ActiveList();
    CISList p;
    p.EnsureInstance();
    std::string copy = BuildCall("work_list_copy", p.m_instanceId, active.m_instanceId);
    server->Update(copy, kServerData);
    // The new version keeps the names and m_listId, so it can be saved over the same stored list.
    // The count copied along is corrected by the table read below.
    p.CopyProperties(active);
    std::vector<std::string> symbols{symbol};
    server->DeleteFromWorkList(&symbols, p.m_instanceId);
    p.m_modified = true;
    p.UpdateFromInstanceTable(nullptr);
    MakeVersion(p);
}

void CListBrowser::ClearSymbols() {
    CISList& active = m_host.ActiveList();
    if (active.m_instanceId < 1) return;
    // Works on the active instance itself, whereas Remove edits a copy and makes a new version.
    active.ClearDetail();
    m_host.UpdateListCaptions(false, false, true);
    Refresh(true);
}

void CListBrowser::ResetList() {
    // The host can refuse, and then nothing is cleared.
    if (!m_host.SaveModifiedFiles(1)) return;
    m_host.ActiveList().Reset(2);
    m_host.UpdateListCaptions(true, false, false);
    Refresh(true);
}

void CListBrowser::Paste(const std::string& clipboardText) {
    std::vector<std::string> symbols;
    if (!SymbolsOfClipboardText(clipboardText, &symbols)) return;
    // Adds behind the symbols already in the active list; PasteSymbolList builds a new list
    // instead.
    if (!m_host.ActiveList().AddSymbols(&symbols, false)) return;
    m_host.UpdateListCaptions(false, false, true);
    Refresh(true);
}

std::string CListBrowser::CopyText() {
    // Rows are cached as they are needed, so all of them must be loaded before copying. Any that
    // did not arrive become lines with empty fields, which keeps one line per row.
    FetchRows(0, m_rowCount);
    std::string text;
    for (int r = 0; r < m_rowCount; ++r) {
        static const Row kEmpty;
        const Row& row = r < static_cast<int>(m_rows.size()) ? m_rows[static_cast<size_t>(r)] : kEmpty;
        text += row.symbol + "\t" + row.company + "\r\n";
    }
    return text;
}

void CListBrowser::ImportFile(const std::string& path) {
    CLocalList local;
    if (!local.LoadFile(path)) {
        const std::string refused = local.FileMessage();
        pv::MessageBox(refused.empty() ? "Unable to load stock list " + pv::FileNameText(path) : refused,
                       pv::MB_OK | pv::MB_ICONERROR);
        return;
    }
    local.TellFileMessage();
    // Filtering works on a copy, so the loaded file's own symbols stay whole.
    std::vector<std::string> symbols = local.m_symbols;
    const std::vector<std::string> skipped = KeepListSymbols(&symbols);
    if (!skipped.empty()) pv::MessageBox(SkippedSymbolsText(skipped), pv::MB_OK | pv::MB_ICONEXCLAMATION);
    CKestroServer* server = CISList::GetServer();
    if (!server) return;
    CISList p;
    p.EnsureInstance();
    if (!server->AddToWorkList(&symbols, 1, p.m_instanceId)) return;
    const std::string title = local.GetStoredTitle();
    // A file without a title of its own, or with the placeholder one, is named after the file:
    // "lists/tech.LST" gives "tech".
    p.m_title = title.empty() || session_text::EqualNoCase(title, "(untitled)") ? FileTitle(path) : title;
    p.m_modified = true;
    // Taken from the symbols sent, without another query to the server.
    p.m_count = static_cast<int>(symbols.size());
    MakeVersion(p);
}

void CListBrowser::ExportFile(std::string path) {
    CKestroServer* server = CISList::GetServer();
    if (!server) return;
    const CISList& active = m_host.ActiveList();
    std::vector<std::string> symbols;
    // The symbols come from the server and not from the row cache, so rows not loaded yet are
    // exported too.
    server->GetWorkListSymbols(&symbols, active.m_instanceId);
    CLocalList local;
    for (const auto& s : symbols)
        if (!s.empty()) local.AddSymbol(s);
    local.SetTitle(active.m_title);
    const size_t slash = path.find_last_of('/');
    // Only the part after the last slash is searched for a dot: "a.b/tech" becomes "a.b/tech.LST",
    // and "tech.txt" stays.
    if (path.find('.', slash == std::string::npos ? 0 : slash + 1) == std::string::npos) path += ".LST";
    local.SaveFile(path);
}

// ----- [thumbs] -----

void CListBrowser::DropThumbnailIndex() {
    // The index stores the view's image numbers, so the images and the index have to go together.
    m_view.DropThumbnails();
    m_thumbIndex.clear();
    m_thumbsCreated = false;
}

void CListBrowser::CreateThumbnails() {
    m_thumbsCreated = true;
    m_thumbIndex.clear();
    m_view.DropThumbnails();
    // Makes images for the first two rows only; RowImage makes the others when they are asked for.
    for (int r = 0; r < std::min(2, m_rowCount); ++r) {
        const std::string symbol = GetRowSymbol(r);
        if (symbol.empty() || m_thumbIndex.count(symbol)) continue;
        const int image = m_view.MakeThumbnail(r, symbol);
        if (image >= 0) m_thumbIndex[symbol] = image;
    }
}

void CListBrowser::ShowThumbnails() {
    if (m_viewMode == 1) return;
    m_viewMode = 1;
    // Existing images are used again, since ShowList does not drop them when it leaves this mode.
    if (!m_thumbsCreated) CreateThumbnails();
    m_view.ShowViewMode(1);
    m_view.RedrawRows();
}

void CListBrowser::ShowList() {
    if (m_viewMode == 0) return;
    m_viewMode = 0;
    m_view.ShowViewMode(0);
    m_view.RedrawRows();
}

void CListBrowser::SetThumbnailSettings(const ThumbnailSettings& settings) {
    m_thumbs = settings;
    // The old images were made with the old settings. RowImage gives none until they are created
    // again, which in thumbnail mode takes a Refresh.
    DropThumbnailIndex();
}

// ----- [paste] -----

void PasteSymbolList(IListBrowserHost& host, bool hasText, const std::string& clipboardText) {
    // The host deals with modified lists before the clipboard is looked at, so this happens even
    // when there is no text to paste.
    if (!host.SaveModifiedFiles(1)) return;
    if (!hasText) return;
    std::vector<std::string> symbols;
    if (!SymbolsOfClipboardText(clipboardText, &symbols)) return;
    CKestroServer* server = CISList::GetServer();
    if (!server) return;
    CISList list;
    list.EnsureInstance();
    if (!server->AddToWorkList(&symbols, 1, list.m_instanceId)) return;
    list.m_modified = true;
    list.m_count = static_cast<int>(symbols.size());
    host.ActiveList() = list;
    host.UpdateListCaptions(true, false, true);
    // The active list has taken over the instance, so the local handle must give it up before its
    // destructor runs.
    list.m_instanceId = -1;
}

void CListBrowser::FillSaveAsDialog(CSaveListModel* d) {
    const CISList& active = m_host.ActiveList();
    d->FillFrom(active);
    // Starts from the active list's values, then removes title, name, id and access, so that
    // saving creates a list of its own.
    d->m_title.clear();
    d->m_name.clear();
    d->m_listId = 0;
    d->m_access = 0;
    d->m_saveAsMode = 1;
}

void CListBrowser::FillPropertiesDialog(CSaveListModel* d) {
    d->FillFrom(m_host.ActiveList());
    d->m_propertiesMode = 1;
}

void CListBrowser::FinishSaveDialog(const CSaveListModel& d, SaveListCaller caller) {
    CISList& active = m_host.ActiveList();
    // The sequence works on the active list itself, so the titles used below are read from it
    // afterwards. The outcome's parts are tested separately, as a failure text does not rule out a
    // title to show.
    const SAVE_LIST_OUTCOME out = RunSaveListSequence(active, d, caller);
    if (!out.failure.empty()) pv::MessageBox(out.failure, pv::MB_OK | pv::MB_ICONEXCLAMATION);
    if (out.showTitle) m_host.ShowListInCombo(active.m_title);
    if (out.listId > 0) SetTitle(active.m_title);
    m_host.UpdateListCaptions(false, false, false);
}
