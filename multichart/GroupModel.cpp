/*
 * Turns the server's breakdown of a work list into the slices, bars, colours, texts and commands
 * of a group chart, without drawing anything. CGroupDoc fills the pie list and the market list;
 * CGroupViewCore::Load sends both instances in one query and TakeReply builds the slices from the
 * answer. The reply is kept, because the bars, menu commands and list ids are read from its rows
 * later. Slices, bars and reply rows each have their own order, so an index must be converted
 * before it is used in another. Colours pass between views through g_groupColors: the sectors view
 * stores shades there that the sub-sector and group views pick up.
 */
#include "multichart/GroupModel.h"

#include "server/CallBuilder.h"
#include "server/KestroServer.h"

#include <strings.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>

using pv::gfx::RGB;

// Callers wrap their index with % 22, so the number of entries and those divisors must change
// together.
const COLORREF g_groupPalette[22] = {
    RGB(0, 0, 255),   RGB(0, 255, 0),   RGB(255, 0, 0),   RGB(0, 255, 255),   RGB(255, 0, 255),   RGB(255, 255, 0),
    RGB(0, 0, 128),   RGB(0, 128, 0),   RGB(128, 0, 0),   RGB(0, 128, 128),   RGB(128, 0, 128),   RGB(128, 128, 0),
    RGB(0, 0, 192),   RGB(0, 192, 0),   RGB(192, 0, 0),   RGB(0, 192, 192),   RGB(192, 0, 192),   RGB(192, 192, 0),
    RGB(255, 0, 128), RGB(128, 128, 64), RGB(166, 202, 240), RGB(192, 255, 192)};

GROUP_COLORS g_groupColors;
int g_groupReportListInstance = 0;

namespace {

// A COLORREF keeps red in the lowest byte, then green, then blue.
int GroupRed(COLORREF c) { return static_cast<int>(c & 0xFF); }
int GroupGreen(COLORREF c) { return static_cast<int>((c >> 8) & 0xFF); }
int GroupBlue(COLORREF c) { return static_cast<int>((c >> 16) & 0xFF); }

// The first `n` characters of a text as a number (atoi of the prefix).
int GroupKey(const std::string& name, size_t n) { return std::atoi(name.substr(0, n).c_str()); }

// The placeholder title counts as none, in any letter case, so that Load falls back to the list's
// name.
bool GroupEmptyTitle(const std::string& t) { return t.empty() || ::strcasecmp(t.c_str(), "(untitled)") == 0; }

// The colour of a category: the palette entry the shared map keeps for its
// code (1 to 21), else entry `c`, which the map then keeps.
COLORREF GroupCategoryColor(int code, int c) {
    // A name that does not start with a number gives code 0. Such categories are not stored, or
    // they would all share one map entry.
    if (code <= 0) return g_groupPalette[c];
    auto it = g_groupColors.categories.find(code);
    // A stored index 0 does not count as kept: the lines below replace it with the caller's index.
    if (it != g_groupColors.categories.end() && it->second >= 1 && it->second <= 21) return g_groupPalette[it->second];
    g_groupColors.categories[code] = c;
    return g_groupPalette[c];
}

} // namespace

// Each shade is made from the one before, so the steps add up and the input colour itself is not
// in the list. A colour with a channel above 170 gets darker by 5% a step (255, 242, 229), others
// move 5% of the way to white (128, 134). Fractions are cut off at each step, and a channel at 0
// stays 0 when darkening.
std::vector<COLORREF> GroupShades(COLORREF color) {
    std::vector<COLORREF> out;
    int r = GroupRed(color), g = GroupGreen(color), b = GroupBlue(color);
    const bool darken = std::max({r, g, b}) > 170;
    for (int k = 0; k < 30; ++k) {
        if (darken) {
            r = static_cast<int>(r * 0.95);
            g = static_cast<int>(g * 0.95);
            b = static_cast<int>(b * 0.95);
        } else {
            r = static_cast<int>(r + (255 - r) * 0.05);
            g = static_cast<int>(g + (255 - g) * 0.05);
            b = static_cast<int>(b + (255 - b) * 0.05);
        }
        out.push_back(RGB(r, g, b));
    }
    return out;
}

