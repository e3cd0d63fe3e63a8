#pragma once
// The "Load Report" combo's model: " <default report>", " <new report>" and
// the user's titled reports from "report_view(-1)"; choosing an entry fills
// the report descriptor and says whether a window opens.
#include "reports/Report.h"

#include <memory>
#include <string>
#include <vector>

class CKestroServer;
class CResultSet;

class CReportComboModel {
public:
    explicit CReportComboModel(CKestroServer* server) : m_server(server) {}
    // Reads the report list again; without a reply only the two fixed
    // entries stay (and the previous list).
    void Fill();
    const std::vector<std::string>& Entries() const { return m_entries; }
    // The first entry that begins with the text (any case); -1 when none.
    int FindPrefix(const std::string& text) const;

    enum class Choice { Nothing, OpenWindow, NoSymbols };
    // Fills `report` for entry `index`; `activeCount` is the active list's
    // number of securities. The view id is always -1: a report chosen here
    // opens all its visible views.
    Choice Choose(int index, int activeCount, CISReport* report);

private:
    CKestroServer* m_server;
    std::vector<std::string> m_entries;
    std::vector<int> m_reportIds;
    std::vector<int> m_listIds;
    std::unique_ptr<CResultSet> m_list;
};
