#pragma once
// The symbol entry ("Symbol Entry" box) without any window toolkit: what the
// dialog decides while the user types a symbol, the completion lookups in the
// server's security directory, the recent-securities list and the result.
//
// The window (app/ui/SymbolDlg) forwards its events here and does what the
// core asks through ISymbolEntryView; the core keeps every rule:
//   - typing resets a quiet time; timer 1 (100 ms, a message-layer timer of
//     the core's own handle) counts it up, and at 500 ms, with the focus in
//     the edit and Cancel not pressed, the text is looked up once;
//   - a lookup runs "symbol_directory_lookup('<text>',NULL)" with the text as
//     it stands (a company name with blanks too; the call builder quotes it)
//     for a text without a comma, and only while the session is connected; the rows fill the pop-up, the typed text shown
//     bold inside tickers and company names (MatchSegments);
//   - OK returns the one row of a visible one-row pop-up, or the typed text,
//     each typed symbol recorded as recently used ("mru_add") on the server
//     and in the settings; a typed symbol that is not valid is refused with a
//     message and nothing is sent.
//
// A valid symbol has 1 to kMaxSymbolLength characters, each a letter, a
// digit or one of kSymbolPunctuation. Every call text is built by
// CallBuilder.
#include "platform/base/Messages.h"
#include "platform/base/Symbols.h"
#include "server/ResultSet.h"

#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

class CISList;

// ----- symbols -----
// The program's one symbol rule (platform/base/Symbols.h).
using pv::IsValidSymbol;
using pv::kMaxSymbolLength;
using pv::kSymbolPunctuation;
// A text the user typed split at commas and blanks, empty pieces dropped.
std::vector<std::string> SplitSymbolList(std::string_view text);

// ----- the completion list -----
// One drawn part of a text: `bold` for an occurrence of the search text.
struct MATCH_SEGMENT {
    std::size_t start = 0;
    std::size_t length = 0;
    bool bold = false;
};
// The parts of `text` with every occurrence of `searchLower` (lower case)
// found without regard to case, in order; the text's own letters are kept
// (the segments index into it). An empty search text gives one plain part.
std::vector<MATCH_SEGMENT> MatchSegments(std::string_view text, std::string_view searchLower);

// The four columns of a directory row and their widths in pixels.
struct SEARCH_COLUMNS {
    int ticker = 0;
    int name = 0;
    int exchange = 0;
    int type = 0;
    int charWidth = 0; // average character width of the bold font
};
// The boxes (left, right) of a row's four columns for a row `rowRight`
// pixels wide.
struct SEARCH_ROW_BOXES {
    int tickerLeft = 0, tickerRight = 0;
    int nameLeft = 0, nameRight = 0;
    int exchangeLeft = 0, exchangeRight = 0;
    int typeLeft = 0, typeRight = 0;
};
SEARCH_ROW_BOXES SearchRowBoxes(int rowRight, const SEARCH_COLUMNS& widths);

// The item text of directory row `row`: "Ticker", "Company Name",
// "Exchange" and "Security Type" joined by tabs.
std::string SearchItemText(const CResultSet& rs, int row);
// The fields of an item text split at tabs (up to four; a text without a
// tab is all ticker).
std::vector<std::string> SplitSearchItem(std::string_view item);

// The pop-up's new height after a lookup of `rows` rows, or -1 when it
// keeps its height: rows x rowHeight + 2, capped at `maxHeight`.
int PopupHeightFor(int rows, int rowHeight, int maxHeight, int currentHeight);

// ----- the dialog's core -----
// What the core asks of its window.
class ISymbolEntryView {
public:
    virtual ~ISymbolEntryView() = default;
    virtual bool EditHasFocus() const = 0;
    virtual std::string EditText() const = 0;
    virtual bool IsPopupVisible() const = 0;
    // Shows the pop-up without activating it, or hides it.
    virtual void ShowPopup(bool show) = 0;
    // Empties the search list and gives it its search text (lower case).
    virtual void ResetList(const std::string& searchLower) = 0;
    // Width of `text` in the list's bold or normal font; -1 without a device.
    virtual int MeasureText(const std::string& text, bool bold) = 0;
    virtual int AverageCharWidth() = 0;
    // The list's column widths (and tab stops) after a lookup.
    virtual void SetColumns(const SEARCH_COLUMNS& columns) = 0;
    virtual void AddItem(const std::string& itemText) = 0;
    virtual int RowHeight() const = 0;
    virtual int PopupHeight() const = 0;
    virtual void SetPopupHeight(int height) = 0;
    // The focus goes to the search list on its first row.
    virtual void FocusList() = 0;
    // Tells the user why OK was refused.
    virtual void ShowMessage(const std::string& text) = 0;
    // Ends the modal dialog with pv::IDOK or pv::IDCANCEL.
    virtual void EndDialog(int result) = 0;
};

