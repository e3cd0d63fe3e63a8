#pragma once
// The server calls of the financial statements pane, written by the call
// builder: texts go in quoted and escaped, numbers from parsed values, and
// an id that stands unquoted (a CIK) is used only when it is all digits,
// else the server is asked for it by symbol.
#include <optional>
#include <string>

namespace fund {

// The filings server of the statements; the data server of the dividends.
constexpr int kFilingsServer = 21;
constexpr int kDataServer = 0;

// True for a non-empty text of digits only.
bool IsDigitText(const std::string& text);
// The company of the statement calls: its CIK when that is digits, else
// fn_get_cik('SYMBOL') with the symbol.
struct FUND_COMPANY {
    std::string cik;
    std::string symbol;
};
// "PIT" for the balance sheet, else "3M" quarterly and "12M" otherwise.
std::string PeriodKind(const std::string& statement, int timeFrame);

std::string XbrlQueryCall(const FUND_COMPANY& company, const std::string& statement, const std::string& period);
std::string XbrlHideCall(const FUND_COMPANY& company, const std::string& statement, const std::string& period,
                         const std::string& tag);
std::string XbrlShowAllCall(const FUND_COMPANY& company, const std::string& statement, const std::string& period);
std::string XbrlMapTagCall(const FUND_COMPANY& company, const std::string& statement, const std::string& merged,
                           const std::string& kept);
std::string XbrlTagCall(const FUND_COMPANY& company, const std::string& statement, const std::string& period,
                        const std::string& tag);
std::string XbrlRebuildCall(const FUND_COMPANY& company);

std::string DividendViewCall(long securityId, const std::string& symbol);
std::string DividendDeleteCall(long securityId, const std::string& symbol, long long number, const std::string& date);
std::string DividendResetCall(long securityId, const std::string& symbol);

// One dividend row as the grid holds it: a column the grid does not have
// is nullopt, an empty cell an empty text.
struct DIVIDEND_ROW {
    std::optional<std::string> frequency, exDate, payDate, recordDate, declared, amount, currency, xrate, type,
        prevExDate, last, flags, commentary;
};
// dividend_set_properties(...) for a row; nullopt with the reason in *why
// when a number cell does not hold a number (nothing is sent then).
std::optional<std::string> DividendSetPropertiesCall(long securityId, const std::string& symbol,
                                                     const DIVIDEND_ROW& row, std::string* why);

} // namespace fund
