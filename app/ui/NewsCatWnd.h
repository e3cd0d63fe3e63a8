#pragma once
// The Market Watch's "News" tab: the news category tree (the user's folders
// under "My Folders", kept in "newscats.dat", the live news tape and the
// news sources of the feed or of the headline server) beside the custom
// news pane, a caption strip over a headline list.
#include "quotes/NewsFolders.h"

#include <wx/panel.h>
#include <wx/treectrl.h>

#include <string>
#include <vector>

class CISplitterWnd;
class CNewsView;

class CNewsCustom : public wxPanel {
public:
    explicit CNewsCustom(wxWindow* parent);
    void SetCaption(const std::string& text);
    const std::string& GetCaption() const { return m_caption; }
    CNewsView* GetList() const { return m_list; }
    int HeaderHeight() const { return m_header; }

private:
    void OnPaint(wxPaintEvent& event);
    void Layout2();

    CNewsView* m_list = nullptr;
    wxFont m_font;
    int m_line = 20;
    int m_header = 25;
    std::string m_caption;
};

// The data of a tree node that carries some.
struct NewsNode : wxTreeItemData {
    enum { kItem = 2, kMyFolders = 4, kCategory = 5, kTape = 8 };
    int kind = 0;
    int categoryId = 0;
    int codeId = 0;
    std::string code;
    int fromFeed = 0;
    std::string name;
};

class CCategoryTree : public wxTreeCtrl {
public:
    static constexpr int kMenuId = 3535;
    static constexpr int kIdAddItem = 33622, kIdAddFolder = 33628, kIdInsertItem = 33734, kIdInsertFolder = 33736,
                         kIdRename = 33624, kIdRefresh = 33626, kIdModify = 33625, kIdRemove = 33623;

    CCategoryTree(wxWindow* parent, int id);
    ~CCategoryTree() override;

    CNewsCustom* m_owner = nullptr;
    bool m_modified = false;
    bool m_sourcesLoaded = false;
    // The file the folders live in (empty: none).
    std::string m_path;
    // A damaged file was found at creation (the tree kept "My Folders" empty).
    std::string m_loadError;

    wxTreeItemId MyFolders() const { return m_myFolders; }
    wxTreeItemId NewsTape() const { return m_tape; }
    wxTreeItemId Sources() const { return m_sources; }
    NewsNode* Data(const wxTreeItemId& item) const;
    bool WithinMyFolders(const wxTreeItemId& item) const;

    void ReadFolders();
    // The records of the folders below "My Folders", in pre-order.
    std::vector<NewsFolderRecord> FolderRecords() const;
    bool SaveFolders();
    void LoadSources();

    // The menu's commands on the selected node.
    void AddSubFolder();
    void InsertSubFolder();
    void RemoveSelected();
    void RefreshHeadlines();
    void Rename();
    void ShowContextMenu(const wxPoint& at);
    bool CommandEnabled(int id) const;
    void RunCommand(int id);

private:
    void Build();
    void OnSelChanged(wxTreeEvent& event);
    void HandleSelection(const wxTreeItemId& item);
    void OnExpanded(wxTreeEvent& event);
    void NewFolderAt(const wxTreeItemId& parent, const wxTreeItemId& after, bool first);
    void Collect(const wxTreeItemId& parent, int parentIndex, std::vector<NewsFolderRecord>& out) const;

    wxTreeItemId m_myFolders, m_server, m_tape, m_sources, m_none;
    bool m_building = false;
};

class CNewsCatWnd : public wxPanel {
public:
    explicit CNewsCatWnd(wxWindow* parent, int id);
    CCategoryTree* GetTree() const { return m_tree; }
    CNewsCustom* GetPane() const { return m_pane; }

private:
    CISplitterWnd* m_splitter = nullptr;
    CCategoryTree* m_tree = nullptr;
    CNewsCustom* m_pane = nullptr;
};