// The server and the settings as the symbol entry uses them.
struct SymbolEntryServices {
    std::function<bool()> isConnected;
    // A data-server query (kind 0); the caller owns the result, null on failure.
    std::function<CResultSet*(std::string& call)> query;
    // A data-server call whose result is ignored.
    std::function<void(const std::string& call)> execute;
    // The settings object's recently-used symbol list.
    std::function<void(const std::string& symbol)> addMruSymbol;
    // The user's recent securities from the server (at most 100 rows with a
    // "Ticker" column); null when there are none or the calls failed.
    std::function<std::unique_ptr<CResultSet>()> fetchRecent;
};
// The session and the settings object of the program.
SymbolEntryServices DefaultSymbolEntryServices();

// The recent securities through the temporary work list `list`: it gets an
// instance, "work_list_mru(<instance>)" fills it and its count comes from the
// instance table; when it holds securities, "work_list_view(<instance>,0,100)"
// gives the first 100. Null without securities or when a call failed. The
// list's destruction gives the instance back.
std::unique_ptr<CResultSet> FetchRecentSecurities(const std::function<CResultSet*(std::string&)>& query,
                                                  CISList& list);

class CSymbolEntry : public pv::MessageTarget {
public:
    static constexpr pv::UINT_PTR kTimerId = 1;
    static constexpr int kTimerPeriodMs = 100;
    static constexpr int kLookupQuietMs = 500;
    static constexpr const char* kTextInvalidSymbol = "\"%s\" is not a valid symbol";
    // The relative-strength symbols always offered.
    static const std::vector<std::string>& RsChoices();

    CSymbolEntry(ISymbolEntryView* view, SymbolEntryServices services, pv::EventLoop* loop = nullptr);
    ~CSymbolEntry() override;

    // The key that opened the entry; only 33 to 126 seed the edit.
    void SetInitialChar(int key) { m_initialChar = key; }
    // Opening: the edit's first text (the initial character or empty); the
    // relative-strength symbol starts as `rsSymbol`; timer 1 starts.
    std::string OnInitDialog(const std::string& rsSymbol);
    // The edit's text changed (EN_CHANGE).
    void OnEditChange(const std::string& text);
    // A tick of timer 1.
    void OnTimer();
    // The directory lookup of `text`.
    void LookupSymbol(const std::string& text);
    // A row of the pop-up was chosen: ends the dialog with it. False when
    // nothing happened.
    bool SelectResult(int row);
    // OK with the edit's and the relative-strength combo's texts. False when
    // a typed symbol was refused (the dialog stays open).
    bool OnOK(const std::string& editText, const std::string& rsText);
    void OnCancel();
    // Down arrow (code 1025) and Escape (1026) in the edit.
    void OnEditDown();
    void OnEditEscape();
    // The edit lost the focus; `toPopup` when the pop-up or its list took it.
    void OnEditKillFocus(bool toPopup);
    // The recent combo drops down: its tickers, fetched once per dialog
    // (empty when there are none, or on later drop-downs once filled).
    std::vector<std::string> OnRecentDropDown();
    // A recent entry was chosen (its combo index and text): ends the dialog.
    void OnRecentSelect(int index, const std::string& text);
    void StopTimer();

    pv::LRESULT WndProc(pv::UINT message, pv::WPARAM wParam, pv::LPARAM lParam) override;

    // ----- the result (read after OK) -----
    std::string m_symbolText;
    int m_securityId = 0;
    std::string m_rsSymbol;

    // ----- state -----
    int m_initialChar = 0;
    int m_quietTime = 0;
    bool m_lookupPending = false;
    std::string m_lastLookup;
    bool m_cancelled = false;
    bool m_timerRunning = false;
    int m_popupMaxHeight = 0;
    SEARCH_COLUMNS m_columns;
    std::unique_ptr<CResultSet> m_lookupResult;
    std::unique_ptr<CResultSet> m_recentResult;

private:
    void TakeRow(const CResultSet& rs, int row);
    void RefuseSymbol(const std::string& text);
    void MeasureColumns(const CResultSet& rs);

    ISymbolEntryView* m_view;
    SymbolEntryServices m_services;
};
