#pragma once
// The list browser's core: everything the "List Viewer" docking bar decides,
// without a window toolkit. The bar (listbar/IListView) is a thin window
// over it: a virtual list control that asks this core for row texts, and a
// popup menu whose commands end here.
//
// Rows. The bar shows the active list (a CISList the host gives); the
// securities stay on the server. The row cache holds one entry per row of
// the list, filled from the top in pages by "work_list_view(instance, first,
// count)": a page is the rows the control shows plus one, at least 25. A
// row far down is loaded together with every row above it, in one call.
// A short or missing page makes the list's count be read again; a changed
// count refreshes the bar.
//
// New versions. Most commands that change the list build a new work-list
// instance from it, make that the active list (assignment, then the maker
// gives its instance up) and push it onto the list history, so the back
// button returns to the list as it was. A command that fails before the
// hand-over leaves the active list untouched; the scratch handle releases
// its instance.
//
// Every call text is built with CallBuilder; symbols from the clipboard or a
// file are checked with IsListSymbol first.
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "lists/ISList.h"
#include "platform/base/Symbols.h"
#include "lists/ListHistory.h"
#include "lists/SaveList.h"
#include "server/ResultSet.h"

// What the bar needs of the application (the program fills it over theApp).
class IListBrowserHost {
public:
    virtual ~IListBrowserHost() = default;
    virtual CISList& ActiveList() = 0;
    virtual CListHistory& History() = 0;
    // Refreshes the list captions; with `refresh` the history is cleared
    // (`reset`) or pushed (`push`) and the bar refreshed.
    virtual void UpdateListCaptions(bool refresh, bool reset, bool push) = 0;
    // Opens the symbol in a chart.
    virtual void OpenChart(const std::string& symbol, int securityId) = 0;
    // Asks to save a changed stock list (kind 1); false when the user
    // cancelled or the save failed.
    virtual bool SaveModifiedFiles(int kind) = 0;
    // The space bar: browses the topmost chart frame to the next stock;
    // false when there is no chart frame.
    virtual bool BrowseNextInTopChart() { return false; }
    // The main frame's list combo shows a list title.
    virtual void ShowListInCombo(const std::string& /*title*/) {}
};

// What the core asks of the window. Every operation does nothing by default.
class IListBrowserView {
public:
    virtual ~IListBrowserView() = default;
    // Rows the list control shows in one page.
    virtual int RowsPerPage() const { return 0; }
    virtual bool IsBarShown() const { return true; }
    virtual void SetItemCount(int /*count*/) {}
    virtual void ScrollToTop() {}
    virtual void EnsureVisible(int /*row*/) {}
    virtual void SelectOnly(int /*row*/) {}
    virtual void ClearSelectedRows() {}
    virtual void RedrawRows() {}
    virtual void ShowTitle(const std::string& /*text*/) {}
    virtual void EnableHistoryButtons(bool /*back*/, bool /*forward*/) {}
    // Opens the in-place editor on `row` (a symbol being entered).
    virtual void EditRow(int /*row*/) {}
    // Posts the next symbol entry (WM_APP+3).
    virtual void PostAddSymbol() {}
    // The Find dialog's Next and Previous buttons (while it is open).
    virtual void EnableFindButtons(bool /*next*/, bool /*previous*/) {}
    // Thumbnails: drop every image; keep only the images at `keep` (their
    // old numbers, in order: they become 0, 1, ...); make the image of a row.
    virtual void DropThumbnails() {}
    virtual void KeepThumbnails(const std::vector<int>& /*keep*/) {}
    virtual int MakeThumbnail(int /*row*/, const std::string& /*symbol*/) { return -1; }
    // The view switched between report (0) and thumbnail (1) view.
    virtual void ShowViewMode(int /*mode*/) {}
};

// One entry of the bar's popup menu.
struct ListMenuEntry {
    std::string text;  // empty: a separator
    int id = 0;
    bool enabled = true;
    bool checked = false;
    std::vector<ListMenuEntry> children;  // a submenu when not empty
};