// The first two tabs depend on the server's answers; the last three are there in any case, so the
// result is never empty.
std::vector<GROUP_TAB> GroupTabs(bool hasSectors, bool hasSubSectors) {
    std::vector<GROUP_TAB> tabs;
    if (hasSectors) tabs.push_back({"Sectors", kGroupSectors});
    if (hasSubSectors) tabs.push_back({"Sub-Sectors", kGroupSubSectors});
    tabs.push_back({"Groups", kGroupGroups});
    tabs.push_back({"Components", kGroupComponents});
    tabs.push_back({"Mkt-Cap", kGroupMktCap});
    return tabs;
}

void ReadGroupSet(const CResultSet* reply, bool* hasSectors, bool* hasSubSectors) {
    *hasSectors = *hasSubSectors = true;
    if (!reply) return;
    // A reply without rows is an answer, unlike a failed lookup: it means neither tab.
    if (reply->GetStoredRowCount() < 1) {
        *hasSectors = *hasSubSectors = false;
        return;
    }
    *hasSectors = ::strcasecmp(reply->GetField(0, "Has Sectors").c_str(), "yes") == 0;
    *hasSubSectors = ::strcasecmp(reply->GetField(0, "Has Sub-Sectors").c_str(), "yes") == 0;
}

std::string GroupSetCall() { return BuildCall("lookup", "Group Set"); }

// The words stand in the order of GroupKind and go into the server call, so the two must stay in
// step. A kind out of range is clamped to the nearest end.
const char* GroupKindWord(int kind) {
    static const char* const words[5] = {"Sector", "Sub-Sector", "Group", "Mktcap", "Component"};
    return words[std::clamp(kind, 0, 4)];
}

const char* GroupWeightWord(int kind) {
    static const char* const words[5] = {"Sector", "Sub-Sector", "Group", "Mkt-Cap", "Component"};
    return words[std::clamp(kind, 0, 4)];
}

// Without a market list its instance goes out as null. The kind's word stays in the same argument
// position in both forms.
std::string GroupBreakdownCall(int pieInstance, int marketInstance, bool vsMarket, int kind) {
    if (vsMarket)
        return BuildCall("work_list_comparison", pieInstance, marketInstance, SqlNull{}, GroupKindWord(kind), SqlNull{},
                         SqlNull{});
    return BuildCall("work_list_comparison", pieInstance, SqlNull{}, SqlNull{}, GroupKindWord(kind), SqlNull{}, SqlNull{});
}

// Only the first colon counts: "10: Energy" gives "Energy" and "A: B: C" gives "B: C". Text
// without a colon loses just its leading blanks, and a text of blanks gives an empty label.
std::string GroupLabel(const std::string& desc) {
    std::string s = desc;
    const size_t colon = s.find(':');
    if (colon != std::string::npos) s = s.substr(colon + 1);
    const size_t first = s.find_first_not_of(' ');
    return first == std::string::npos ? std::string() : s.substr(first);
}

// ---- document ----

CGroupDoc::CGroupDoc(CKestroServer* server, int sourceInstance, const CISList& activeList) : m_server(server) {
    // The instance id is needed as the target of the copy call below, so it has to exist first.
    m_pieList.EnsureInstance();
    if (m_server) {
        std::string call = BuildCall("work_list_copy", m_pieList.m_instanceId, sourceInstance);
        std::unique_ptr<CResultSet> reply(m_server->Query(call, kServerData));
        if (reply) m_pieList.UpdateFromInstanceTable(reply.get());
    }
    // Runs even when the copy failed or there is no server. The properties come from the active
    // list although the rows may come from another instance.
    m_pieList.CopyProperties(activeList);
}

bool CGroupDoc::OnNewDocument() {
    m_marketList.EnsureInstance();
    if (!m_server) return true;
    // The list id is not looked up here: the inner call is passed as an argument of the load. If
    // the load fails the function still returns true, and Load decides by the market list's count
    // whether there is anything to compare with.
    std::string call = BuildCall("work_list_load", m_marketList.m_instanceId,
                                 CallBuilder("fn_get_list_id").Str("SPX"), 1);
    std::unique_ptr<CResultSet> reply(m_server->Query(call, kServerData));
    if (reply) m_marketList.UpdateFromInstanceTable(reply.get());
    return true;
}

