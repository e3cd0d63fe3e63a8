#pragma once
// Private-profile (INI) files with the semantics of the classic Windows calls:
// sections and keys compared without regard to case, values read back cut to
// 511 characters, integer reads that take a leading signed decimal number,
// a null value deleting the key (a null key deleting the section), files
// created on the first write. Every write is an atomic save of the file.
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace pv {

// Compares section, key and value names as the profile store does: ASCII
// letters without regard to case, every other byte as it is.
bool ProfileNamesEqual(std::string_view a, std::string_view b);

// An INI text split into lines and indexed by section once, answering the
// reads below from memory with the same rules. The path-based reads keep one
// of these per file and take it again only when the file changed, so that a
// large settings file is not read and split anew for every key.
class IniText {
public:
    explicit IniText(std::string text);
    ~IniText();
    IniText(const IniText&) = delete;
    IniText& operator=(const IniText&) = delete;

    const std::string& Text() const;
    std::string GetString(std::string_view section, std::string_view key, const char* defaultValue) const;
    int GetInt(std::string_view section, std::string_view key, int defaultValue) const;
    std::vector<std::pair<std::string, std::string>> GetSection(std::string_view section) const;

    struct Parsed;

private:
    std::unique_ptr<Parsed> m_parsed;
};

int GetPrivateProfileInt(const std::string& section, const std::string& key, int defaultValue,
                         const std::string& path);

// `defaultValue` may be null (reads as empty). At most 511 characters come back.
std::string GetPrivateProfileString(const std::string& section, const std::string& key,
                                    const char* defaultValue, const std::string& path);

// The key/value pairs of the first section of that name, in file order
// (keys and values trimmed, values not cut). Empty when the file or the
// section is missing.
std::vector<std::pair<std::string, std::string>> GetPrivateProfileSection(const std::string& section,
                                                                          const std::string& path);

// `value` null deletes the key; `key` null deletes the whole section. When
// the file cannot be read or saved, *saveError (when given) says why; a
// refused section or key name leaves it empty.
bool WritePrivateProfileString(const std::string& section, const char* key, const char* value,
                               const std::string& path, std::string* saveError = nullptr);

} // namespace pv
