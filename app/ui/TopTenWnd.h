#pragma once
// The leader board: a tree of the 24 leader lists (six lists in each of four
// capitalisation groups) beside a list of the chosen one as the data server
// reports it (symbol, company, last, change, percent change, volume), rows
// coloured by their change. A double click opens the row's symbol in a
// chart; "Browse List" makes the whole result the active list.
#include "shell/LeaderBoard.h"

#include <wx/listctrl.h>
#include <wx/panel.h>

#include <array>
#include <memory>
#include <vector>

class CISplitterWnd;
class CResultSet;
class wxListEvent;
class wxTreeCtrl;
class wxTreeEvent;

class CTopTenWnd : public wxPanel {
public:
    static constexpr int kMenuId = 3680;
    static constexpr int kIdChart = 32956, kIdRefresh = 34600, kIdBrowseList = 34601;

    CTopTenWnd(wxWindow* parent, int id);
    ~CTopTenWnd() override;

    // The monitor bar's tab selection: the current list again, or the
    // default one ("Large Cap" / "Percent Gainers") the first time.
    void LoadOnShow();
    // Loads the list of a tree item's data (group items load nothing).
    void Load(std::uint32_t data);
    // The commands of the context menu.
    void OpenRow(long item) { m_board.OpenRow(static_cast<int>(item)); }
    void RefreshList();
    void BrowseList() { m_board.BrowseList(); }
    bool CanRefresh() const { return m_board.Loaded(); }
    bool CanBrowse() const { return m_list && (m_list->GetItemCount() > 0 || m_board.ServerList().m_count > 0); }

    wxTreeCtrl* GetTree() const { return m_tree; }
    wxListCtrl* GetList() const { return m_list; }
    const leaderboard::Board& GetBoard() const { return m_board; }
    // The text colour of row `item` as drawn (COLORREF).
    std::uint32_t RowInk(long item) const { return m_board.Ink(static_cast<int>(item)); }

private:
    void BuildTree();
    void OnSelChanged(wxTreeEvent& event);
    void OnContextMenu(wxContextMenuEvent& event);
    void FillList();

    CISplitterWnd* m_splitter = nullptr;
    wxTreeCtrl* m_tree = nullptr;
    wxListCtrl* m_list = nullptr;
    leaderboard::Board m_board;
    bool m_building = false;
};