// ---- breakdown view ----

CGroupViewCore::CGroupViewCore(int kind, bool byMktCap) : m_kind(kind), m_byMktCap(byMktCap) {}

// Keeps m_result, the titles and the colour mode. Load asks the server again only after this,
// since a loaded view returns at once.
void CGroupViewCore::Unload() {
    m_loaded = false;
    m_slices.clear();
    m_sliceNames.clear();
    m_rowOrder.clear();
    m_bars.clear();
    m_weightBuilt = false;
    m_rotation = 0;
    m_rotationMax = 0;
}

// A failed query leaves the view unloaded, so the next call tries again. m_vsMarket is settled
// before the query because it shapes the call, and BuildWeights relies on it later.
bool CGroupViewCore::Load(CKestroServer* server, const CISList& pie, const CISList& market) {
    if (m_loaded) return true;
    std::string title = GroupEmptyTitle(pie.m_title) ? pie.m_name : pie.m_title;
    m_vsMarket = market.m_count > 0;
    if (!server) return false;
    std::string call = GroupBreakdownCall(pie.m_instanceId, market.m_instanceId, m_vsMarket, m_kind);
    std::unique_ptr<CResultSet> reply(server->Query(call, kServerData));
    if (!reply) return false;
    TakeReply(std::move(reply), title);
    return true;
}

// A column the reply lacks reads as 0, and as empty text in the function below, so callers need no
// check of their own.
double CGroupViewCore::Number(int row, const char* column) const {
    if (!m_result || m_result->FindColumn(column) < 0) return 0;
    return std::atof(m_result->GetField(row, column).c_str());
}

std::string CGroupViewCore::Text(int row, const char* column) const {
    if (!m_result || m_result->FindColumn(column) < 0) return {};
    return m_result->GetField(row, column);
}

// Slices follow the sorted names, so slice 0 may be row 7 of the reply. Without a "cat_name"
// column there is no row order and the slice index is the row.
int CGroupViewCore::RowOfSlice(int s) const {
    if (m_rowOrder.size() == m_slices.size() && s >= 0 && s < static_cast<int>(m_rowOrder.size()))
        return m_rowOrder[static_cast<size_t>(s)];
    return s;
}

