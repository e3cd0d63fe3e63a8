#pragma once
// The text of a server reply, for scripted servers of tests.
#include <string>
#include <vector>

namespace pv::test {

// A reply body of one result set with '~' between fields: the field names,
// then the rows.
std::string ReplySet(const std::vector<std::string>& names, const std::vector<std::vector<std::string>>& rows);

} // namespace pv::test
