// The server message log: lines of outside text (call texts, error texts, raw
// feed lines) added and drained under a limit. The input's lines are added
// with a limit taken from byte 0; nothing more than limit + 10 lines is ever
// held.
#include "server/IQMsgList.h"

#include <cstdint>
#include <string>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size < 1) return 0;
    CIQMsgList log;
    log.Enable(1);
    const int limit = data[0] % 32;
    log.SetLimit(limit);
    std::string text(reinterpret_cast<const char*>(data + 1), size - 1);
    std::size_t pos = 0;
    while (pos <= text.size()) {
        std::size_t nl = text.find('\n', pos);
        if (nl == std::string::npos) nl = text.size();
        log.AddMessage(text.substr(pos, nl - pos));
        pos = nl + 1;
    }
    log.AddMessage(text.c_str());
    std::vector<std::string> out;
    log.TakeMessages(&out);
    if (out.size() > static_cast<std::size_t>(limit) + 10) __builtin_trap();
    return 0;
}
