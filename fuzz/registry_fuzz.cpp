// The per-user registry file. Bytes 0-1 are flags (bit 0 of byte 0: write a
// number, else a text); the rest is the file. The first key and the first
// value name in the file are written, and the write must read back, both
// from the same object and from a fresh one over the saved file. The loader
// and the saver agree on every line: after the save a fresh load holds every
// key, value and line not understood that the first load held, in order,
// with only the one write changed.
#include "fuzz/support/FuzzSupport.h"
#include "platform/base/IniFile.h"
#include "platform/base/UserRegistry.h"

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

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
        while (!line.empty() && line.back() == '\r') line.remove_suffix(1);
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

using Keys = std::vector<pv::UserRegistry::Key>;

// What the loaded keys become after one write, as the registry applies it.
Keys Applied(Keys keys, const std::string& key, const std::string& name, const pv::UserRegistry::Value& value) {
    for (pv::UserRegistry::Key& k : keys) {
        if (!pv::ProfileNamesEqual(k.path, key)) continue;
        for (pv::UserRegistry::Value& v : k.values) {
            if (v.rawLine.empty() && pv::ProfileNamesEqual(v.name, name)) {
                v.isInt = value.isInt;
                v.number = value.number;
                v.text = value.text;
                return keys;
            }
        }
        k.values.push_back(value);
        k.values.back().name = name;
        return keys;
    }
    keys.push_back(pv::UserRegistry::Key{key, {value}});
    keys.back().values.back().name = name;
    return keys;
}

bool Same(const Keys& a, const Keys& b) {
    if (a.size() != b.size()) return false;
    for (std::size_t k = 0; k < a.size(); ++k) {
        if (a[k].path != b[k].path || a[k].values.size() != b[k].values.size()) return false;
        for (std::size_t i = 0; i < a[k].values.size(); ++i) {
            const pv::UserRegistry::Value& x = a[k].values[i];
            const pv::UserRegistry::Value& y = b[k].values[i];
            if (x.rawLine != y.rawLine) return false;
            if (!x.rawLine.empty()) continue;
            if (x.name != y.name || x.isInt != y.isInt || (x.isInt ? x.number != y.number : x.text != y.text))
                return false;
        }
    }
    return true;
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
    const Keys before = reg.Contents();
    const bool ok = asNumber ? reg.WriteInt(key, name, written) : reg.WriteString(key, name, writtenText);
    if (!ok) return 0;
    pv::UserRegistry::Value v;
    v.isInt = asNumber;
    v.number = asNumber ? written : 0;
    v.text = asNumber ? std::string() : writtenText;
    const Keys expected = Applied(before, key, name, v);
    if (!Same(reg.Contents(), expected)) __builtin_trap();
    if (!Same(pv::UserRegistry(path).Contents(), expected)) __builtin_trap();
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
