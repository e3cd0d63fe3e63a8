// INI files (KESTRO32.INI and every private-profile read) and the server
// profile file ("palvenor.cfg") read through them. Byte 0 picks the section
// and key names read; the rest is the file.
#include "app/ServerProfiles.h"
#include "fuzz/support/FuzzSupport.h"
#include "platform/base/IniBatch.h"
#include "platform/base/IniFile.h"

#include <cstdint>
#include <string>
#include <vector>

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
    return 0;
}
