// The per-user registry file. Bytes 0-1 are flags (bit 0 of byte 0: write a
// number, else a text); the rest is the file. The first key and the first
// value name in the file are written, and the write must read back, both
// from the same object and from a fresh one over the saved file.
#include "fuzz/support/FuzzSupport.h"
#include "platform/base/UserRegistry.h"

#include <cstdint>
#include <string>
#include <string_view>

namespace {

// The first "[key]" line and the first quoted name after it, unescaped
// plainly (enough to hit the file's own names most of the time).
void FirstNames(std::string_view text, std::string& key, std::string& name) {
    key = "Software\\Kestro";
    name = "Value";
    std::size_t pos = 0;
    bool haveKey = false;
    while (pos < text.size()) {
        std::size_t nl = text.find('\n', pos);
        if (nl == std::string_view::npos) nl = text.size();
        std::string_view line = text.substr(pos, nl - pos);
        pos = nl + 1;
        if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
        if (!haveKey && line.size() >= 2 && line.front() == '[' && line.back() == ']') {
            key.assign(line.substr(1, line.size() - 2));
            haveKey = true;
        } else if (haveKey && line.size() >= 2 && line.front() == '"') {
            const std::size_t close = line.find('"', 1);
            if (close != std::string_view::npos) name.assign(line.substr(1, close - 1));
            return;
        }
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size < 2) return 0;
    const std::string path = pv::fuzz::ScratchDir() + "registry";
    const std::string_view text = pv::fuzz::Bytes(data + 2, size - 2);
    if (!pv::fuzz::WriteFileBytes(path, text)) return 0;
    std::string key, name;
    FirstNames(text, key, name);

    pv::UserRegistry reg(path);
    int number = 0;
    std::string value;
    reg.GetInt(key, name, number);
    reg.GetString(key, name, value);
    const bool asNumber = (data[0] & 1) != 0;
    const int written = 0x5A5A + data[1];
    const std::string writtenText = "w" + std::to_string(data[1]);
    const bool ok = asNumber ? reg.WriteInt(key, name, written) : reg.WriteString(key, name, writtenText);
    if (!ok) return 0;
    for (int pass = 0; pass < 2; ++pass) {
        pv::UserRegistry fresh(path);
        const pv::UserRegistry& r = pass == 0 ? reg : fresh;
        if (asNumber) {
            if (!r.GetInt(key, name, number) || number != written) __builtin_trap();
        } else {
            if (!r.GetString(key, name, value) || value != writtenText) __builtin_trap();
        }
    }
    return 0;
}
