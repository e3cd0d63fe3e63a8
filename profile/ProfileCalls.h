#pragma once
// The stock profile's server calls, its company summary text and its web
// links. Every call is written by the call builder: symbols and texts go in
// quoted and escaped; an id that stands unquoted (a CIK in the holdings
// call) is used only when it is all digits, else the server is asked for it
// by symbol.
#include <optional>
#include <string>

class CResultSet;

namespace profile {

// The server kind of the filings calls (fundamentals, holdings, summary).
constexpr int kFilingsServer = 21;
// The longest update call text the session sends (RunUpdate refuses longer).
constexpr std::size_t kUpdateCallLimit = 1960;

// True for a non-empty text of digits only.
bool IsDigits(const std::string& text);

// view_variant_fundamentals('CIK') or view_variant_fundamentals(fn_get_cik('SYM')).
std::string FundamentalsCall(const std::string& cik, const std::string& symbol);
// view_dividend_info_by_id(id).
std::string DividendCall(long securityId);
// inventory_view(id,'SECURITY',NULL) or inventory_view(fn_security_id('SYM',NULL),'SECURITY',NULL).
std::string PositionsCall(long securityId, const std::string& symbol);
// view_institutional_holdings(NULL,CIK, NULL) with a CIK of digits, else
// with fn_get_cik('SYM').
std::string HoldingsCall(const std::string& cik, const std::string& symbol);
// reference_view(id) or reference_view(fn_security_id('SYM',NULL)).
std::string ReferenceCall(long securityId, const std::string& symbol);
// reference_view_data(id,'DAILY').
std::string ReferenceDataCall(long referenceId);

// The "Paste Summary" update: set_properties(CIK,'long_bus_desc',0,NULL,'text').
// Refused (empty, with the reason in *why) when the CIK is not a positive
// number of digits, or when the call would pass the update length limit.
std::optional<std::string> PasteSummaryCall(const std::string& cik, const std::string& text, std::string* why);

// The company summary from row 0 of a fundamentals reply (address lines,
// telephone, fax, website, then the long description); empty without a
// reply or a row. *website, when given, takes the "Website" value.
std::string SummaryText(const CResultSet* fundamentals, std::string* website = nullptr);

// A link template with its placeholder ("~cik~") replaced by the value,
// percent-encoded. Empty when the result is not an http or https address
// (the reason in *why).
std::string BuildLink(const std::string& linkTemplate, const std::string& placeholder, const std::string& value,
                      std::string* why);
// A company's website as an address to open: "http://" goes in front of an
// address without a scheme; anything but http or https gives empty (the
// reason in *why).
std::string WebsiteAddress(const std::string& website, std::string* why);

// The default link templates (the program's strings 3233 and 3234).
extern const char* const kDefaultCikLink;
extern const char* const kDefaultFigiLink;

} // namespace profile

namespace profile {
// A reference point's label: "YYYY-MM-DD" as month/two-digit year ("3/07"),
// any other text as it is.
std::string ReferencePointLabel(const std::string& tradeDate);
} // namespace profile
