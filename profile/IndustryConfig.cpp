/*
 * Turns the texts of two classification combos into codes, and codes into server call texts,
 * without a window or server access of its own. Items are built with " - " between code and
 * description, and IndustryCodeOf cuts at that same separator, so the two must change together.
 * The functions that take a reply read it row by row and return an empty list for a null one.
 * IndustryChanges compares the texts at OK with the classification shown and yields either a
 * refusal or the calls to send.
 */
#include "profile/IndustryConfig.h"

#include "profile/Peers.h"
#include "server/CallBuilder.h"
#include "server/ResultSet.h"

#include <cctype>

namespace profile {

namespace {

bool SameCodeNoCase(const std::string& a, const std::string& b) {
    if (a.size() != b.size()) return false;
    // tolower is undefined for negative values other than EOF, so each char is cast to unsigned
    // char first.
    for (std::size_t i = 0; i < a.size(); ++i)
        if (std::tolower(static_cast<unsigned char>(a[i])) != std::tolower(static_cast<unsigned char>(b[i])))
            return false;
    return true;
}

std::string TrimIndustryBlanks(std::string s) {
    while (!s.empty() && s.back() == ' ') s.pop_back();
    std::size_t lead = 0;
    while (lead < s.size() && s[lead] == ' ') ++lead;
    return s.substr(lead);
}

// An empty code is NULL; a plain code stands as it is; false otherwise.
bool AddIndustryCodeArg(CallBuilder& b, const std::string& code) {
    // A code goes into the call unquoted, so the plain-code test has to come before Code. On false
    // the argument is missing from the builder, and its text must not be used.
    if (code.empty()) {
        b.Null();
        return true;
    }
    if (!IsServerCode(code)) return false;
    b.Code(code);
    return true;
}

} // namespace

std::string IndustryCodeOf(const std::string& comboText) {
    // The first separator counts, so a description may hold another one: "12 - A - B" gives "12".
    // A text that begins with the separator gives an empty code.
    const std::size_t cut = comboText.find(" - ");
    return TrimIndustryBlanks(cut == std::string::npos ? comboText : comboText.substr(0, cut));
}

std::string ClassificationText(const std::string& code, const std::string& desc) {
    if (code.empty()) return std::string();
    return desc.empty() ? code : code + " - " + desc;
}

std::vector<std::string> SicItems(const CResultSet* reply) {
    std::vector<std::string> out;
    if (!reply) return out;
    for (int r = 0; r < reply->GetStoredRowCount(); ++r)
        out.push_back(reply->GetField(r, "sic_code") + " - " + reply->GetField(r, "sic_code_desc"));
    return out;
}

std::vector<std::string> IndustryItems(const CResultSet* reply) {
    std::vector<std::string> out;
    if (!reply) return out;
    for (int r = 0; r < reply->GetStoredRowCount(); ++r) {
        const std::string code = reply->GetField(r, "industry_code");
        if (code == "0")
            out.push_back(code + " - " + reply->GetField(r, "industry_name"));
        else
            out.push_back(code + " - " + reply->GetField(r, "group_name") + " / " + reply->GetField(r, "industry_name"));
    }
    return out;
}

std::string SicLookupCall() { return BuildCall("lookup", "sic"); }
std::string IndustryLookupCall() { return BuildCall("lookup", "Industry Groups"); }

std::optional<std::string> IndustryPeersCall(const std::string& sic, const std::string& industry,
                                             const std::string& symbol, bool first) {
    CallBuilder b("view_sic_industry");
    if (first) b.Spaced();
    if (!AddIndustryCodeArg(b, sic) || !AddIndustryCodeArg(b, industry)) return std::nullopt;
    // The first list asks by ticker even when it is empty, while a reload passes NULL for an empty
    // one. A reload by SIC 3571 alone gives view_sic_industry(3571,NULL,NULL,'DEFAULT').
    if (first || !symbol.empty())
        b.Call(CallBuilder("fn_get_security_id").Str(symbol));
    else
        b.Null();
    b.Str("DEFAULT");
    return b.Text();
}

std::string IndustryReloadCaption(const std::string& sic, const std::string& industry, const std::string& symbol) {
    std::string caption = "Industry List For ";
    if (!sic.empty()) caption += "sic:" + sic + " ";
    if (!industry.empty()) caption += "ind:" + industry + " ";
    if (!symbol.empty()) caption += "sym:" + symbol;
    return caption;
}

std::vector<INDUSTRY_PEER> IndustryPeers(const CResultSet* reply) {
    std::vector<INDUSTRY_PEER> out;
    if (!reply) return out;
    // The values are matched to the fields of INDUSTRY_PEER by position, so reordering that struct
    // would mix up the columns without a compile error.
    for (int r = 0; r < reply->GetStoredRowCount(); ++r)
        out.push_back({reply->GetField(r, "security_name"), reply->GetField(r, "security_desc"),
                       reply->GetField(r, "sic_code"), reply->GetField(r, "industry_code"),
                       reply->GetField(r, "industry_name")});
    return out;
}

std::optional<std::string> DefaultIndustryCall(const std::string& sic, const std::string& industry) {
    if (!IsServerCode(sic) || !IsServerCode(industry)) return std::nullopt;
    return CallBuilder("set_properties").Spaced().Code(sic).Str("SIC_TO_INDUSTRY_CODE").Code(industry).Null().Null().Text();
}

INDUSTRY_CHANGES IndustryChanges(const INDUSTRY_CONFIG_INPUT& in) {
    INDUSTRY_CHANGES out;
    // What each field becomes: nothing (unchanged), cleared, or a new code.
    struct Change {
        bool write = false, clear = false;
        std::string code;
    } sic, industry;
    // SIC: "Unassigned" clears a SIC the company has; another code is written
    // when it differs from the one shown.
    if (SameCodeNoCase(TrimIndustryBlanks(in.sicText), "unassigned")) {
        // With no SIC shown there is nothing to clear, and both flags stay false. With 3571 shown
        // both become true, and the update carries NULL.
        sic.write = sic.clear = !in.sicCode.empty();
    } else {
        const std::string code = IndustryCodeOf(in.sicText);
        // An emptied combo gives an empty code and leaves the SIC as it is.
        if (!code.empty() && !SameCodeNoCase(code, in.sicCode)) sic = {true, false, code};
    }
    // Industry: code 0 (or "Unassigned") clears it; another code is written
    // when it differs; never for company 0.
    const std::string code = IndustryCodeOf(in.industryText);
    if (code == "0" || SameCodeNoCase(code, "unassigned")) {
        // A shown code of 0 counts as cleared already, the same as an empty one.
        industry.write = industry.clear = !in.industryCode.empty() && in.industryCode != "0";
    } else if (!code.empty() && !SameCodeNoCase(code, in.industryCode)) {
        industry = {true, false, code};
    }
    // This stands before the code checks, so for company 0 a malformed industry text refuses
    // nothing and a SIC change can still go out.
    if (in.companyId <= 0) industry.write = false;
    // Both codes are checked before the first update is built, so a bad industry code holds back a
    // good SIC too. A cleared field has no code to check.
    if (sic.write && !sic.clear && !IsServerCode(sic.code)) {
        out.refused = "\"" + sic.code + "\" is not a SIC code.";
        return out;
    }
    if (industry.write && !industry.clear && !IsServerCode(industry.code)) {
        out.refused = "\"" + industry.code + "\" is not an industry code.";
        return out;
    }
    const struct {
        const Change& change;
        INDUSTRY_UPDATE::Kind kind;
        const char* property;
    } fields[] = {{sic, INDUSTRY_UPDATE::kSic, "SIC"}, {industry, INDUSTRY_UPDATE::kIndustry, "INDUSTRY_CODE"}};
    for (const auto& f : fields) {
        if (!f.change.write) continue;
        CallBuilder b("set_properties");
        b.Spaced().Call(CallBuilder("fn_get_company_id").Str(in.symbol)).Str(f.property);
        if (f.change.clear)
            b.Null();
        else
            b.Code(f.change.code);
        // A new SIC 3571 for ZEL gives set_properties(fn_get_company_id('ZEL'), 'SIC', 3571, NULL,
        // NULL); clearing it puts NULL in the place of 3571.
        out.updates.push_back({f.kind, f.change.clear ? std::string() : f.change.code, b.Null().Null().Text()});
    }
    return out;
}

} // namespace profile
