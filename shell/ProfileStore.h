#pragma once
// The one profile store of the program: either the INI file "KESTRO32.INI" of
// the start-up folder or the per-user registry file, chosen once at start-up.
#include "platform/base/UserRegistry.h"

#include <string>

class ProfileStore {
public:
    // The INI file that decides the store, in the start-up folder.
    static constexpr const char* kIniFileName = "KESTRO32.INI";

    // Chooses the store. `currentDir` is the start-up folder (empty when it
    // could not be read); `registryPath` is the per-user registry file that
    // stands in for the Windows registry.
    void Choose(const std::string& currentDir, const std::string& registryPath);
    // The same with the process's current folder and pv::UserRegistryPath().
    void Choose();

    int GetProfileInt(const std::string& section, const std::string& key, int defaultValue) const;
    bool WriteProfileInt(const std::string& section, const std::string& key, int value);
    // `defaultValue` may be null. In INI mode at most 511 characters come back.
    std::string GetProfileString(const std::string& section, const std::string& key,
                                 const char* defaultValue) const;
    // `text` null deletes the key.
    bool WriteProfileString(const std::string& section, const std::string& key, const char* text);

    const std::string& IniFilePath() const { return m_iniFilePath; }
    int UseIniFile() const { return m_useIniFile; }
    int ReadOnly() const { return m_profileReadOnly; }
    const std::string& UserName() const { return m_userName; }
    // Registry mode: "KESTRO\Profiles\<user>" or "KESTRO\Profiles\default"
    // (or "KESTRO" in read-only mode); INI mode: the INI file's path.
    const std::string& ProfileName() const { return m_profileName; }
    // Registry mode: "Kestro" (the store lies under Software\Kestro\<profile
    // name>\<section>); empty in INI mode.
    const std::string& RegistryKey() const { return m_registryKey; }
    // The registry key of a section in registry mode:
    // "Software\Kestro\<profile name>\<section>".
    std::string SectionKey(const std::string& section) const;

private:
    std::string m_iniFilePath;
    int m_useIniFile = 0;
    int m_profileReadOnly = 0;
    std::string m_userName;
    std::string m_profileName;
    std::string m_registryPath;
    std::string m_registryKey;
    pv::UserRegistry m_registry{std::string()};

    // The framework's own store: the registry file under the registry key,
    // or (without one) the private-profile file named by the profile name.
    int FrameworkGetInt(const std::string& section, const std::string& key, int defaultValue) const;
    bool FrameworkWriteInt(const std::string& section, const std::string& key, int value);
    std::string FrameworkGetString(const std::string& section, const std::string& key,
                                   const char* defaultValue) const;
    bool FrameworkWriteString(const std::string& section, const std::string& key, const char* text);
    bool IniMode() const { return m_useIniFile != 0 && !m_iniFilePath.empty(); }
    // Passes `ok` on; a write that failed because the file at `path` could
    // not be saved is reported to the user with a message box, once until a
    // save works again.
    bool Saved(bool ok, const std::string& path);
    std::string m_saveError;
    bool m_failureReported = false;
};