// Thumbnail settings ([Thumbnail] "width", "height", "interval", "elements").
struct ThumbnailSettings {
    int width = 128;
    int height = 128;
    int interval = 1;  // 0 daily, 1 weekly, 2 monthly
    int bars = 52;
    // As read at start-up: width at most 640, height at most 480, an
    // interval outside 0 to 2 becomes 1, bars within 10 to 260.
    static ThumbnailSettings FromProfile(int width, int height, int interval, int bars);
    // As chosen in the dialog: width 64 to 640, height 64 to 480, bars 10
    // to 260.
    static ThumbnailSettings FromDialog(int width, int height, int interval, int bars);
};

// A symbol that may go into a work list: the program's one symbol rule
// (pv::IsValidSymbol, platform/base/Symbols.h).
bool IsListSymbol(const std::string& symbol);
// Splits `symbols` into those IsListSymbol takes (kept in order) and the
// others (returned).
std::vector<std::string> KeepListSymbols(std::vector<std::string>* symbols);
// The message that names the skipped entries (platform/base/Symbols.h).
using pv::SkippedSymbolsText;

// Command ids of the bar and its popup menu.
namespace listbar {
enum : int {
    kOpenSelected = 1,
    kFind = 34448,
    kQuickFilterFirst = 34450,  // + button number, 0 to 19
    kQuickSortFirst = 34475,    // + sort id, 0 to 24
    kNoCommand = 34470,         // a menu entry whose server number no command takes
    kHistoryBack = 34471,
    kHistoryForward = 34472,
    kRemove = 34474,
    kResetList = 34621,
    kImportFile = 34622,
    kProperties = 34623,
    kFont = 34625,
    kAddSymbol = 34626,
    kSaveAs = 34627,
    kViewThumbnails = 34631,
    kViewList = 34632,
    kThumbnailProperties = 34633,
    kExportFile = 34640,
    kEditConditions = 34678,
    kConditionFirst = 35732,  // + data-array row, up to 36732
    kConditionPlaceholder = 34731,
    kClearSymbols = 36914,
    kCopy = 57634,
    kPaste = 57637,
    kBrowseNextStock = 32875,
    kPasteSymbolList = 33865,
};
}  // namespace listbar

class CListBrowser {
public:
    CListBrowser(IListBrowserHost& host, IListBrowserView& view);
    ~CListBrowser();

    // ----- called from outside the bar -----
    void Refresh(bool pruneThumbnails);
    void ClearSelection() { m_view.ClearSelectedRows(); }
    void SetTitle(const std::string& text);
    void SelectItem(const std::string& symbol, int row);

    // ----- rows -----
    // Fills the cache up to first + count (count below 1: one page).
    void FetchRows(int first, int count);
    std::string GetRowSymbol(int row);
    std::string GetRowCompany(int row);
    long GetRowSecurityId(int row);
    int PageSize() const;
    // Rows a list may have here; a larger count from the server is cut.
    static constexpr int kMaxRows = 1000000;
    int RowCount() const { return m_rowCount; }
    int RowsLoaded() const { return m_rowsLoaded; }
    // Rows of the list control: the list's rows, one more while a symbol is
    // being entered.
    int ItemCount() const { return m_rowCount + (m_entering ? 1 : 0); }
    bool HasCache() const { return m_hasCache; }

    // ----- display and mouse -----
    // The control's cache hint.
    void OnCacheHint(int first) { FetchRows(first, 0); }
    // The image of a row (thumbnail view), -1 for none.
    int RowImage(int row);
    void OnClickRow(int row);
    // Double click, Enter and command 1: opens the row's chart, then sets
    // the index; a double click below the rows starts a symbol entry.
    void OnOpenRow(int row);
    void OnDoubleClickEmpty() { StartSymbolEntry(); }
    // The space bar; true when handled.
    bool OnSpaceBar() { return m_host.BrowseNextInTopChart(); }

    // ----- entering a symbol in place -----
    void StartSymbolEntry();
    bool CanEditRow(int row) const { return row >= m_rowCount; }
    // The editor closed: with `cancelled` or an empty text nothing is added.
    void EndSymbolEntry(const std::string& text, bool cancelled);
    bool IsEntering() const { return m_entering; }
    // A symbol dropped on the bar (the stock profile's quote line) joins the
    // active list as a typed one does, and its new row is selected. False
    // (nothing sent) for a text that is no symbol or while a symbol is being
    // typed, and when the server added nothing.
    bool AddDroppedSymbol(const std::string& symbol);
    bool IsAddingSymbols() const { return m_addingSymbols; }

