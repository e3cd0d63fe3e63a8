#pragma once
// The "Stock Profile" docking bar's content: the quote line across the top
// and a tab window below with the snap quote, the company summary, time and
// sales, filter results, positions, institutional holdings and the panes
// still to come; the reference chart and the server messages come and go as
// tabs of their own. What a symbol change loads is the profile loader's
// (profile/ProfileLoader.h); this window fills and clears the panes when it
// is told, and runs the bar's menus and the Quote Properties sheet.
#include "shell/FrameTimers.h"
#include "platform/ui/CommandRouter.h"
#include "platform/ui/MessageWindow.h"
#include "profile/ProfileLoader.h"
#include "profile/QuoteLine.h"

#include <wx/panel.h>

#include <array>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

class CITabWnd;
class CQuoteLine;
class CSnapQuote;
class CTosSplit;
class CFilterResults;
class CFundSplit;
class CReferenceChart;
class CNewsView;
class CAnnotationTree;
class CChartData;
class CKestroChart;
class wxGrid;
class wxListBox;
class wxTextCtrl;
class wxMenu;

// The server and program services the bar uses (the running program's by
// default; a test may replace them).
struct STOCK_PROFILE_SERVICES {
    std::function<CResultSet*(const std::string& call)> queryData;       // data server
    std::function<CResultSet*(const std::string& call)> queryFilings;    // filings server (kind 21)
    std::function<CResultSet*(const std::string& call)> queryMultiline;  // filings, multi-line reply
    std::function<int(const std::string& call)> update;                  // filings update; -1 refused
    std::function<bool(const std::string& symbol, long id, CKestroBlock* out)> loadRecord;
    std::function<bool(const std::string& symbol, CKestroBlock* out, int bars, long id)> loadHistory;
    std::function<void(const std::string& address)> openAddress;         // the desktop browser
    std::function<void(const std::string& text)> message;                // a refusal the user sees
    std::function<void(const std::string& symbol)> openChart;
    std::function<void(int ch)> enterSymbol;
    // The notes of the topmost chart that shows a symbol; null when none does.
    std::function<const CAnnotationList*(const std::string& symbol)> chartNotes;
};
STOCK_PROFILE_SERVICES ProgramProfileServices();

class CStockProfile : public wxPanel, private profile::IProfileView {
public:
    enum Command {
        kKestroChart = 32956, kHeaderFont = 33589, kFont = 33594, kProperties = 33592, kDividendData = 33591,
        kRankData = 36901, kListingData = 36902, kClassification = 36944, kSummaryToggle = 38009,
        kClearMessages = 36735, kCopyMessages = 36736, kCopySummary = 57634, kSelectAll = 57642,
        kPasteSummary = 36969
    };
    static constexpr int kTabWndId = 59648;
    // The tab window's style: its strip with the two scroll buttons.
    static constexpr long kTabStyle = 0x12;

    CStockProfile(wxWindow* bar, STOCK_PROFILE_SERVICES services);
    ~CStockProfile() override;

    void LoadSymbol(const std::string& symbol, long securityId, const CKestroBlock* chartRecord, bool force);
    void LoadSymbol(const std::string& symbol, long securityId, const profile::PROFILE_CHART& chart, bool force);
    // The bar was shown: the symbol that came while it was hidden loads.
    void TakePending() { m_loader->TakePending(); }
    // The quote hub is about to stop: the quote line's and the time and
    // sales pane's subscriptions end and their records are forgotten; the
    // quote line shows the record's server quote from then on.
    void HubStopping();
    // The "Srv Msgs" tab is added (nonzero) or removed (0).
    void ShowServerMessagesTab(int show);
    // The bar's commands (its menus send them).
    void RunCommand(int id);
    // The menu that a right click at `client` of `from` opens; null for none.
    std::unique_ptr<wxMenu> MakeMenu(int menuId);

    void ActivateTab(profile::Tab tab);
    profile::Tab ActiveTab() const override;
    // The tab's position, -1 while it is not a tab.
    int TabIndex(profile::Tab tab) const;
    // A tab's page: the pages other than the snap quote are made when their
    // tab is first selected, or here, when first asked for.
    wxWindow* Page(profile::Tab tab) const;
    // The same, null while the page is not made.
    wxWindow* MadePage(profile::Tab tab) const;

