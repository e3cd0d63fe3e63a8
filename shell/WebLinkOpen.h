#pragma once
// The on-browse web links of the settings opened for a symbol (when the
// switch is on): only http and https addresses open, through the frame's
// browser service, with the values percent-encoded; any other address is
// left with a status message. CKESTROApp::SetCurrentSymbol and the chart
// windows' new security call it.
#include <string>

void OpenBrowseWebLinks(const std::string& symbol, const std::string& company, const std::string& cik);
