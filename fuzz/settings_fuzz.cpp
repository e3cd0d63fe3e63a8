// The settings load: the INI file of the start-up folder decides the profile
// store (INI mode, read-only mode, the user name) and then every setting of
// the settings object and its families is read from that store. Byte 0 is a
// flags byte (bit 0: a registry file holding the same bytes stands beside
// it); the rest is "KESTRO32.INI". A write through the chosen store reads
// back, unless the store is read-only, where it must change nothing.
#include "shell/KestroApp.h"
#include "shell/KestroConfig.h"
#include "shell/ProfileStore.h"
#include "fuzz/support/FuzzSupport.h"

#include <cerrno>
#include <cstdint>
#include <string>
#include <string_view>
#include <sys/stat.h>
#include <unistd.h>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size < 1) return 0;
    const std::string dir = pv::fuzz::ScratchDir() + "settings/";
    static const bool made = [&] { return ::mkdir(dir.c_str(), 0700) == 0 || errno == EEXIST; }();
    if (!made) return 0;
    const std::string_view text = pv::fuzz::Bytes(data + 1, size - 1);
    if (!pv::fuzz::WriteFileBytes(dir + ProfileStore::kIniFileName, text)) return 0;
    const std::string registry = dir + "registry";
    ::unlink(registry.c_str());
    if ((data[0] & 1) && !pv::fuzz::WriteFileBytes(registry, text)) return 0;

    theApp.m_profile.Choose(dir, registry);
    g_config.Load(dir);

    ProfileStore& store = theApp.m_profile;
    const int before = store.GetProfileInt("Fuzz Section", "Fuzz Key", -7);
    const int value = 1000 + data[0];
    const bool wrote = store.WriteProfileInt("Fuzz Section", "Fuzz Key", value);
    const int after = store.GetProfileInt("Fuzz Section", "Fuzz Key", -7);
    if (store.ReadOnly()) {
        if (wrote || after != before) __builtin_trap();
    } else if (wrote && after != value) {
        __builtin_trap();
    }
    return 0;
}
