/*
 * Reads and writes the program's settings in either an INI file or the per-user registry file.
 * Choose must run first: it looks into the start-up folder's INI file and fixes the mode, the user
 * name and the profile name that every later call depends on. The public calls go to the INI file
 * in INI mode and otherwise to the Framework functions. INI writes are first offered to an open
 * ProfileBatch, which collects them in a shared map and saves them together when the outermost
 * batch ends. Direct writes pass their result through Saved, which decides whether the user is
 * told of a failure.
 */
#include "shell/ProfileStore.h"

#include "shell/ProfileBatch.h"
#include "platform/base/Prompt.h"

#include "platform/base/IniBatch.h"
#include "platform/base/IniFile.h"
#include "platform/base/Paths.h"

#include <unordered_map>
#include <vector>

namespace {

constexpr const char* kAppTitle = "KESTRO";
constexpr const char* kRegistryKey = "Kestro";
constexpr std::size_t kMaxUserName = 127; // read into a 128-character buffer

// The INI writes of the open batches, by store (window thread only).
struct OpenBatch {
    // The number of live ProfileBatch objects for this store; the entry is removed when it falls
    // to 0.
    int depth = 0;
    std::string path;
    std::vector<pv::ProfileEdit> edits;
};

// The key is the store's address, so a store has to stay in place and outlive its batches. An
// entry exists just while a batch is open, and its presence is what makes KeptForBatch hold writes
// back.
std::unordered_map<const ProfileStore*, OpenBatch>& OpenBatches() {
    static std::unordered_map<const ProfileStore*, OpenBatch> batches;
    return batches;
}

// Keeps an INI write of `store` for its open batch; false when none is open.
bool KeptForBatch(const ProfileStore* store, const std::string& path, const std::string& section,
                  const std::string& key, const char* text) {
    auto& batches = OpenBatches();
    // Looked up with find because indexing would create an entry, and writes would then be held
    // back with no batch to save them.
    const auto it = batches.find(store);
    if (it == batches.end())
        return false;
    OpenBatch& b = it->second;
    if (!b.edits.empty() && b.path != path) {
        // Another file (never in practice): the first one's writes go now.
        pv::WritePrivateProfileStrings(b.edits, b.path);
        b.edits.clear();
    }
    b.path = path;
    // A null text means the key is to be deleted. That is noted in the erase flag, since the
    // stored string alone could not tell it from an empty value.
    b.edits.push_back(pv::ProfileEdit{section, key, text == nullptr, text ? text : ""});
    return true;
}

} // namespace

// Indexing creates the entry with depth 0 on first use, so an outer batch makes it 1 and a nested
// one 2.
ProfileBatch::ProfileBatch(ProfileStore& store) : m_store(store) { ++OpenBatches()[&store].depth; }

ProfileBatch::~ProfileBatch() {
    auto& batches = OpenBatches();
    const auto it = batches.find(&m_store);
    // A nested batch only lowers the count; from 2 it goes to 1 and the edits wait for the outer
    // one.
    if (it == batches.end() || --it->second.depth > 0)
        return;
    // The entry is taken out of the map before anything is written. If it were still there, the
    // repeated write at the end would be kept for the batch again instead of reaching the file.
    OpenBatch batch = std::move(it->second);
    batches.erase(it);
    if (batch.edits.empty())
        return;
    if (pv::WritePrivateProfileStrings(batch.edits, batch.path))
        return;
    // The file would not take them: the last write again, alone, meets the
    // same refusal and reports it as every failed write is reported.
    const pv::ProfileEdit& last = batch.edits.back();
    m_store.WriteProfileString(last.section, last.key, last.erase ? nullptr : last.value.c_str());
}

void ProfileStore::Choose() { Choose(pv::CurrentDir(), pv::UserRegistryPath()); }

