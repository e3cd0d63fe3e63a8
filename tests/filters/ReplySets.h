#pragma once
// A server reply made by hand for the filter tests: column names and rows.
#include "server/ResultSet.h"

#include <memory>
#include <vector>

inline std::unique_ptr<CResultSet> Set(std::vector<const char*> names, std::vector<std::vector<const char*>> rows) {
    auto rs = std::make_unique<CResultSet>(static_cast<int>(rows.size()), static_cast<int>(names.size()));
    for (const char* n : names) rs->AddName(n);
    for (const auto& row : rows) {
        rs->BeginRow();
        for (const char* c : row) rs->AddCell(c);
    }
    return rs;
}
