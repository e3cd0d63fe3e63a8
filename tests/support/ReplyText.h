#pragma once
// The text of a server reply, and the call a request carries, for scripted
// servers of tests.
#include <string>
#include <vector>

namespace pv::test {

// A reply body of one result set with '~' between fields: the field names,
// then the rows.
std::string ReplySet(const std::vector<std::string>& names, const std::vector<std::vector<std::string>>& rows);

// `text` with its percent escapes decoded.
std::string PercentDecoded(const std::string& text);

// The call of a request URL: its "query=" value decoded, without the "wp_"
// of the work procedures; empty when it has none.
std::string CallOfUrl(const std::string& url);

} // namespace pv::test