void CGroupViewCore::TakeReply(std::unique_ptr<CResultSet> reply, const std::string& listTitle) {
    m_result = std::move(reply);
    m_listTitle = listTitle;
    // Clears the slices of the previous reply and its bars' built flag; the new reply set above is
    // not touched.
    Unload();
    m_weightMode = false;
    const int rows = m_result ? m_result->GetStoredRowCount() : 0;
    const int nameCol = m_result ? m_result->FindColumn("cat_name") : -1;
    if (nameCol >= 0) {
        for (int r = 0; r < rows; ++r) m_rowOrder.push_back(r);
        // Names compare as text, so "10" comes before "2". This brings names with the same first
        // digit together, which the shade counter below depends on.
        std::stable_sort(m_rowOrder.begin(), m_rowOrder.end(), [&](int a, int b) {
            return m_result->GetCellView(a, nameCol) < m_result->GetCellView(b, nameCol);
        });
    }
    // Sized before the loop, which writes one record per slice. Only the sectors view replaces the
    // shared list; the other views read what it left.
    if (m_kind == kGroupSectors) g_groupColors.sectors.assign(static_cast<size_t>(rows), GROUP_SECTOR_COLOR{});
    int counter = 0, prevKey = -1;
    for (int i = 0; i < rows; ++i) {
        const int row = nameCol >= 0 ? m_rowOrder[static_cast<size_t>(i)] : i;
        GROUP_ITEM item;
        item.row = row;
        // A pie cannot draw a negative share, so it counts as 0.
        item.value = std::max(0.0, Number(row, m_byMktCap ? "mktcap_pct_1" : "pct_1"));
        const std::string name = Text(row, "cat_name");
        const int c = i % 22;
        item.color = g_groupPalette[c];
        if (m_colorMode == 0 || m_kind == kGroupSectors) {
            const int code = static_cast<int>(std::atof(name.c_str()));
            item.color = GroupCategoryColor(code, c);
            if (m_kind == kGroupSectors) {
                GROUP_SECTOR_COLOR& rec = g_groupColors.sectors[static_cast<size_t>(i)];
                rec.color = item.color;
                rec.code = code;
                rec.shades = GroupShades(item.color);
            }
        }
        if (m_kind == kGroupSubSectors || m_kind == kGroupGroups) {
            // The first digit of the name is matched with a sector's code. The counter restarts
            // when that digit changes and moves 4 shades at a time for sub-sectors, 1 for groups:
            // sub-sectors "31", "32" and "33" get shades 0, 4 and 8.
            const int key = GroupKey(name, 1);
            counter = key != prevKey ? 0 : counter + (m_kind == kGroupSubSectors ? 4 : 1);
            prevKey = key;
            // White stays when no stored sector has this code, for example when no sectors
            // breakdown was loaded before.
            item.color = RGB(255, 255, 255);
            for (auto it = g_groupColors.sectors.rbegin(); it != g_groupColors.sectors.rend(); ++it) {
                if (it->code != key || it->shades.empty()) continue;
                const int n = static_cast<int>(it->shades.size());
                // Past the last shade the counter wraps: with 30 shades the ninth sub-sector has
                // counter 32 and takes shade 2.
                item.color = it->shades[static_cast<size_t>(counter < n ? counter : counter % n)];
                break;
            }
        }
        item.label = GroupLabel(Text(row, "cat_desc"));
        m_slices.push_back(item);
        m_sliceNames.push_back(name);
    }
    m_rotation = 0;
    m_rotationMax = std::max(0, rows - 1);
    const std::string kind = GroupKindWord(m_kind);
    m_docTitle = m_listTitle.empty() ? "Group Breakdown" : "Group Breakdown for " + m_listTitle;
    m_graphTitle = m_listTitle.empty() ? kind + " Breakdown" : m_listTitle + " - " + kind + " Breakdown";
    // The market-cap view is by market cap anyway, so its title does not say so again.
    if (m_byMktCap && m_kind != kGroupMktCap) m_graphTitle += " by Mkt Cap";
    m_loaded = true;
}

void CGroupViewCore::SetColorMode(int mode) {
    m_colorMode = std::clamp(mode, 0, 2);
    // The mode is stored even when nothing is recoloured, and the next TakeReply reads it. Only
    // sub-sectors and groups have a parent to be coloured by.
    if (m_weightMode || !m_result || (m_kind != kGroupSubSectors && m_kind != kGroupGroups)) return;
    m_parentKeys.clear();
    for (int i = 0; i < SliceCount(); ++i) {
        GROUP_ITEM& item = m_slices[static_cast<size_t>(i)];
        const std::string& name = m_sliceNames[static_cast<size_t>(i)];
        int c = i % 22;
        if (m_colorMode == 0) {
            item.color = GroupCategoryColor(static_cast<int>(std::atof(name.c_str())), c);
            continue;
        }
        // The parent is the start of the name: for a group "4510" mode 1 uses 4 and mode 2 uses
        // 45.
        const size_t chars = m_kind == kGroupGroups && m_colorMode == 2 ? 2 : 1;
        const int key = GroupKey(name, chars);
        auto at = std::find(m_parentKeys.begin(), m_parentKeys.end(), key);
        // Each new parent takes the next palette entry in order of appearance, so parents 3, 3, 4
        // give entries 0, 0, 1. The result of insert is used because growing the vector
        // invalidates the old iterator.
        if (at == m_parentKeys.end()) at = m_parentKeys.insert(m_parentKeys.end(), key);
        c = static_cast<int>(at - m_parentKeys.begin()) % 22;
        item.color = g_groupPalette[c];
    }
}

