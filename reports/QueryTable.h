#pragma once
// Query tables: the reply of one server call shown whole, and the custom
// report call's arguments as the parameters dialog gives them.
#include <optional>
#include <string>
#include <string_view>
#include <vector>

class CResultSet;

namespace querytable {

// The first column (0-based) whose name equals `name` without regard to
// case; -1 when none.
int FindColumn(const CResultSet& reply, std::string_view name);
// A ticker cell up to its first comma ("IBM,NYSE" -> "IBM").
std::string TickerOf(std::string_view cell);
// The tickers of rows (every row when fewer than two are given) that are
// well-formed symbols; empty without a ticker column.
std::vector<std::string> Tickers(const CResultSet& reply, const std::vector<int>& rows);

// A typed id: a whole number (blanks around it allowed), nothing for an empty
// text; false for anything else (the caller tells the user and sends nothing).
bool ParseId(std::string_view text, std::optional<long>* out);

// "view_institutional_holdings(id,NULL,NULL)"; nothing for an id that is not
// a whole number.
std::optional<std::string> HoldingsCall(std::string_view institutionId);

} // namespace querytable