// Everything is reset first, so a second call does not inherit values from the first. The INI file
// can name a user or set read-only even when it does not turn INI mode on, and those values then
// shape the registry profile name.
void ProfileStore::Choose(const std::string& currentDir, const std::string& registryPath) {
    m_iniFilePath.clear();
    m_useIniFile = 0;
    m_profileReadOnly = 0;
    m_userName.clear();
    m_registryKey.clear();
    m_registryPath = registryPath;
    m_registry = pv::UserRegistry(registryPath);
    // The framework's default profile name is the application title.
    m_profileName = kAppTitle;

    if (!currentDir.empty()) {
        m_iniFilePath = pv::JoinPath(currentDir, kIniFileName);
        // These values are read straight from the file, because the mode that GetProfileInt and
        // GetProfileString go by is only being decided here.
        m_userName = pv::GetPrivateProfileString("Settings", "User Name", "", m_iniFilePath);
        if (m_userName.size() > kMaxUserName)
            m_userName.resize(kMaxUserName);
        m_useIniFile = pv::GetPrivateProfileInt("Settings", "Use Ini File", 0, m_iniFilePath);
        m_profileReadOnly = pv::GetPrivateProfileInt("Settings", "Read Only", 0, m_iniFilePath);
    }

    // This has to be set before the user name is looked up below: with an empty registry key the
    // Framework functions would take the profile name for a file path.
    if (m_useIniFile == 0)
        m_registryKey = kRegistryKey;

    if (m_useIniFile != 0) {
        // The framework's own profile calls use the same file, read-only or not.
        m_profileName = m_iniFilePath;
        if (m_userName.empty())
            m_userName = kAppTitle;
    } else if (m_profileReadOnly != 0) {
        if (m_userName.empty())
            m_userName = kAppTitle;
    } else if (!m_userName.empty()) {
        // A user named in the INI file gets a profile of their own, such as "KESTRO\Profiles\ann".
        // A name found in the registry further down is kept as the user name, but the profile is
        // still "default".
        m_profileName = std::string(kAppTitle) + "\\Profiles\\" + m_userName;
    } else {
        // Still under the application title at this point.
        m_userName = GetProfileString("Settings", "User Name", nullptr);
        if (m_userName.empty())
            m_userName = kAppTitle;
        m_profileName = std::string(kAppTitle) + "\\Profiles\\default";
    }
}

// With the user "ann" and the section "Snapshot" this gives
// "Software\Kestro\KESTRO\Profiles\ann\Snapshot".
std::string ProfileStore::SectionKey(const std::string& section) const {
    return "Software\\" + m_registryKey + "\\" + m_profileName + "\\" + section;
}

// ---- failed saves ------------------------------------------------------------

bool ProfileStore::Saved(bool ok, const std::string& path) {
    if (ok) {
        // A successful save allows the next failure to be reported again.
        m_failureReported = false;
    } else if (!m_saveError.empty() && !m_failureReported) {
        // Told once, until a save works again: every later change would fail
        // the same way.
        m_failureReported = true;
        pv::MessageBox("The settings could not be saved to " + pv::FileNameText(path) + " (" + m_saveError +
                           ").\nChanges to the settings, the window layout among them, will not be kept.",
                       pv::MB_ICONEXCLAMATION);
    }
    // Cleared on every path, so an old error text is not taken for the cause of a later failure. A
    // write that fails without an error text returns false and shows no message.
    m_saveError.clear();
    return ok;
}

// ---- the four wrappers -----------------------------------------------------

int ProfileStore::GetProfileInt(const std::string& section, const std::string& key,
                                int defaultValue) const {
    if (IniMode())
        return pv::GetPrivateProfileInt(section, key, defaultValue, m_iniFilePath);
    return FrameworkGetInt(section, key, defaultValue);
}

// Read-only is checked before the mode, so it blocks writes to the INI file and the registry
// alike. In a batch, true means the value was accepted; it reaches the file later.
bool ProfileStore::WriteProfileInt(const std::string& section, const std::string& key, int value) {
    if (m_profileReadOnly)
        return false;
    if (IniMode()) {
        // INI values are text, so numbers are converted before they are kept or written.
        const std::string text = std::to_string(value);
        if (KeptForBatch(this, m_iniFilePath, section, key, text.c_str()))
            return true;
        return Saved(pv::WritePrivateProfileString(section, key.c_str(), text.c_str(), m_iniFilePath, &m_saveError),
                     m_iniFilePath);
    }
    return FrameworkWriteInt(section, key, value);
}

