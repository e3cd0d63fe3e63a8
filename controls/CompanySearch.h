#pragma once
// The company search's decisions: the directory field of each "Look In"
// choice, the call text, the rows of a reply in the order each list shows
// them, and the symbols OK returns. The dialog (controls/SymSearchDlgWnd.cpp)
// only shows them.
#include <functional>
#include <memory>
#include <string>
#include <vector>

class CResultSet;

namespace controls {

// "Look In" choices, in the combo's order.
inline constexpr const char* kLookInChoices[] = {"Company Names", "Tickers", "Business Descriptions"};

// The directory field searched for a "Look In" choice.
const char* LookInField(int lookIn);
// security_directory_find('<field>','<text>'), the text escaped as a string.
std::string SearchCall(int lookIn, const std::string& text);

struct SEARCH_ROW {
    std::string ticker;
    std::string description;
};

// The rows of a reply ("Ticker", "Security Description"), in the reply's
// order for the single-selection list, sorted by ticker for the
// multiple-selection list; none for a missing reply.
std::vector<SEARCH_ROW> SearchRows(const CResultSet* reply, bool sortedByTicker);

// Runs one search: the query gets the call text and returns the reply (owned
// by the caller). Empty text runs nothing and gives false.
using DirectoryQuery = std::function<std::unique_ptr<CResultSet>(std::string& call)>;
bool RunCompanySearch(const DirectoryQuery& query, int lookIn, const std::string& text, bool sortedByTicker,
                      std::vector<SEARCH_ROW>& rows, std::unique_ptr<CResultSet>& last);

// The message an empty search text gets.
inline constexpr const char* kEnterSearchString = "Enter a search string";

} // namespace controls