    profile::CProfileLoader& Loader() { return *m_loader; }
    CITabWnd* Tabs() const { return m_tabs; }
    CQuoteLine* Line() const { return m_line; }
    CSnapQuote* Snap() const { return m_snap; }
    wxTextCtrl* SummaryEdit() const { return Made(profile::Tab::Summary, m_summary); }
    wxGrid* PositionsGrid() const { return Made(profile::Tab::Positions, m_positions); }
    wxGrid* HoldingsGrid() const { return Made(profile::Tab::InstHoldings, m_holdings); }
    wxListBox* ServerMessages() const { return m_serverMessages; }
    CReferenceChart* ReferenceChart() const { return m_reference; }
    CNewsView* News() const { return Made(profile::Tab::StockNews, m_news); }
    CAnnotationTree* AnnotationTree() const { return Made(profile::Tab::Annotations, m_annotationTree); }
    CFundSplit* Fundamentals() const { return Made(profile::Tab::Fundamentals, m_fund); }
    IServerLogList* ServerLog();
    int ServerMessagesValue() const { return m_serverMessagesValue; }
    STOCK_PROFILE_SERVICES& Services() { return m_services; }
    pv::HWND GetSafeHwnd() const { return m_msg.GetSafeHwnd(); }
    // The quote line's input at this moment.
    profile::QUOTE_LINE_INPUT LineInput() const;
    // Runs "Paste Summary" into the bar's summary edit or the snap quote's pane.
    void PasteSummary(wxTextCtrl* into);
    // The Quote Properties sheet (modal); Apply and OK as the sheet says.
    void RunProperties();

private:
    // IProfileView
    bool IsBarShown() const override;
    void ClearSnapQuote() override;
    void RepaintQuoteLine() override;
    void ClearPanes() override;
    void FillSnapQuote() override;
    void SetSummary(const std::string& text) override;
    void LoadTab(profile::Tab tab) override;
    void ClearTab(profile::Tab tab) override;
    void SettleReference() override;
    void ShowAnnotations(const CAnnotationList& notes) override;

    void AddPage(profile::Tab tab, wxWindow* page);
    // The tab's page, made by `make` when the tab first shows.
    void AddLazyPage(profile::Tab tab, std::function<wxWindow*(wxWindow* parent)> make);
    template <class T> T* Made(profile::Tab tab, T* const& member) const {
        Page(tab);
        return member;
    }
    wxTextCtrl* MakeSummaryPage(wxWindow* parent);
    void RemoveDynamicTab(profile::Tab tab);
    void AddDynamicTab(profile::Tab tab, const std::string& label);
    void LoadPositions();
    void LoadHoldings();
    void LoadReferenceChart();
    void ShowContextMenu(int menuId, wxWindow* over, const wxPoint& client);
    void OnSize(wxSizeEvent&);
    void ToggleBox(int id);

    STOCK_PROFILE_SERVICES m_services;
    std::unique_ptr<profile::CProfileLoader> m_loader;
    pv::ui::MessageWindow m_msg;
    CQuoteLine* m_line = nullptr;
    CITabWnd* m_tabs = nullptr;
    CSnapQuote* m_snap = nullptr;
    wxTextCtrl* m_summary = nullptr;
    CTosSplit* m_tos = nullptr;
    CFilterResults* m_filter = nullptr;
    CFundSplit* m_fund = nullptr;
    wxGrid* m_positions = nullptr;
    wxGrid* m_holdings = nullptr;
    CReferenceChart* m_reference = nullptr;
    CNewsView* m_news = nullptr;
    CAnnotationTree* m_annotationTree = nullptr;
    wxListBox* m_serverMessages = nullptr;
    std::array<wxWindow*, profile::kTabCount> m_pages{};
    // What the summary and annotations pages show once they are made.
    std::string m_summaryText;
    std::vector<std::pair<std::string, int>> m_noteRows;
    std::string m_referenceLabel;
    int m_serverMessagesValue = 0;
    bool m_building = true;
    std::unique_ptr<IServerLogList> m_logList;
    pv::ui::KeptMenuStates m_menuState;  // the open menu's items
};

class CMainFrame;
// Builds the bar's content (once, with the bars) and wires it to the frame.
void MakeStockProfile(CMainFrame& frame);
// The profile in the frame's bar; null before it is made.
CStockProfile* GetStockProfile(const CMainFrame& frame);
// The chart a current security comes from: the one whose data `data` is
// (null when no window shows it), else without data the topmost chart
// window that shows `symbol` (MainFrameProfile.cpp).
const CKestroChart* ChartOfCurrentSymbol(const CMainFrame& frame, const std::string& symbol,
                                         const CChartData* data);
// The notes of the topmost chart window that shows `symbol`; null when none
// does (MainFrameProfile.cpp).
const CAnnotationList* ChartNotesOf(const CMainFrame& frame, const std::string& symbol);