// Each bar is the list's share less the market's: 12.5 against 10.0 gives 2.5 and a green bar, a
// negative difference a red one. Bars are sorted by description from Z to A, ignoring case, so
// each keeps its reply row for later lookups.
bool CGroupViewCore::BuildWeights() {
    if (!m_result || !m_vsMarket) return false;
    m_bars.clear();
    std::vector<int> rows;
    for (int r = 0; r < m_result->GetStoredRowCount(); ++r) rows.push_back(r);
    std::stable_sort(rows.begin(), rows.end(), [&](int a, int b) {
        return ::strcasecmp(Text(a, "cat_desc").c_str(), Text(b, "cat_desc").c_str()) > 0;
    });
    for (int row : rows) {
        GROUP_ITEM bar;
        bar.row = row;
        bar.value = m_byMktCap ? Number(row, "mktcap_pct_1") - Number(row, "mktcap_pct_2")
                               : Number(row, "pct_1") - Number(row, "pct_2");
        bar.label = GroupLabel(Text(row, "cat_desc"));
        bar.color = bar.value >= 0 ? RGB(0, 128, 0) : RGB(128, 0, 0);
        m_bars.push_back(bar);
    }
    m_weightTitle = (m_listTitle.empty() ? std::string() : m_listTitle + " ") + GroupWeightWord(m_kind) + " Weightings vs SPX";
    m_weightBuilt = true;
    return true;
}

// The bars are built on the first switch and reused until Unload clears the flag. If they cannot
// be built the mode stays as it was.
bool CGroupViewCore::ToggleWeight() {
    if (!m_weightBuilt && !BuildWeights()) return false;
    m_weightMode = !m_weightMode;
    return true;
}

std::vector<GROUP_ITEM> CGroupViewCore::PieItems() const {
    std::vector<GROUP_ITEM> items = m_slices;
    const int n = SliceCount();
    // Moves the last slices to the front: A B C D with rotation 1 is drawn D A B C. The test for n
    // also keeps the remainder from dividing by 0.
    if (n > 0 && m_rotation > 0) std::rotate(items.begin(), items.end() - (m_rotation % n), items.end());
    return items;
}

void CGroupViewCore::SetTilt(int tilt) { m_tilt = std::clamp(tilt, 1, 90); }

// The upper bound is the slice count less 1, which lets SliceOfPieHit undo the rotation with a
// single addition.
void CGroupViewCore::SetRotation(int rotation) { m_rotation = std::clamp(rotation, 0, m_rotationMax); }

int CGroupViewCore::SliceOfPieHit(int hit) const {
    const int n = SliceCount();
    if (hit < 0 || hit >= n) return -1;
    // Reverses PieItems: with 4 slices and rotation 1, hit 0 becomes -1 and then 3, the last
    // slice.
    int s = hit - m_rotation;
    if (s < 0) s += n;
    return s;
}

std::string CGroupViewCore::TipText(int hit, const std::function<std::string(const std::string&)>& companyName) const {
    char buf[512];
    if (m_weightMode) {
        if (hit < 0 || hit >= static_cast<int>(m_bars.size())) return {};
        const GROUP_ITEM& b = m_bars[static_cast<size_t>(hit)];
        // A negative value keeps its minus sign, as in "Underweight -1.2%". Values from 0 up to
        // 0.0001 count as even and show the label alone.
        if (b.value < 0) {
            std::snprintf(buf, sizeof buf, "%s Underweight %0.1f%%", b.label.c_str(), b.value);
            return buf;
        }
        if (b.value < 0.0001) return b.label;
        std::snprintf(buf, sizeof buf, "%s Overweight %0.1f%%", b.label.c_str(), b.value);
        return buf;
    }
    const int s = SliceOfPieHit(hit);
    if (s < 0) return {};
    const GROUP_ITEM& item = m_slices[static_cast<size_t>(s)];
    // The lookup may be an empty function. With a company name the percentage goes on a second
    // line, otherwise it follows the label.
    const std::string company = companyName ? companyName(item.label) : std::string();
    const std::string text = company.empty() ? item.label + " " : company + " (" + item.label + ")\n";
    std::snprintf(buf, sizeof buf, "%s (%0.1f%%)", text.c_str(), item.value);
    return buf;
}

