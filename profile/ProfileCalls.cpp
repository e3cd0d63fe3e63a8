/*
 * Writes the server calls for a company's profile, lays out its summary text and prepares the web
 * addresses to open. Most calls come in two forms, by a known id or by a nested lookup of the
 * symbol, so the caller need not resolve the id first. Both link functions end in IsWebAddress, so
 * they return an http or https address or an empty text. Functions that can refuse put the reason
 * in *why, which may be null.
 */
#include "profile/ProfileCalls.h"

#include "platform/net/WebText.h"
#include "server/CallBuilder.h"
#include "server/ResultSet.h"

#include <cctype>
#include <cstdio>
#include <cstdlib>

namespace profile {

const char* const kDefaultCikLink = "https://www.sec.gov/cgi-bin/browse-edgar?action=getcompany&CIK=~cik~";
const char* const kDefaultFigiLink = "https://www.openfigi.com/id/~figi~";

// Empty text is refused explicitly, since the loop alone would accept it. Callers rely on this
// before handing the text to stoll, which throws when it finds no number.
bool IsDigits(const std::string& text) {
    if (text.empty()) return false;
    for (unsigned char c : text)
        if (!std::isdigit(c)) return false;
    return true;
}

namespace {

CallBuilder SecurityArg(const std::string& symbol) { return CallBuilder("fn_security_id").Str(symbol).Null(); }

// The prefix must be given in lower case, because only the text's characters are lowered.
bool StartsWithNoCase(const std::string& text, const char* prefix) {
    std::size_t i = 0;
    for (; prefix[i]; ++i)
        if (i >= text.size() || std::tolower(static_cast<unsigned char>(text[i])) != prefix[i]) return false;
    return true;
}

// "http" or "https" followed by "://" and a host.
bool IsWebAddress(const std::string& address) {
    std::size_t start = 0;
    if (StartsWithNoCase(address, "https://"))
        start = 8;
    else if (StartsWithNoCase(address, "http://"))
        start = 7;
    else
        return false;
    if (start >= address.size()) return false;
    // Spaces, line breaks and other control characters are refused anywhere in the address, not
    // just in the host.
    for (unsigned char c : address)
        if (c <= 0x20 || c == 0x7F) return false;
    return true;
}

// True when the text begins with a URI scheme ("name:").
bool HasScheme(const std::string& text) {
    // The part before the first colon must look like a scheme: a letter, then letters, digits,
    // '+', '-' or '.'. A '/' before the colon therefore rules a scheme out.
    const std::size_t colon = text.find(':');
    if (colon == std::string::npos || colon == 0) return false;
    if (!std::isalpha(static_cast<unsigned char>(text[0]))) return false;
    for (std::size_t i = 0; i < colon; ++i) {
        const unsigned char c = text[i];
        if (!std::isalnum(c) && c != '+' && c != '-' && c != '.') return false;
    }
    // "host:port/..." is an address without a scheme.
    std::size_t d = colon + 1;
    while (d < text.size() && std::isdigit(static_cast<unsigned char>(text[d]))) ++d;
    // In "example.com:8080/x" the digits after the colon run up to a '/', so it is a port and the
    // answer is false. "mailto:someone" has no digits there and counts as having a scheme.
    return !(d > colon + 1 && (d == text.size() || text[d] == '/'));
}

} // namespace

std::string FundamentalsCall(const std::string& cik, const std::string& symbol) {
    // The CIK is passed as text here, so it needs no digit check, unlike in HoldingsCall.
    if (!cik.empty()) return BuildCall("view_variant_fundamentals", cik);
    return BuildCall("view_variant_fundamentals", CallBuilder("fn_get_cik").Str(symbol));
}

std::string DividendCall(long securityId) { return BuildCall("view_dividend_info_by_id", securityId); }

std::string PositionsCall(long securityId, const std::string& symbol) {
    if (securityId >= 1) return BuildCall("inventory_view", securityId, "SECURITY", kSqlNull);
    return BuildCall("inventory_view", SecurityArg(symbol), "SECURITY", kSqlNull);
}

std::string HoldingsCall(const std::string& cik, const std::string& symbol) {
    CallBuilder b("view_institutional_holdings");
    b.Null();
    // Eighteen digits always fit a long long, so stoll cannot overflow; of a longer text the last
    // 18 are kept. Leading zeros vanish in the number: "0000001234" is sent as 1234.
    if (IsDigits(cik))
        b.Int(std::stoll(cik.size() > 18 ? cik.substr(cik.size() - 18) : cik));
    else
        b.Call(CallBuilder("fn_get_cik").Str(symbol));
    b.Spaced().Null();
    return b.Text();
}

std::string ReferenceCall(long securityId, const std::string& symbol) {
    if (securityId >= 1) return BuildCall("reference_view", securityId);
    return BuildCall("reference_view", SecurityArg(symbol));
}

std::string ReferenceDataCall(long referenceId) { return BuildCall("reference_view_data", referenceId, "DAILY"); }

std::optional<std::string> PasteSummaryCall(const std::string& cik, const std::string& text, std::string* why) {
    long long number = 0;
    // Number stays 0 for an empty, non-digit or over-long CIK, so the one test below refuses these
    // together with a CIK of zero. A longer CIK is refused rather than cut, as this call writes to
    // the server.
    if (IsDigits(cik) && cik.size() <= 18) number = std::stoll(cik);
    if (number <= 0) {
        if (why) *why = "The company's CIK is not known: the summary cannot be stored.";
        return std::nullopt;
    }
    std::string call = BuildCall("set_properties", number, "long_bus_desc", 0, kSqlNull, text);
    // The finished call is measured, not the text alone, so the other arguments and the quoting
    // use up part of the limit.
    if (call.size() >= kUpdateCallLimit) {
        if (why) *why = "The summary is too long to store (at most " + std::to_string(kUpdateCallLimit) +
                        " characters with the call).";
        return std::nullopt;
    }
    return call;
}

std::string SummaryText(const CResultSet* f, std::string* website) {
    if (!f || f->GetStoredRowCount() < 1) return std::string();
    auto field = [f](const char* name) { return f->GetField(0, name); };
    // A state of "FF", in either case, is treated as no state and left out of the address.
    auto isFF = [](const std::string& s) {
        return s.size() == 2 && std::tolower(static_cast<unsigned char>(s[0])) == 'f' &&
               std::tolower(static_cast<unsigned char>(s[1])) == 'f';
    };
    const std::string eol = "\r\n";
    std::string text;
    const std::string street = field("Street");
    if (!street.empty()) {
        text += street + eol;
        // The suite is looked at only under a street, so a suite on its own is not shown.
        const std::string suite = field("Suite");
        if (!suite.empty()) text += suite + eol;
    }
    const std::string city = field("City"), state = field("State"), zip = field("Zip");
    const bool stateShown = !state.empty() && !isFF(state);
    std::string line;
    // City "Austin", state "TX" and zip "78701" give "Austin, TX 78701"; without a city the line
    // is "TX 78701".
    if (!city.empty()) {
        line = city;
        if (stateShown) line += ", " + state;
        line += " ";
    } else if (stateShown) {
        line = state + " ";
    }
    if (!zip.empty()) line += zip;
    if (!line.empty()) text += line + eol;
    const std::string tel = field("Tel"), fax = field("Fax"), web = field("Website");
    if (!tel.empty()) text += tel + eol;
    if (!fax.empty()) text += fax + "(fax)" + eol;
    if (!web.empty()) {
        text += web + eol;
        // Written only when there is a website; otherwise the caller's string keeps its old value,
        // so it should be empty beforehand.
        if (website) *website = web;
    }
    // The blank line separates the address block from the description and is left out when there
    // is no address block.
    if (!text.empty()) text += eol;
    const std::string description = field("Long Description");
    if (!description.empty()) text += description + eol;
    return text;
}

std::string BuildLink(const std::string& linkTemplate, const std::string& placeholder, const std::string& value,
                      std::string* why) {
    std::string address = linkTemplate;
    const std::string encoded = pv::PercentEncode(value);
    // An empty placeholder would match at every position, so it is skipped. The search resumes
    // after the inserted value; otherwise a value containing the placeholder would be replaced
    // again without end.
    if (!placeholder.empty())
        for (std::size_t at = address.find(placeholder); at != std::string::npos;
             at = address.find(placeholder, at + encoded.size()))
            address.replace(at, placeholder.size(), encoded);
    // Checked after the replacement, so the address actually returned is the one tested.
    if (!IsWebAddress(address)) {
        if (why) *why = "Only web addresses (http or https) are opened: \"" + address + "\"";
        return std::string();
    }
    return address;
}

std::string WebsiteAddress(const std::string& website, std::string* why) {
    std::string address = website;
    while (!address.empty() && std::isspace(static_cast<unsigned char>(address.back()))) address.pop_back();
    while (!address.empty() && std::isspace(static_cast<unsigned char>(address.front()))) address.erase(0, 1);
    if (address.empty()) {
        if (why) *why = "The company has no website.";
        return std::string();
    }
    // The scheme test comes first so that "mailto:someone" is not disguised as a web address by
    // the added prefix; it stays as it is and is refused below.
    if (!HasScheme(address)) address = "http://" + address;
    if (!IsWebAddress(address)) {
        if (why) *why = "Only web addresses (http or https) are opened: \"" + website + "\"";
        return std::string();
    }
    return address;
}

} // namespace profile

namespace profile {

std::string ReferencePointLabel(const std::string& d) {
    if (d.size() != 10 || d[4] != '-' || d[7] != '-') return d;
    // Positions 4 and 7 are the dashes already tested. With the rest known to be digits,
    // "2007-03-15" becomes "3/07": the month loses its leading zero, the year keeps two digits.
    for (int i : {0, 1, 2, 3, 5, 6, 8, 9})
        if (!std::isdigit(static_cast<unsigned char>(d[static_cast<std::size_t>(i)]))) return d;
    char buffer[16];
    std::snprintf(buffer, sizeof buffer, "%d/%02d", std::atoi(d.substr(5, 2).c_str()), std::atoi(d.substr(0, 4).c_str()) % 100);
    return buffer;
}

} // namespace profile
