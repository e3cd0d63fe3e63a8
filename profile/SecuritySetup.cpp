/*
 * Builds the two texts behind the security set-up: the server call and the web search address.
 * Both work from the typed symbol and CIK and return nothing usable when both are empty.
 */
#include "profile/SecuritySetup.h"

#include "profile/ProfileCalls.h"
#include "platform/net/WebText.h"
#include "server/CallBuilder.h"

#include <cctype>

namespace profile {

const char* const kEdgarLookupTemplate =
    "https://www.sec.gov/cgi-bin/browse-edgar?action=getcompany&%s&type=424&dateb=&owner=include&count=40";

std::optional<std::string> SetupSecurityCall(const std::string& symbol, const std::string& name,
                                             const std::string& cik) {
    if (symbol.empty() && cik.empty()) return std::nullopt;
    std::string upper = symbol;
    // toupper is undefined for negative values, hence the cast to unsigned char.
    for (char& c : upper) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return BuildCall("setup_security", upper, name, cik);
}

std::string EdgarLookupAddress(const std::string& cik, const std::string& symbol) {
    std::string query;
    if (!cik.empty())
        query = "CIK=" + pv::PercentEncode(cik);
    else if (!symbol.empty())
        query = "ticker=" + pv::PercentEncode(symbol);
    else
        return std::string();
    std::string address = kEdgarLookupTemplate;
    // The template isn't used as a printf format; its "%s" is replaced as text, so it must contain
    // one or replace throws.
    address.replace(address.find("%s"), 2, query);
    return address;
}

} // namespace profile
