#pragma once
// The main frame's status bar: the message pane, the alert indicator, the
// list and work-list counts, the current security and up to four index
// symbols coloured by direction, the "Homepage" link and the web links.
// Panes carry their own text and background colours and a picture; during
// long operations the first pane hosts a progress bar.
#include "shell/StatusBarModel.h"
#include "platform/ui/CommandRouter.h"
#include "platform/ui/MessageWindow.h"
#include "quotes/QuoteRecords.h"

#include <wx/bitmap.h>
#include <wx/statusbr.h>

#include <memory>
#include <optional>
#include <string>
#include <vector>

class wxGauge;
class CKestroBlock;
class CResultSet;

class CIStatusBar : public wxStatusBar {
public:
    static constexpr int kId = 59393;

    explicit CIStatusBar(wxWindow* parent);
    ~CIStatusBar() override;

    void LoadSettings();
    void SaveSettings();
    // Lays the panes out again; subscribe asks for live quotes: once the
    // quote hub has announced itself the index symbols and the current
    // symbol are subscribed there. Returns 1.
    int RebuildPanes(int subscribe);
    void UpdateQuotePanes();
    // Makes `symbol` the current security. Its values come from `record`
    // (the security record of the chart that shows it) when one is given,
    // else from its history, loaded here.
    void SetCurrentSymbol(const std::string& symbol, const CKestroBlock* record = nullptr);
    // The quote hub is about to stop: the bar's subscriptions end and it
    // forgets the hub's records (RebuildPanes subscribes again at a new hub).
    void HubStopping();

    int BeginProgress(const std::string& caption, int lower, int upper, int setPos);
    void EndProgress();
    wxGauge* GetProgressBar() const { return m_progress; }

    // Pane operations by id and index.
    const std::vector<int>& PaneIds() const { return m_ids; }
    int CommandToIndex(int id) const;
    void SetPaneText(int index, const std::string& text, bool update = true);
    std::string GetPaneText(int index) const;
    void SetPaneColours(int index, uint32_t text, uint32_t background);
    std::optional<PaneColours> GetPaneColours(int index) const;
    void SetPaneBitmap(int index, const wxBitmap& bitmap);
    void SizePanesToText();
    // The alert indicator's state (0..3).
    void SetAlertState(int state);
    int GetAlertState() const { return m_alertState; }
    // The address and placeholder marker of web-link pane k (from 0); false
    // when there is no such link.
    bool GetWebLink(int k, std::string* url, std::string* marker) const;

    STATUS_SWITCHES m_switches;
    std::vector<STATUS_INDEX_ENTRY> m_entries;
    std::string m_currentSymbol;
    std::string m_currentFeedSymbol;
    STATUS_CURRENT_VALUES m_current;
    bool m_built = false;
    bool m_localData = false;
    // The hub's records of the four index entries and of the current symbol
    // (null when not subscribed); read on this thread only.
    const RTQUOTE* m_entryQuotes[4] = {};
    const RTQUOTE* m_currentQuote = nullptr;
    pv::HWND GetSafeHwnd() const { return m_msg.GetSafeHwnd(); }

private:
    // The context menu's commands (menu 3506).
    pv::ui::CommandTable m_menuCommands;
    struct Pane {
        std::optional<PaneColours> colours;
        wxBitmap bitmap;
    };
    void SetPanes(const std::vector<int>& ids);
    // A quote record changed (WM_QUOTE_CHANGE).
    void OnQuoteChange(const RTQUOTE* quote);
    void SetIndexPane(const STATUS_INDEX_ENTRY& e, const RTQUOTE& quote, int style);
    const RTQUOTE* Subscribe(const std::string& feedSymbol);
    void RebuildCurrentPane();
    // The current values from the history and the live quote, shown.
    void ShowCurrentValues();
    // The current security's values from its history (the quote not yet
    // applied): a rebuild of the panes shows them again without a reload.
    STATUS_CURRENT_VALUES m_historyValues;
    void OnPaint(wxPaintEvent& event);
    void OnContextMenu(wxContextMenuEvent& event);
    void OnSize(wxSizeEvent& event);

    pv::ui::MessageWindow m_msg;
    std::vector<int> m_ids;
    std::vector<Pane> m_panes;
    wxBitmap m_alertBitmaps[4];
    int m_alertState = 0;
    wxGauge* m_progress = nullptr;
    std::optional<wxString> m_savedFirstText;
    int m_progressLeft = 0;
    // The rows of "lookup('User Bookmarks')" and, per web-link pane, its row.
    std::unique_ptr<CResultSet> m_bookmarks;
    std::vector<int> m_webLinkRows;
};