// The hit is a bar index in weight mode and a drawn pie position otherwise, so the label is looked
// up differently. With nothing hit the default texts stay.
GROUP_MENU_STATE CGroupViewCore::MenuState(int hit) const {
    GROUP_MENU_STATE s;
    s.recalcEnabled = m_kind != kGroupMktCap;
    s.recalcText = m_byMktCap ? "Recalc Based on Component Count" : "Recalc Based on Mkt Cap";
    if (m_kind == kGroupSubSectors || m_kind == kGroupGroups) {
        s.colorChecked = m_colorMode;
        s.bySectorEnabled = true;
        s.bySubSectorEnabled = m_kind == kGroupGroups;
    }
    if (m_kind == kGroupMktCap || m_kind == kGroupComponents) {
        s.selectedEnabled = s.entireEnabled = s.chartEnabled = s.symbolsEnabled = false;
    } else {
        if (m_kind != kGroupGroups) s.selectedEnabled = s.entireEnabled = false;
        std::string label;
        if (m_weightMode) {
            if (hit >= 0 && hit < static_cast<int>(m_bars.size())) label = m_bars[static_cast<size_t>(hit)].label;
        } else if (const int sl = SliceOfPieHit(hit); sl >= 0) {
            label = m_slices[static_cast<size_t>(sl)].label;
        }
        if (hit >= 0 && !label.empty()) {
            s.chartText = "Display " + label + " Chart";
            if (m_kind == kGroupGroups) {
                s.selectedText = label + " Members from Pie List";
                s.entireText = label + " Group List";
            }
        }
    }
    if (m_weightMode) s.weightText = std::string(GroupWeightWord(m_kind)) + " Pie Chart";
    // The report of members works on the pie only.
    if (m_weightMode) s.selectedEnabled = s.entireEnabled = false;
    return s;
}

// A category's stored list: a number, and not empty (an empty id is no list).
static bool GroupListId(const std::string& text, int* id) {
    const size_t first = text.find_first_not_of(' ');
    if (first == std::string::npos) return false;
    char* end = nullptr;
    const long v = std::strtol(text.c_str() + first, &end, 10);
    // Rejects text without leading digits, negative numbers and those too big for an int. Id 0
    // passes, and so does text after the digits: "12 x" gives 12.
    if (end == text.c_str() + first || v < 0 || v > 0x7FFFFFFF) return false;
    *id = static_cast<int>(v);
    return true;
}

// Goes from drawn position to slice to reply row, as "list_id_1" is read by row. The row is set
// even when the list id then turns out to be missing, so callers must go by the result.
bool CGroupViewCore::SliceList(int hit, int* row, int* id) const {
    if (m_weightMode) return false;
    const int s = SliceOfPieHit(hit);
    if (s < 0 || !m_result) return false;
    *row = RowOfSlice(s);
    return GroupListId(Text(*row, "list_id_1"), id);
}

bool CGroupViewCore::SelectedGroup(int hit, const CISList& pie, GROUP_COMMAND* out) const {
    int row = 0, id = 0;
    if (!SliceList(hit, &row, &id)) return false;
    out->reportCall = BuildCall("list_sub_set", pie.m_instanceId, id);
    out->reportTitle = Text(row, "cat_desc") + " from " + (pie.m_title.empty() ? std::string("Pie Chart") : pie.m_title);
    return true;
}

// Names a stored list to load instead of giving a report call, so the pie list is not needed here.
bool CGroupViewCore::EntireGroup(int hit, GROUP_COMMAND* out) const {
    int row = 0, id = 0;
    if (!SliceList(hit, &row, &id)) return false;
    out->loadListId = id;
    out->reportTitle = Text(row, "cat_desc");
    out->reportView = 1;
    return true;
}

bool CGroupViewCore::GroupChart(int hit, GROUP_COMMAND* out) const {
    std::string name;
    if (m_weightMode) {
        // The bar's own category (the bars are in another order than the slices).
        if (hit < 0 || hit >= static_cast<int>(m_bars.size())) return false;
        name = Text(m_bars[static_cast<size_t>(hit)].row, "cat_name");
    } else {
        const int s = SliceOfPieHit(hit);
        if (s < 0) return false;
        name = m_sliceNames[static_cast<size_t>(s)];
    }
    // Without a name there is no symbol to chart, and the command is left unchanged.
    if (name.empty()) return false;
    out->chartSymbol = name;
    return true;
}
