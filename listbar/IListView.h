#pragma once
// CIListView: the "List Viewer" docking bar (142), in which the user browses
// the active server list. A thin window over CListBrowser (lists/): the
// title line with the history buttons, and a virtual list control that asks
// the core for each row it shows, so only the pages in view are fetched.
// The popup menu is the core's model; the commands that need the toolkit
// (clipboard, file and font dialogs, the Find dialog) are handled here.
#include <functional>
#include <memory>
#include <string>

#include <wx/bitmap.h>
#include <wx/panel.h>

#include "lists/ListBrowser.h"
#include "platform/ui/CommandRouter.h"
#include "platform/ui/MessageWindow.h"

// The message a symbol dragged from the stock profile's quote line arrives
// by (lParam the symbol text, valid during the send): the bar adds it to the
// active list.
inline constexpr pv::UINT kWmListDropSymbol = pv::WM_APP + 4;

class wxBitmapButton;
class wxListCtrl;
class wxStaticText;
class CFindDlg;
class CListBarHost;
class CThumbnailView;

class CIListView : public wxPanel, private IListBrowserView {
public:
    // Creates the bar's contents inside the frame's docking-bar window.
    CIListView(wxWindow* dockBar, IListBrowserHost& host);
    ~CIListView() override;

    // ----- called from outside the bar -----
    void Refresh(bool pruneThumbnails) { m_core.Refresh(pruneThumbnails); }
    void ClearSelection() { m_core.ClearSelection(); }
    void SetTitle(const std::string& text) { m_core.SetTitle(text); }
    void SelectItem(const std::string& symbol, int row) { m_core.SelectItem(symbol, row); }

    CListBrowser& Core() { return m_core; }
    // Runs a command of the popup menu (as a click on it would).
    void RunCommand(int id);
    // The selected row, -1 for none.
    int SelectedRow() const;
    // The list control, the thumbnails and the title (tests look at them).
    class CListCtrl;
    wxListCtrl* GetList() const;
    wxWindow* GetThumbnails() const;
    wxStaticText* GetTitleLine() const { return m_title; }
    CFindDlg* GetFindDlg() const { return m_findDlg; }
    // Draws one thumbnail (the program installs the chart engine's); null:
    // thumbnails show the symbol only.
    std::function<wxBitmap(const std::string& symbol, const ThumbnailSettings& settings)> m_drawThumbnail;

    // New thumbnail settings (the dialog's values): bounded, written to
    // [Thumbnail], the images dropped and the list refreshed.
    void ApplyThumbnailProperties(int width, int height, int interval, int bars);

    // The list's font ([Settings] "List View Font").
    void ApplyListFont(const wxFont& font);

private:
    friend class CListCtrl;
    // IListBrowserView
    int RowsPerPage() const override;
    bool IsBarShown() const override;
    void SetItemCount(int count) override;
    void ScrollToTop() override;
    void EnsureVisible(int row) override;
    void SelectOnly(int row) override;
    void ClearSelectedRows() override;
    void RedrawRows() override;
    void ShowTitle(const std::string& text) override;
    void EnableHistoryButtons(bool back, bool forward) override;
    void EditRow(int row) override;
    void PostAddSymbol() override;
    void EnableFindButtons(bool next, bool previous) override;
    void DropThumbnails() override;
    void KeepThumbnails(const std::vector<int>& keep) override;
    int MakeThumbnail(int row, const std::string& symbol) override;
    void ShowViewMode(int mode) override;

    void LayoutBar();
    void OnContextMenu(wxContextMenuEvent& event);
    void AddPopupCommands(const std::vector<ListMenuEntry>& entries);
    void OnFind();
    void OnPaste();
    void OnCopy();
    void OnImportFile();
    void OnExportFile();
    void OnFont();
    void OnThumbnailProperties();
    // Save As (true) or Properties: the save-list dialog, then the save.
    void OnSaveListDialog(bool saveAs);

    CListBrowser m_core;
    pv::ui::MessageWindow m_msg;
    CListCtrl* m_list = nullptr;
    CThumbnailView* m_thumbs = nullptr;
    wxStaticText* m_title = nullptr;
    wxBitmapButton* m_back = nullptr;
    wxBitmapButton* m_forward = nullptr;
    CFindDlg* m_findDlg = nullptr;
    // The commands of the pop-up that shows (see OnContextMenu).
    pv::ui::CommandTable m_popupCommands;
    std::vector<wxBitmap> m_images;
    int m_lineHeight = 20;
    bool m_selecting = false;
    bool m_inDisplay = false;
    bool m_countPending = false;
    int m_pendingCount = 0;
};

// The host the program gives the bar: the application's active list and
// history, its captions, and the chart opening of the main frame.
class CListBarHost : public IListBrowserHost {
public:
    CISList& ActiveList() override;
    CListHistory& History() override;
    void UpdateListCaptions(bool refresh, bool reset, bool push) override;
    void OpenChart(const std::string& symbol, int securityId) override;
    bool SaveModifiedFiles(int kind) override;
    void ShowListInCombo(const std::string& title) override;
    bool BrowseNextInTopChart() override { return m_browseNext ? m_browseNext() : false; }

    CIListView* m_view = nullptr;
    // The main frame's chart opening; without it the symbol becomes the
    // current one and its row stays selected.
    std::function<void(const std::string& symbol, int securityId)> m_openChart;
    std::function<bool()> m_browseNext;
};

// The list bar of the main frame: made in the "List Viewer" bar, with the
// application's Paste Symbol List command (33865) entered in `commands`.
CIListView* CreateListBar(wxWindow* dockBar, pv::ui::CommandTable& commands);
// The bar made by CreateListBar (null before or after it).
CIListView* GetListBar();
CListBarHost& GetListBarHost();
