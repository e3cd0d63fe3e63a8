// INI files (KESTRO32.INI and every private-profile read) and the server
// profile file ("palvenor.cfg") read through them. Byte 0 picks the section
// and key names read; the rest is the file. Then the file's first section
// and its first key are edited (byte 0 modulo 3: the key replaced, the key
// deleted, the section deleted): the edit reads back, and every other section
// reads as it did.
#include "shell/ServerProfiles.h"
#include "fuzz/support/FuzzSupport.h"
#include "platform/base/IniBatch.h"
#include "platform/base/IniFile.h"

#include <cstdint>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace {

using Pairs = std::vector<std::pair<std::string, std::string>>;

std::string_view Trimmed(std::string_view s) {
    while (!s.empty() && (s.front() == ' ' || s.front() == '\t')) s.remove_prefix(1);
    while (!s.empty() && (s.back() == ' ' || s.back() == '\t' || s.back() == '\r')) s.remove_suffix(1);
    return s;
}

// The section names of the file (each once) and the first key of the first.
void Names(std::string_view text, std::vector<std::string>& sections, std::string& firstKey) {
    std::size_t pos = 0;
    while (pos < text.size()) {
        std::size_t nl = text.find('\n', pos);
        if (nl == std::string_view::npos) nl = text.size();
        const std::string_view line = Trimmed(text.substr(pos, nl - pos));
        pos = nl + 1;
        if (!line.empty() && line.front() == '[') {
            // The reader's rule: the name ends at the line's last ']'.
            const std::size_t close = line.rfind(']');
            if (close == std::string_view::npos) continue;
            const std::string name(Trimmed(line.substr(1, close - 1)));
            bool known = false;
            for (const std::string& s : sections) known = known || pv::ProfileNamesEqual(s, name);
            if (!known) sections.push_back(name);
            if (sections.size() == 64) return;  // enough to see the others stay
        } else if (sections.size() == 1 && firstKey.empty() && line.find('=') != std::string_view::npos) {
            firstKey.assign(Trimmed(line.substr(0, line.find('='))));
        }
    }
}

void EditsReadBack(std::uint8_t op, std::string_view text) {
    const std::string path = pv::fuzz::ScratchDir() + "edit.ini";
    if (!pv::fuzz::WriteFileBytes(path, text)) return;
    std::vector<std::string> sections;
    std::string key;
    Names(text, sections, key);
    if (sections.empty()) return;
    std::vector<Pairs> before;
    for (const std::string& s : sections) before.push_back(pv::GetPrivateProfileSection(s, path));
    const std::string& section = sections[0];
    if (key.find('\0') != std::string::npos) key.clear();  // the write takes a C string
    const char* const value = "new value";
    bool ok = false;
    switch (op % 3) {
    case 0: ok = !key.empty() && pv::WritePrivateProfileString(section, key.c_str(), value, path); break;
    case 1: ok = !key.empty() && pv::WritePrivateProfileString(section, key.c_str(), nullptr, path); break;
    default: ok = pv::WritePrivateProfileString(section, nullptr, nullptr, path); break;
    }
    if (!ok) return;
    for (std::size_t i = 1; i < sections.size(); ++i)
        if (pv::GetPrivateProfileSection(sections[i], path) != before[i]) __builtin_trap();
    if (op % 3 == 2) return;
    // The edited section: the first entry of that key replaced or gone, the
    // others as they were.
    Pairs expected = before[0];
    for (auto it = expected.begin(); it != expected.end(); ++it) {
        if (!pv::ProfileNamesEqual(it->first, key)) continue;
        if (op % 3 == 0) it->second = value;
        else expected.erase(it);
        break;
    }
    if (pv::GetPrivateProfileSection(section, path) != expected) __builtin_trap();
    if (op % 3 == 0 && pv::GetPrivateProfileString(section, key, "", path) != value) __builtin_trap();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size < 1) return 0;
    const std::string path = pv::fuzz::ScratchDir() + "KESTRO32.INI";
    if (!pv::fuzz::WriteFileBytes(path, pv::fuzz::Bytes(data + 1, size - 1))) return 0;
    static const char* const kSections[] = {"", "Time Frames", "Settings", "server", "Window", "A"};
    static const char* const kKeys[] = {"Daily 2", "user", "port", "Window x", "a", ""};
    const char* section = kSections[data[0] % 6];
    const char* key = kKeys[(data[0] / 6) % 6];
    (void)pv::GetPrivateProfileString(section, key, "default", path);
    (void)pv::GetPrivateProfileInt(section, key, 7, path);
    (void)pv::GetPrivateProfileSection(section, path);
    for (const SERVER_PROFILE& p : ReadServerProfiles(path)) (void)ServerProfileHost(p);
    // A written value reads back (cut to what a read returns).
    if (data[0] & 0x80) {
        if (pv::WritePrivateProfileString("Fuzz", "Key", "value 1", path) &&
            pv::GetPrivateProfileString("Fuzz", "Key", "", path) != "value 1")
            __builtin_trap();
    } else if (data[0] & 0x40) {
        // Several keys in one save read back the same way, into the file's
        // own section names too.
        const std::vector<pv::ProfileEdit> edits = {
            {"Fuzz", "Key", false, "value 2"}, {section, "K2", false, "v"}, {"Fuzz", "Key", false, "value 3"}};
        if (pv::WritePrivateProfileStrings(edits, path) && pv::GetPrivateProfileString("Fuzz", "Key", "", path) != "value 3")
            __builtin_trap();
    }
    EditsReadBack(data[0], pv::fuzz::Bytes(data + 1, size - 1));
    return 0;
}
