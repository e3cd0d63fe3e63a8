/*
 * Writes the text of the server calls for company statements and dividends; nothing is sent from
 * here. Each function names the server procedure, adds the company or security through a shared
 * helper and then appends its arguments by position, so their order is part of the call. Values
 * that cannot be given directly, such as a missing id, go in as a nested fn_ call that the server
 * resolves.
 */
#include "fundamentals/FundCalls.h"

#include "fundamentals/FundGrid.h"
#include "server/CallBuilder.h"

#include <cctype>

namespace fund {

bool IsDigitText(const std::string& text) {
    if (text.empty()) return false;
    // The unsigned char matters: std::isdigit is undefined for negative values, which bytes above
    // 127 would be as plain char.
    for (unsigned char c : text)
        if (!std::isdigit(c)) return false;
    return true;
}

namespace {

// The security of the dividend calls: its id, or fn_get_security_id('SYM').
void FundSecurity(CallBuilder& b, long securityId, const std::string& symbol) {
    // Ids start at 1; 0 or less means the id is not known, and the symbol stands in for it.
    if (securityId >= 1)
        b.Int(securityId);
    else
        b.Call(CallBuilder("fn_get_security_id").Str(symbol));
}

// A CIK of digits as its number (at most 18 digits are kept); anything
// else in the CIK text is not sent, the server finds the CIK by symbol.
void FundCompanyArg(CallBuilder& b, const FUND_COMPANY& company) {
    const std::string& cik = company.cik;
    // Eighteen digits fit a long long, so stoll cannot overflow. Leading zeros fall away:
    // "0000012345" goes out as 12345.
    if (IsDigitText(cik))
        b.Int(std::stoll(cik.size() > 18 ? cik.substr(cik.size() - 18) : cik));
    else
        b.Call(CallBuilder("fn_get_cik").Str(company.symbol));
}

// A date or text cell: quoted, NULL when empty or when the grid has no such
// column.
void FundTextOrNull(CallBuilder& b, const std::optional<std::string>& cell) {
    if (cell && !cell->empty())
        b.Str(*cell);
    else
        b.Null();
}

} // namespace

std::string PeriodKind(const std::string& statement, int timeFrame) {
    // The balance sheet is matched without regard to case and ignores the time frame.
    if (SameNoCase(statement, "bs")) return "PIT";
    return timeFrame == 1 ? "3M" : "12M";
}

std::string XbrlQueryCall(const FUND_COMPANY& company, const std::string& statement, const std::string& period) {
    CallBuilder b("xbrl");
    FundCompanyArg(b, company);
    // The xbrl calls share their first three arguments and differ in the last two: NULL and 1
    // here, the tag and -1 to hide it, NULL and -1 to show all, the tag and NULL for a single tag.
    b.Str(statement).Str(period).Null().Int(1);
    return b.Text();
}

std::string XbrlHideCall(const FUND_COMPANY& company, const std::string& statement, const std::string& period,
                         const std::string& tag) {
    CallBuilder b("xbrl");
    FundCompanyArg(b, company);
    b.Str(statement).Str(period).Str(tag).Int(-1);
    return b.Text();
}

std::string XbrlShowAllCall(const FUND_COMPANY& company, const std::string& statement, const std::string& period) {
    CallBuilder b("xbrl");
    FundCompanyArg(b, company);
    b.Str(statement).Str(period).Null().Int(-1);
    return b.Text();
}

std::string XbrlMapTagCall(const FUND_COMPANY& company, const std::string& statement, const std::string& merged,
                           const std::string& kept) {
    CallBuilder b("xbrl_map_tag");
    b.Spaced();
    FundCompanyArg(b, company);
    // The merged tag comes before the kept one; swapped, the call would map in the other
    // direction.
    b.Str(statement).Str(merged).Str(kept);
    return b.Text();
}

std::string XbrlTagCall(const FUND_COMPANY& company, const std::string& statement, const std::string& period,
                        const std::string& tag) {
    CallBuilder b("xbrl");
    FundCompanyArg(b, company);
    b.Str(statement).Str(period).Str(tag).Null();
    return b.Text();
}

std::string XbrlRebuildCall(const FUND_COMPANY& company) {
    CallBuilder b("xbrl_rebuild");
    FundCompanyArg(b, company);
    return b.Text();
}

std::string DividendViewCall(long securityId, const std::string& symbol) {
    CallBuilder b("dividend_view");
    FundSecurity(b, securityId, symbol);
    return b.Text();
}

std::string DividendDeleteCall(long securityId, const std::string& symbol, long long number, const std::string& date) {
    CallBuilder b("dividend_delete");
    b.Spaced();
    FundSecurity(b, securityId, symbol);
    b.Int(number).Str(date);
    return b.Text();
}

std::string DividendResetCall(long securityId, const std::string& symbol) {
    CallBuilder b("dividend_reset");
    FundSecurity(b, securityId, symbol);
    return b.Text();
}

// The numbers are parsed before the builder is touched, so a bad cell leaves no half-written call.
// The first bad cell ends the check, and its column and text make up the reason.
std::optional<std::string> DividendSetPropertiesCall(long securityId, const std::string& symbol,
                                                     const DIVIDEND_ROW& row, std::string* why) {
    auto refuse = [&](const char* column, const std::string& text) -> std::optional<std::string> {
        if (why) *why = std::string("The ") + column + " \"" + text + "\" is not a number.";
        return std::nullopt;
    };
    long long frequency = 4;
    // A grid without the column means 4, but a column with an empty cell means 0; any other text
    // must be a whole number.
    if (row.frequency) {
        frequency = 0;
        if (!row.frequency->empty() && !ParseInteger(*row.frequency, &frequency))
            return refuse("Frequency", *row.frequency);
    }
    double amount = 0;
    // Amount is the one number without a default: a missing column is refused too, with an empty
    // text in the reason.
    if (!row.amount || !ParseNumber(*row.amount, &amount)) return refuse("Amount", row.amount.value_or(""));
    double xrate = 1;
    // A missing or empty exchange rate counts as 1, and `last` below as 0; only text that does not
    // parse is refused.
    if (row.xrate && !row.xrate->empty() && !ParseNumber(*row.xrate, &xrate)) return refuse("XRate", *row.xrate);
    double last = 0;
    if (row.last && !row.last->empty() && !ParseNumber(*row.last, &last)) return refuse("last", *row.last);

    CallBuilder b("dividend_set_properties");
    b.Spaced();
    FundSecurity(b, securityId, symbol);
    b.Int(frequency);
    FundTextOrNull(b, row.exDate);
    FundTextOrNull(b, row.payDate);
    FundTextOrNull(b, row.recordDate);
    FundTextOrNull(b, row.declared);
    b.Float(amount, 6);
    // The currency goes out as a lookup by its code, with USD for a missing or empty cell; the
    // type falls back to CASH in the same way.
    b.Call(CallBuilder("fn_get_currency_id").Str(row.currency && !row.currency->empty() ? *row.currency : std::string("USD")));
    b.Float(xrate, 3);
    b.Str(row.type && !row.type->empty() ? *row.type : std::string("CASH"));
    FundTextOrNull(b, row.prevExDate);
    b.Float(last, 3);
    FundTextOrNull(b, row.flags);
    FundTextOrNull(b, row.commentary);
    return b.Text();
}

} // namespace fund
