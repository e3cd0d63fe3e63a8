#pragma once
// The "Industry Config" dialog's rules, apart from its window: the combo
// item texts and the code cut from them, the peer list calls and captions,
// "Make Default Ind" and the change set that OK writes. Only codes that
// changed are written; "Unassigned" (or industry code 0) is written as NULL;
// no industry is written for company 0; a code that is not a plain code
// (profile::IsServerCode) is refused before anything is sent.
#include <optional>
#include <string>
#include <vector>

class CResultSet;

namespace profile {

// The code of a combo text: the text up to its first " - " (all of it
// without one), blanks around it dropped.
std::string IndustryCodeOf(const std::string& comboText);
// "3571 - ELECTRONIC COMPUTERS", or the code alone without a description;
// empty without a code.
std::string ClassificationText(const std::string& code, const std::string& desc);
// The SIC combo's items after "Unassigned" from a lookup('sic') reply.
std::vector<std::string> SicItems(const CResultSet* reply);
// The industry combo's items from a lookup('Industry Groups') reply:
// "code - group / industry", or "0 - industry" for code 0.
std::vector<std::string> IndustryItems(const CResultSet* reply);

// lookup('sic') and lookup('Industry Groups').
std::string SicLookupCall();
std::string IndustryLookupCall();
// The first peer list: view_sic_industry(SIC, IND, fn_get_security_id('SYM'), 'DEFAULT').
// A reload by one of SIC, industry or ticker (the others empty):
// view_sic_industry(SIC,IND,fn_get_security_id('SYM'),'DEFAULT') with NULL
// for the ones not given. Nothing when a code is not a plain code.
std::optional<std::string> IndustryPeersCall(const std::string& sic, const std::string& industry,
                                             const std::string& symbol, bool first);
// "Industry List For sic:3571 ind:12 sym:ZEL" with the parts given.
std::string IndustryReloadCaption(const std::string& sic, const std::string& industry, const std::string& symbol);

// One row of the peer list: Symbol, Company, SIC, Ind Code, Ind Name.
struct INDUSTRY_PEER {
    std::string symbol, company, sic, industryCode, industryName;
};
std::vector<INDUSTRY_PEER> IndustryPeers(const CResultSet* reply);

// "Make Default Ind": set_properties(SIC, 'SIC_TO_INDUSTRY_CODE', IND, NULL, NULL);
// nothing when either code is not a plain code.
std::optional<std::string> DefaultIndustryCall(const std::string& sic, const std::string& industry);

// What OK writes, from the combos' texts and the classification the dialog
// opened with.
struct INDUSTRY_CONFIG_INPUT {
    std::string symbol;
    int companyId = 0;
    std::string sicCode, industryCode;     // the classification shown
    std::string sicText, industryText;     // the combos' texts at OK
};
struct INDUSTRY_UPDATE {
    enum Kind { kSic, kIndustry } kind;
    std::string code;  // the new code, empty when it is cleared (written as NULL)
    std::string call;  // set_properties(fn_get_company_id('SYM'), 'SIC'|'INDUSTRY_CODE', code, NULL, NULL)
};
struct INDUSTRY_CHANGES {
    std::vector<INDUSTRY_UPDATE> updates;  // SIC first
    std::string refused;                   // why nothing may be sent; empty when all is well
};
INDUSTRY_CHANGES IndustryChanges(const INDUSTRY_CONFIG_INPUT& in);

} // namespace profile
