#pragma once
// The "Setup Security" dialog's rules, apart from its window: the set-up
// call (the symbol in capitals; nothing without a symbol or a CIK) and the
// EDGAR company search address (by CIK before ticker, the value
// percent-encoded).
#include <optional>
#include <string>

namespace profile {

// setup_security('SYM','name','cik'); nothing when both symbol and CIK are empty.
std::optional<std::string> SetupSecurityCall(const std::string& symbol, const std::string& name,
                                             const std::string& cik);
// The EDGAR company search for the CIK, else the symbol; empty with neither.
std::string EdgarLookupAddress(const std::string& cik, const std::string& symbol);
// The address template (the program's string 3232): "%s" takes "CIK=..." or "ticker=...".
extern const char* const kEdgarLookupTemplate;

} // namespace profile
