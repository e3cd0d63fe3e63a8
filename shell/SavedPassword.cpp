/*
 * Keeps one logon password in one of two places: the desktop secret store, reached through
 * functions looked up in libsecret at run time, or a private file of hex digits. Saving tries the
 * desktop store first and falls back to the file; loading first takes over a password left in the
 * settings, then asks the desktop store, then the file. The file path and the desktop switch are
 * shared by both directions, so SetSavedPasswordFile belongs before the first load or save that
 * should use them.
 */
#include "shell/SavedPassword.h"

#include <cerrno>
#include <sys/stat.h>

#include "shell/KestroApp.h"
#include "platform/base/FileIO.h"
#include "platform/base/Paths.h"

#include <dlfcn.h>

#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <mutex>

namespace {

// Empty means the default path under the config folder; FilePath decides this at each call.
std::string g_filePath;
bool g_allowDesktop = true;

std::string FilePath() {
    if (!g_filePath.empty())
        return g_filePath;
    return pv::JoinPath(pv::AppConfigDir(), "logon.secret");
}

// ---- the desktop secret store through libsecret, loaded at run time ----

// The layout of libsecret's schema record.
struct SchemaAttribute {
    const char* name;
    int type; // 0 = string
};
// libsecret reads this record through a pointer, so the order, types and array sizes of the fields
// must match its own, including the reserved tail.
struct Schema {
    const char* name;
    int flags;
    SchemaAttribute attributes[32];
    int reserved;
    void* reserved1[7];
};
struct GErrorRec {
    unsigned domain;
    int code;
    char* message;
};

using StoreFn = int (*)(const Schema*, const char*, const char*, const char*, void*, GErrorRec**, ...);
using LookupFn = char* (*)(const Schema*, void*, GErrorRec**, ...);
using ClearFn = int (*)(const Schema*, void*, GErrorRec**, ...);
using FreeFn = void (*)(char*);
using ErrorFreeFn = void (*)(GErrorRec*);

struct SecretLib {
    StoreFn store = nullptr;
    LookupFn lookup = nullptr;
    ClearFn clear = nullptr;
    FreeFn freePassword = nullptr;
    ErrorFreeFn freeError = nullptr;
    bool ok = false;
};

// The lookup runs once per process, under call_once so that threads may race to it. An early
// return leaves ok false for good, so a session bus that appears later is not noticed. The library
// is never closed, which keeps the function pointers valid.
const SecretLib& Lib() {
    static SecretLib lib;
    static std::once_flag once;
    std::call_once(once, [] {
        // Only with a session bus: without one there is no secret service.
        if (!std::getenv("DBUS_SESSION_BUS_ADDRESS"))
            return;
        void* h = dlopen("libsecret-1.so.0", RTLD_NOW | RTLD_GLOBAL);
        if (!h)
            return;
        lib.store = reinterpret_cast<StoreFn>(dlsym(h, "secret_password_store_sync"));
        lib.lookup = reinterpret_cast<LookupFn>(dlsym(h, "secret_password_lookup_sync"));
        lib.clear = reinterpret_cast<ClearFn>(dlsym(h, "secret_password_clear_sync"));
        lib.freePassword = reinterpret_cast<FreeFn>(dlsym(h, "secret_password_free"));
        // g_error_free belongs to GLib, not libsecret. It is found in the global scope because
        // RTLD_GLOBAL above also made the library's dependencies visible there.
        lib.freeError = reinterpret_cast<ErrorFreeFn>(dlsym(RTLD_DEFAULT, "g_error_free"));
        lib.ok = lib.store && lib.lookup && lib.clear && lib.freePassword && lib.freeError;
    });
    return lib;
}

const Schema* TheSchema() {
    // The null name ends the attribute list. The two attributes must be the same names that the
    // lookup, store and clear calls pass.
    static const Schema schema = {"org.palvenor.Logon", 0, {{"application", 0}, {"item", 0}, {nullptr, 0}}, 0, {}};
    return &schema;
}

// 1 found, 0 not found, -1 no usable store.
int DesktopLookup(std::string& out) {
    const SecretLib& lib = Lib();
    if (!g_allowDesktop || !lib.ok)
        return -1;
    GErrorRec* error = nullptr;
    // The trailing arguments are name and value pairs ended by nullptr; without that end the
    // library would read past them.
    char* pw = lib.lookup(TheSchema(), nullptr, &error, "application", "palvenor", "item",
                          "logon-password", nullptr);
    if (error) {
        lib.freeError(error);
        return -1;
    }
    if (!pw)
        return 0;
    // The text is copied before it goes back to the library's own free function, which must
    // release what the library allocated.
    out = pw;
    lib.freePassword(pw);
    return 1;
}

bool DesktopStore(const std::string& password) {
    const SecretLib& lib = Lib();
    if (!g_allowDesktop || !lib.ok)
        return false;
    GErrorRec* error = nullptr;
    int ok;
    if (password.empty())
        ok = lib.clear(TheSchema(), nullptr, &error, "application", "palvenor", "item",
                       "logon-password", nullptr);
    else
        ok = lib.store(TheSchema(), "default", "Palvenor logon password", password.c_str(), nullptr,
                       &error, "application", "palvenor", "item", "logon-password", nullptr);
    if (error) {
        lib.freeError(error);
        return false;
    }
    // Clearing reports 0 when there was nothing to remove, so an empty password counts as stored
    // once no error was raised.
    return ok != 0 || password.empty();
}

// ---- the file form: one line of hex digits, mode 0600 ----

std::string ToHex(const std::string& s) {
    static const char* digits = "0123456789abcdef";
    std::string out;
    // The unsigned type keeps bytes above 127 positive, so both digit indexes stay within 0-15.
    // "A" (0x41) becomes "41", and a password holding a newline still fits on one line.
    for (unsigned char c : s) {
        out += digits[c >> 4];
        out += digits[c & 15];
    }
    return out;
}

std::string FromHex(const std::string& s) {
    std::string out;
    auto val = [](char c) { return c >= 'a' ? c - 'a' + 10 : c - '0'; };
    // Digits are taken in pairs: "4a" gives 4 * 16 + 10 = 74, the letter "J". Decoding ends at the
    // first pair with a non-hex character, and a single digit left over is ignored.
    for (size_t i = 0; i + 1 < s.size(); i += 2) {
        if (!std::isxdigit(static_cast<unsigned char>(s[i])) ||
            !std::isxdigit(static_cast<unsigned char>(s[i + 1])))
            break;
        out += static_cast<char>(val(s[i]) * 16 + val(s[i + 1]));
    }
    return out;
}

std::string FileLookup() {
    std::string text;
    // An unreadable or absent file gives the same empty result as no saved password.
    if (!pv::ReadFileBounded(FilePath(), text, 4096))
        return {};
    while (!text.empty() && (text.back() == '\n' || text.back() == '\r'))
        text.pop_back();
    return FromHex(text);
}

bool FileStore(const std::string& password) {
    const std::string path = FilePath();
    if (password.empty()) {
        std::remove(path.c_str());
        return true;
    }
    const std::string folder(pv::FolderPart(path));
    pv::MakeDirs(folder, 0700);
    // The folder and the file are private whatever modes they had before:
    // an atomic save keeps an existing file's mode, so a file left readable
    // by others is made private before the password goes into it.
    if (::chmod(folder.c_str(), 0700) != 0 && errno != ENOENT)
        return false;
    // ENOENT is accepted because the first save has no file yet; the save below then creates it
    // with mode 0600.
    if (::chmod(path.c_str(), 0600) != 0 && errno != ENOENT)
        return false;
    return pv::SaveFileAtomic(path, ToHex(password) + "\n", nullptr, 0600);
}

} // namespace

void SetSavedPasswordFile(const std::string& path, bool allowDesktopStore) {
    g_filePath = path;
    g_allowDesktop = allowDesktopStore;
}

bool StoreSavedPassword(const std::string& password) {
    if (DesktopStore(password)) {
        // A file from a time without a secret service would otherwise remain, and
        // LoadSavedPassword would find it once the desktop store had no answer.
        FileStore(std::string()); // no second copy
        return true;
    }
    return FileStore(password);
}

std::string LoadSavedPassword() {
    // A clear-text password of an older version moves into the store once.
    const std::string legacy = theApp.GetProfileString("Settings", "Password", "");
    if (!legacy.empty()) {
        // A read-only profile could not be blanked afterwards, so the password is used but not
        // copied.
        if (theApp.m_profile.ReadOnly())
            return legacy;
        // The setting is blanked only after the store succeeded; otherwise the sole copy would be
        // lost.
        if (StoreSavedPassword(legacy))
            theApp.WriteProfileString("Settings", "Password", "");
        return legacy;
    }
    std::string pw;
    // Both "not found" and "no usable store" go on to the file, so a password saved there while no
    // service ran is still found.
    if (DesktopLookup(pw) == 1)
        return pw;
    return FileLookup();
}
