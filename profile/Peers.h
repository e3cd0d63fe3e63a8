#pragma once
// The "Group" tab's rules, apart from its window: the peers call, which
// column holds the tickers, what "Copy To Browse List" takes, the header
// text and the keys that start the symbol entry. Codes that go into a call
// without quotes (SIC and industry codes, institution keys, all taken from
// server cells or typed into editable combos) are written only when they are
// plain codes; anything else is refused before a call is made.
#include <optional>
#include <string>
#include <vector>

class CResultSet;

namespace profile {

// A plain code: 1 to 16 ASCII letters and digits beginning with a digit
// ("3571", "0100", "12A"). Nothing else may stand unquoted in a call.
bool IsServerCode(const std::string& text);

// view_sic_industry(SIC, IND, id, 'DEFAULT') with the security id when it is
// 1 or more, else with fn_get_security_id('SYM'). An empty code is NULL;
// nothing (refused) when a code is not a plain code.
std::optional<std::string> PeersCall(const std::string& symbol, const std::string& sicCode,
                                     const std::string& industryCode, long securityId);

// The column whose name is "ticker" or "security_name" (any case); -1 none.
int FindTickerColumn(const std::vector<std::string>& columnNames);
// The names of the columns a reply holds (its names line, or its widest
// row), "Col 1", "Col 2"... where it gave none.
std::vector<std::string> PeerColumnNames(const CResultSet& reply);

// The symbols "Copy To Browse List" takes: the selected rows' tickers when
// more than one row is selected, else every row's; empty texts skipped,
// repeats dropped (first kept). tickers[i] is row i's ticker text.
std::vector<std::string> PeerSymbolsToCopy(const std::vector<std::string>& tickers,
                                           const std::vector<int>& selectedRows);

// The header over the peers: the industry description, with the SIC part
// ("SIC:3571 ELECTRONIC COMPUTERS") in brackets after it, or the SIC part
// alone without an industry; the SIC part only when there is a SIC
// description.
std::string GroupHeaderText(const std::string& industryDesc, const std::string& sicCode,
                            const std::string& sicDesc);

// A key pressed in the peers list that starts the symbol entry: codes 33 to
// 126, Escape and Enter (not the space bar).
bool PeerKeyStartsEntry(int keyCode);
// A key pressed in a list of the "Lists" tab that starts the symbol entry:
// ASCII letters and digits.
bool ListKeyStartsEntry(int keyCode);

} // namespace profile