std::string ProfileStore::GetProfileString(const std::string& section, const std::string& key,
                                           const char* defaultValue) const {
    if (IniMode())
        return pv::GetPrivateProfileString(section, key, defaultValue, m_iniFilePath);
    return FrameworkGetString(section, key, defaultValue);
}

bool ProfileStore::WriteProfileString(const std::string& section, const std::string& key,
                                      const char* text) {
    if (m_profileReadOnly)
        return false;
    if (IniMode()) {
        if (KeptForBatch(this, m_iniFilePath, section, key, text))
            return true;
        return Saved(pv::WritePrivateProfileString(section, key.c_str(), text, m_iniFilePath, &m_saveError),
                     m_iniFilePath);
    }
    return FrameworkWriteString(section, key, text);
}

// ---- the framework's store -------------------------------------------------

int ProfileStore::FrameworkGetInt(const std::string& section, const std::string& key,
                                  int defaultValue) const {
    // An empty registry key selects the file named by the profile name; with that name empty too,
    // the default is returned.
    if (m_registryKey.empty()) {
        if (m_profileName.empty())
            return defaultValue;
        return pv::GetPrivateProfileInt(section, key, defaultValue, m_profileName);
    }
    int value = 0;
    // A missing value and an empty section both give the caller's default, so the two cannot be
    // told apart from a stored value equal to it.
    if (section.empty() || !m_registry.GetInt(SectionKey(section), key, value))
        return defaultValue;
    return value;
}

bool ProfileStore::FrameworkWriteInt(const std::string& section, const std::string& key, int value) {
    if (m_registryKey.empty()) {
        if (m_profileName.empty())
            return false;
        const std::string text = std::to_string(value);
        if (KeptForBatch(this, m_profileName, section, key, text.c_str()))
            return true;
        return Saved(pv::WritePrivateProfileString(section, key.c_str(), text.c_str(), m_profileName, &m_saveError),
                     m_profileName);
    }
    if (section.empty() || m_registryPath.empty())
        return false;
    m_saveError.clear();
    const bool ok = m_registry.WriteInt(SectionKey(section), key, value);
    // The registry object keeps its own error text. It is copied because Saved looks only at
    // m_saveError when it decides whether to show a message.
    m_saveError = m_registry.SaveError();
    return Saved(ok, m_registryPath);
}

std::string ProfileStore::FrameworkGetString(const std::string& section, const std::string& key,
                                             const char* defaultValue) const {
    if (m_registryKey.empty()) {
        if (m_profileName.empty())
            return defaultValue ? defaultValue : "";
        return pv::GetPrivateProfileString(section, key, defaultValue, m_profileName);
    }
    // Null is turned into an empty string here, since a std::string cannot be built from a null
    // pointer.
    std::string value;
    if (section.empty() || !m_registry.GetString(SectionKey(section), key, value))
        return defaultValue ? defaultValue : "";
    return value;
}

bool ProfileStore::FrameworkWriteString(const std::string& section, const std::string& key,
                                        const char* text) {
    if (m_registryKey.empty()) {
        if (m_profileName.empty())
            return false;
        if (KeptForBatch(this, m_profileName, section, key, text))
            return true;
        return Saved(pv::WritePrivateProfileString(section, key.c_str(), text, m_profileName, &m_saveError),
                     m_profileName);
    }
    if (section.empty() || m_registryPath.empty())
        return false;
    // Null text removes the value, matching the erase edits of INI mode; an empty string is still
    // written as a value.
    const bool ok = text ? m_registry.WriteString(SectionKey(section), key, text)
                         : m_registry.DeleteValue(SectionKey(section), key);
    m_saveError = m_registry.SaveError();
    return Saved(ok, m_registryPath);
}
