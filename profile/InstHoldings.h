#pragma once
// "Manager Holdings" of the "Inst. Holdings" grid, apart from the window:
// the one selected row's institution key (column 8 of the grid as its user
// counts, index 7 here) becomes the query table's call, its institution name
// (column 1, index 0) the table's title.
#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace profile {

inline constexpr int kHoldingsNameColumn = 0;
inline constexpr int kHoldingsKeyColumn = 7;

struct MANAGER_HOLDINGS {
    std::string call;   // view_institutional_holdings(KEY,NULL,NULL), for the filings server
    std::string title;  // "<institution> Holdings"; empty keeps the table's own title
};

// Nothing unless exactly one row is given and its key is a plain code
// (an empty key, or one that is not a plain code, opens nothing).
std::optional<MANAGER_HOLDINGS> ManagerHoldings(const std::vector<int>& rows,
                                                const std::function<std::string(int row, int col)>& cell);

} // namespace profile