    // ----- history buttons -----
    void OnHistoryBack();
    void OnHistoryForward();

    // ----- popup menu -----
    std::vector<ListMenuEntry> BuildPopupMenu();
    // Runs a command of the popup menu; false for an id it does not handle.
    bool RunCommand(int id, int selectedRow);
    std::string GetQuickFilterName(int button);

    // ----- commands -----
    void QuickFilter(int button);
    void QuickSort(int sortId);
    void DataArrayColumn(int row);
    void FindText(const std::string& text, int direction, bool asList);
    void SelectFindHit(int hit);
    void Remove(int selectedRow);
    void ClearSymbols();
    void ResetList();
    // Adds the symbols of a clipboard text to the active list.
    void Paste(const std::string& clipboardText);
    // The whole list as "symbol<TAB>company<CR><LF>" lines.
    std::string CopyText();
    void ImportFile(const std::string& path);
    // Save As and Properties: the save-list dialog's model filled from the
    // active list; after its OK, the save sequence over the active list.
    void FillSaveAsDialog(CSaveListModel* dialog);
    void FillPropertiesDialog(CSaveListModel* dialog);
    void FinishSaveDialog(const CSaveListModel& dialog, SaveListCaller caller);
    void ExportFile(std::string path);

    // ----- view modes and thumbnails -----
    void ShowThumbnails();
    void ShowList();
    int ViewMode() const { return m_viewMode; }
    void SetThumbnailSettings(const ThumbnailSettings& settings);
    const ThumbnailSettings& Thumbnails() const { return m_thumbs; }
    bool ThumbnailsCreated() const { return m_thumbsCreated; }
    // Symbol to image, as the bar keeps it.
    const std::map<std::string, int>& ThumbnailIndex() const { return m_thumbIndex; }

    // ----- state the commands keep -----
    int m_checkedSort = 0;
    std::string m_findText;
    std::string m_findPattern;
    std::unique_ptr<CResultSet> m_findHits;
    int m_findHit = 0;
    bool m_showsFindList = false;
    bool m_findAsList = false;
    std::unique_ptr<CResultSet> m_quickFilterButtons;
    std::unique_ptr<CResultSet> m_quickSortButtons;
    std::unique_ptr<CResultSet> m_dataArrays;

private:
    struct Row {
        std::string symbol;
        std::string company;
        std::string securityId;
    };
    // Makes `p` the active list and a new history entry, then gives its
    // instance up.
    void MakeVersion(CISList& p);
    // The list a quick filter or a search as list starts from.
    CISList& PlainSource();
    CResultSet* Query(std::string call);
    void UpdateHistoryButtons();
    // work_list_add of one text; true when the active list grew (the row
    // count then follows it and the list is marked changed).
    bool AddToActiveList(const std::string& text);
    // The list grew by one row: the first row refreshes the bar (true),
    // a later one is fetched and drawn.
    bool ShowAddedRow();
    void CreateThumbnails();
    void DropThumbnailIndex();
    void LoadMenuReplies();
    void LoadDataArrays();

    IListBrowserHost& m_host;
    IListBrowserView& m_view;
    std::vector<Row> m_rows;
    bool m_hasCache = false;
    int m_rowCount = 0;
    int m_rowsLoaded = 0;
    bool m_entering = false;
    bool m_addingSymbols = false;
    bool m_menuRepliesAsked = false;
    bool m_dataArraysAsked = false;
    int m_viewMode = 0;
    ThumbnailSettings m_thumbs;
    bool m_thumbsCreated = false;
    std::map<std::string, int> m_thumbIndex;
};

// The application's "Paste Symbol List" command (33865): the symbols of a
// clipboard text become a new active list (after the save question).
// `hasText` false: the clipboard offers no text.
void PasteSymbolList(IListBrowserHost& host, bool hasText, const std::string& clipboardText);
