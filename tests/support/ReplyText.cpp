#include "tests/support/ReplyText.h"

namespace pv::test {

std::string ReplySet(const std::vector<std::string>& names, const std::vector<std::vector<std::string>>& rows) {
    std::string out = "result_set=0;delimiter=~;field_count=" + std::to_string(names.size()) +
                      ";row_count=" + std::to_string(rows.size()) + ";\n";
    auto join = [](const std::vector<std::string>& v) {
        std::string s;
        for (size_t i = 0; i < v.size(); ++i) s += (i ? "~" : "") + v[i];
        return s + "\n";
    };
    out += join(names);
    for (const auto& r : rows) out += join(r);
    return out;
}

} // namespace pv::test
