#pragma once
// Canned server replies for the benchmarks: a reply body in the line form
// the server session parses (ParseReplyBody), from column names and rows.
#include <string>
#include <vector>

namespace benchsupport {

inline std::string ReplyBody(const std::vector<std::string>& names, const std::vector<std::vector<std::string>>& rows) {
    std::string out = "result_set=0;delimiter=~;field_count=" + std::to_string(names.size()) +
                      ";row_count=" + std::to_string(rows.size()) + ";\n";
    auto join = [&out](const std::vector<std::string>& v) {
        for (std::size_t i = 0; i < v.size(); ++i) (out += i ? "~" : "") += v[i];
        out += "\n";
    };
    join(names);
    for (const auto& r : rows) join(r);
    return out;
}

} // namespace benchsupport
