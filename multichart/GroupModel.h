#pragma once
// The group membership chart without a toolkit: the document's two work-list
// instances (a copy of the active list and the market list "SPX"), the tabs
// the server's group set offers, and each tab's breakdown: the server's
// reply turned into pie slices (values, labels, palette colours, sector
// shades), the weight-versus-market bar chart, the colour modes, the pie's
// tilt and rotation, hover tip texts, the context menu's states and the
// calls of the slice commands.
#include "lists/ISList.h"
#include "platform/gfx/GdiTypes.h"
#include "server/ResultSet.h"

#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

class CKestroServer;
using pv::gfx::COLORREF;

extern const COLORREF g_groupPalette[22];

// A sector's colour and its 30 shades (the last loaded sectors breakdown).
struct GROUP_SECTOR_COLOR {
    COLORREF color = 0;
    int code = 0;
    std::vector<COLORREF> shades;
};

// Shared by every group view of the program.
struct GROUP_COLORS {
    std::map<int, int> categories;  // category code -> palette index
    std::vector<GROUP_SECTOR_COLOR> sectors;
};
extern GROUP_COLORS g_groupColors;

// The 30 shades of a sector colour.
std::vector<COLORREF> GroupShades(COLORREF color);

// A work-list instance that the next group document copies instead of the
// active list (the report window's "Group Pie Chart"); 0 none.
extern int g_groupReportListInstance;

enum GroupKind { kGroupSectors = 0, kGroupSubSectors = 1, kGroupGroups = 2, kGroupMktCap = 3, kGroupComponents = 4 };

struct GROUP_TAB {
    std::string label;
    int kind = 0;
};
// The tabs from the answers of "lookup('Group Set')".
std::vector<GROUP_TAB> GroupTabs(bool hasSectors, bool hasSubSectors);
// Reads the group set's answers; a failed lookup (null) counts as "yes" twice.
void ReadGroupSet(const CResultSet* reply, bool* hasSectors, bool* hasSubSectors);
std::string GroupSetCall();

// "Sector", "Sub-Sector", "Group", "Mktcap", "Component".
const char* GroupKindWord(int kind);
// The bar chart's word: "Mkt-Cap" for the market-cap view.
const char* GroupWeightWord(int kind);
std::string GroupBreakdownCall(int pieInstance, int marketInstance, bool vsMarket, int kind);

class CGroupDoc {
public:
    // Copies `sourceInstance` (the active list, or the report's list) into
    // the pie list and takes the active list's properties.
    CGroupDoc(CKestroServer* server, int sourceInstance, const CISList& activeList);
    // The market list "SPX" (not when a file is opened).
    bool OnNewDocument();
    CISList m_pieList;
    CISList m_marketList;

private:
    CKestroServer* m_server;
};

struct GROUP_ITEM {
    double value = 0;
    std::string label;
    COLORREF color = 0;
    int row = 0;
};

struct GROUP_MENU_STATE {
    bool recalcEnabled = true;
    std::string recalcText;
    int colorChecked = 0;  // 0 Default, 1 By Sector, 2 By Sub-Sector
    bool bySectorEnabled = false, bySubSectorEnabled = false;
    bool selectedEnabled = true, entireEnabled = true, chartEnabled = true, symbolsEnabled = true;
    std::string selectedText = "Show Selected Group", entireText = "Show Entire Group",
                chartText = "Kestro Group Chart", weightText = "Weight Vs Market";
};

// What a slice command does: a report of a call under a title, or a chart.
struct GROUP_COMMAND {
    std::string reportCall;
    std::string reportTitle;
    int reportView = -1;
    int loadListId = -1;  // Show Entire Group: the stored list the temporary instance loads
    std::string chartSymbol;
};

class CGroupViewCore {
public:
    CGroupViewCore(int kind, bool byMktCap);

    // Runs the breakdown query; false (unloaded) when it failed.
    bool Load(CKestroServer* server, const CISList& pieList, const CISList& marketList);
    // Takes a reply as the load's (tests, and Load itself).
    void TakeReply(std::unique_ptr<CResultSet> reply, const std::string& listTitle);
    void Unload();
    // The pie's colour modes (0 Default, 1 By Sector, 2 By Sub-Sector).
    void SetColorMode(int mode);
    bool BuildWeights();
    // Weight Vs Market: between pie and bar chart; false when no bar chart can be made.
    bool ToggleWeight();

    int SliceCount() const { return static_cast<int>(m_slices.size()); }
    // The pie's items in drawing order (after the rotation).
    std::vector<GROUP_ITEM> PieItems() const;
    const std::vector<GROUP_ITEM>& Bars() const { return m_bars; }
    void SetTilt(int tilt);
    // Moves the rotation (clamped 0..slice count - 1).
    void SetRotation(int rotation);
    // The slice of a hit item of the pie drawn rotated.
    int SliceOfPieHit(int hit) const;
    std::string TipText(int hit, const std::function<std::string(const std::string&)>& companyName) const;
    GROUP_MENU_STATE MenuState(int hit) const;
    // The commands on the item hit at the menu point (-1 none); false when nothing happens.
    bool SelectedGroup(int hit, const CISList& pieList, GROUP_COMMAND* out) const;
    bool EntireGroup(int hit, GROUP_COMMAND* out) const;
    bool GroupChart(int hit, GROUP_COMMAND* out) const;
    const std::string& GraphTitle() const { return m_weightMode ? m_weightTitle : m_graphTitle; }

    int m_kind;
    int m_colorMode = 0;
    bool m_loaded = false;
    bool m_byMktCap = true;
    bool m_vsMarket = false;
    bool m_weightMode = false;
    bool m_weightBuilt = false;
    std::string m_listTitle, m_docTitle, m_graphTitle, m_weightTitle;
    std::vector<std::string> m_sliceNames;
    std::vector<int> m_rowOrder;
    std::vector<int> m_parentKeys;
    std::unique_ptr<CResultSet> m_result;
    int m_tilt = 45;
    int m_rotation = 0;
    int m_rotationMax = 0;

private:
    int RowOfSlice(int s) const;
    // The row of the pie slice hit and its category's stored list; false
    // with no slice hit (the bars included) or no list.
    bool SliceList(int hit, int* row, int* id) const;
    double Number(int row, const char* column) const;
    std::string Text(int row, const char* column) const;
    std::vector<GROUP_ITEM> m_slices;  // in slice order
    std::vector<GROUP_ITEM> m_bars;
};

// The label of a category: "cat_desc" after its first colon, leading blanks off.
std::string GroupLabel(const std::string& desc);
