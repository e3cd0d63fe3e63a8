/*
 * Lays out a board of index and fund quotes and works out how each cell looks. A fixed table of
 * groups refers to the symbols by position; MakeLayout turns it into pixel boxes for labels and
 * cells, using the font's measures and a filter for the entries to show. LookOf turns one quote
 * into texts and colours, and EntryAt leads from a point back to an entry. Entry numbers are the
 * link between all of these.
 */
#include "shell/IndicesBoard.h"

#include "platform/base/Printf.h"

#include <algorithm>

namespace indices {

// The order matters, since the groups below and IsRate work with positions in this array. Entries
// 12 to 17 and 41 to 48 belong to no group and so never get a cell.
const std::array<const char*, kEntries> kSymbols = {
    "I:DJI", "I:DJT", "I:DJU", "I:DJC", "IWB",   "IWM",   "IWV",   "IWR",   "IVV",   "IJH",   "IJR",   "I:SPX",
    "I:BIX", "I:CEX", "I:HCX", "I:IUX", "I:OIX", "I:RLX", "IWF",   "IWO",   "IWZ",   "IWP",   "IWD",   "IWN",
    "IWW",   "IWS",   "IVW",   "IJK",   "IJT",   "IVE",   "IJJ",   "IJS",   "XLY",   "XLP",   "XLE",   "XLF",
    "XLV",   "XLI",   "XLB",   "XLK",   "XLU",   "I:JPN", "I:MXY", "CMR.X", "CYC.X", "I:HGX", "I:OSX", "I:SOX",
    "I:XAU", "I:IRX", "I:FVX", "I:TNX", "I:TYX", "EWZ",   "FXI",   "EEM",   "EWQ",   "EWG",   "EWH",   "EWJ",
    "EPP",   "EWS",   "EZA",   "EWY",   "EWT",   "EWU",   "EWA",   "EWC",   "EFA",   "EZU",   "INP",   "EWM",
    "EWW",   "RSX",   "THD",   "TUR"};

namespace {

// One group of cells: its title, the names beside its cells (none: the
// cells start at the column's x), its entries, cell column and first row.
struct Group {
    const char* title;
    std::vector<const char*> names;
    // Both ends are included: 0 and 3 cover four entries. When there are names, they must match
    // the entries in number and order.
    int first, last;
    int column;
    // Counted in row heights from the top and may be fractional: 5.5 sets the SPX cell half a row
    // off the grid. A title takes the row above, so a titled group starts at 1 or later.
    double row;
};

const std::vector<Group>& Groups() {
    static const std::vector<Group> groups = {
        {"Dow Jones Indices", {"Industrials", "Transports", "Utilities", "Composite"}, 0, 3, 1, 1},
        {"", {"SPX"}, 11, 11, 1, 5.5},
        {"SPDR Sector ETFs",
         {"Cons. Discretion", "Cons. Staples", "Energy", "Financial", "Health Care", "Industrial", "Materials",
          "Technology", "Utilities"},
         32, 40, 1, 8},
        {"Interest Rates", {"13 Week", "5 Year", "10 Year", "30 Year"}, 49, 52, 1, 18},
        {"S&P iShares", {"S&P 500", "S&P 400", "S&P 600"}, 8, 10, 2, 1},
        {"Russell iShares", {"Russell 1000", "Russell 2000", "Russell 3000", "Russell Mid"}, 4, 7, 2, 5},
        {"iShares International",
         {"Brazil", "China", "Emerging", "France", "Germany", "Hong Kong", "Japan", "Pacific ex-Japan", "Singapore",
          "South Africa", "South Korea", "Taiwan", "United Kingdom"},
         53, 65, 2, 10},
        {"Barra Growth iShares", {}, 26, 28, 3, 1},
        {"Russell Growth iShares", {}, 18, 21, 3, 5},
        {"International Cont.",
         {"Australia", "Canada", "EAFE", "EMU", "India", "Malaysia", "Mexico", "Russia", "Thailand", "Turkey"}, 66,
         75, 3, 10},
        {"Barra Value iShares", {}, 29, 31, 4, 1},
        {"Russell Value iShares", {}, 22, 25, 4, 5},
    };
    return groups;
}

} // namespace

// Gives null for an entry without a cell, be it filtered out by `shown` or in no group. The
// pointer leads into `cells` and lasts only as long as that vector is unchanged.
const Cell* Layout::CellOf(int entry) const {
    for (const Cell& c : cells)
        if (c.entry == entry) return &c;
    return nullptr;
}

Layout MakeLayout(const Metrics& m, const std::function<bool(int)>& shown) {
    Layout l;
    // At least 1, because the column count below divides by it.
    const int u = std::max(1, m.averageWidth);
    const int h = std::max(1, m.height + 4);
    l.unit = u;
    l.rowHeight = h;
    // One sample text sets the width of the name column for all groups, so their cells line up.
    const int nameWidth = u + m.textWidth("Semiconductor");
    l.lastWidth = m.textWidth("*+000000.00");
    l.changeWidth = m.textWidth("+0000.00");
    l.percentWidth = m.textWidth("+100.00%");
    l.cellWidth = l.changeWidth + 2 * u + l.lastWidth + l.percentWidth + 5;
    const int gap = 3 * u;
    // Indexed by the group's column, 1 to 4; element 0 is a filler.
    int x[5] = {0, u, 0, 0, 0};
    x[2] = u + l.cellWidth + nameWidth + gap;
    x[3] = x[2] + l.cellWidth + nameWidth + gap;
    // No room for names is added here: the only named group of column 3 has its title on row 9,
    // below column 4's last cells on row 8, so its wider rows meet nothing.
    x[4] = x[3] + l.cellWidth + gap;
    l.totalColumns = (l.cellWidth + x[4] + gap) / u;
    auto rowTop = [h](double row) { return static_cast<int>(row * h); };
    for (const Group& g : Groups()) {
        const int column = x[g.column];
        const int cellLeft = g.names.empty() ? column : column + nameWidth;
        if (*g.title)
            l.labels.push_back({g.title, {cellLeft, rowTop(g.row - 1), cellLeft + l.cellWidth, rowTop(g.row - 1) + h},
                                true});
        for (int n = 0; n <= g.last - g.first; ++n) {
            const int top = rowTop(g.row + n);
            if (static_cast<std::size_t>(n) < g.names.size())
                l.labels.push_back({g.names[static_cast<std::size_t>(n)], {column, top, column + nameWidth, top + h},
                                    false});
            const int entry = g.first + n;
            // A hidden entry keeps its name label and its row, so the cells below it do not move
            // up.
            if (shown(entry)) l.cells.push_back({entry, {cellLeft, top, cellLeft + l.cellWidth, top + h}});
        }
    }
    l.labels.push_back({"*  Indicates Quote Delayed", {u, rowTop(kTotalRows - 1), x[2], rowTop(kTotalRows)}, false});
    return l;
}

CellLook LookOf(int entry, const RTQUOTE& q) {
    CellLook look;
    const bool rate = IsRate(entry);
    // Rates are shown at a tenth of the quoted value: 42.5 becomes 4.250.
    const double scale = rate ? 0.1 : 1.0;
    const double last = q.last * scale, change = q.change * scale;
    // The percent change as a percentage of the previous close.
    const double percent = q.previousClose > 0 ? q.change / q.previousClose * 100.0 : 0.0;
    // A rising rate is bad news for prices: rates are painted inverted.
    const double sign = rate ? -percent : percent;
    // A rate up 0.5 from 40 reads +1.25% but has the sign -1.25 here and gets the fall fill.
    look.fill = sign > 0 ? kRiseFill : sign < 0 ? kFallFill : kSameFill;
    look.ink = sign == 0 ? kSameInk : kWhiteInk;
    look.last = (q.tick == 1 ? "+ " : "") + pv::Printf(rate ? "%.3f" : "%.2f", last);
    // Zero takes the format without a sign, since "%+.2f" would print it as "+0.00".
    look.change = change == 0 ? pv::Printf(rate ? "%.3f" : "%.2f", change) : pv::Printf(rate ? "%+.3f" : "%+.2f", change);
    look.percent = percent == 0 ? pv::Printf("%.2f%%", percent) : pv::Printf("%+.2f%%", percent);
    look.delayed = q.delayed != 0;
    return look;
}

int EntryAt(const Layout& layout, int x, int y) {
    // The outer pixels of a cell do not count: in a box from 100 to 200, x hits from 102 to 197. A
    // point on the rim or between cells gives -1.
    for (const Cell& c : layout.cells)
        if (x > c.box.left + 1 && x < c.box.right - 2 && y > c.box.top + 1 && y < c.box.bottom - 2) return c.entry;
    return -1;
}

// Zero when the whole board fits, so a tall window never yields a negative offset.
int MaxRowOffset(int visibleRows) { return std::max(0, kTotalRows - visibleRows); }

int MaxColumnOffset(const Layout& layout, int visibleColumns) {
    return std::max(0, layout.totalColumns - visibleColumns);
}

} // namespace indices
