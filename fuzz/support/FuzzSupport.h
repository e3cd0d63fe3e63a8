#pragma once
// Shared helpers of the fuzz targets: a private scratch folder that also
// holds the settings homes, and byte files. Server-reading targets use the
// scripted session of the record tests (tests/records/support).
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

class CResultSet;

namespace pv::fuzz {

// A folder of this process (with a trailing '/'), made on the first call;
// XDG_CONFIG_HOME, XDG_DATA_HOME and HOME point into it, so nothing a target
// runs touches the real home.
const std::string& ScratchDir();

// Writes `bytes` to `path` (replacing it); false when it cannot.
bool WriteFileBytes(const std::string& path, std::string_view bytes);
inline std::string_view Bytes(const std::uint8_t* data, std::size_t size) {
    return {reinterpret_cast<const char*>(data), size};
}

// The replies a window core's queries get, in turn: the input cut at its
// NUL bytes, each part a reply body as the server sends it (parsed as the
// session parses it). After the last part the first comes again; an empty
// part is no reply.
class ReplyParts {
public:
    explicit ReplyParts(std::string_view bytes);
    CResultSet* Next();
    std::unique_ptr<CResultSet> NextOwned();

private:
    std::vector<std::string> m_parts;
    std::size_t m_next = 0;
};

} // namespace pv::fuzz
