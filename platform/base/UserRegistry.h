#pragma once
// The per-user "registry": keys with typed values in one text file of the
// user's own (UserRegistryPath(): ConfigHome()/palvenor/registry). Keys are
// backslash paths such as "Software\Kestro\KESTRO\Profiles\jdoe\Settings";
// key and value names compare without regard to case. Values are 32-bit
// integers or texts (Windows-1252 bytes).
//
// The file reads like this (UTF-8; created with mode 0600 in a 0700 folder):
//
//   ; palvenor per-user registry
//   [Software\Kestro\KESTRO\Profiles\jdoe\Settings]
//   "User Name"="jdoe"
//   "Window Width"=int:640
//   "Data Folder"="C:\\data\\"
//
// Names and texts are in double quotes with \\, \", \n, \r, \t and \xHH
// (one byte) escapes; other bytes are Windows-1252 text written as UTF-8.
// Lines the reader does not understand are kept as they are.
//
// Every write loads the file afresh when it changed on disk, changes the one
// value and saves the whole file atomically.
#include <cstdint>
#include <string>
#include <string_view>
#include <sys/types.h>
#include <vector>

namespace pv {

class UserRegistry {
public:
    explicit UserRegistry(std::string path);

    const std::string& Path() const { return m_path; }

    // False when the key or value is missing or holds the other type.
    bool GetInt(std::string_view key, std::string_view name, int& value) const;
    bool GetString(std::string_view key, std::string_view name, std::string& value) const;

    // Create the key (and the file and its folder) as needed. False when the
    // file cannot be saved or a name holds a line break.
    bool WriteInt(std::string_view key, std::string_view name, int value);
    bool WriteString(std::string_view key, std::string_view name, std::string_view value);

    // Deleting what is not there succeeds.
    bool DeleteValue(std::string_view key, std::string_view name);
    // Deletes the key with its values and every key below it.
    bool DeleteKey(std::string_view key);

    // The loaded contents: keys in file order, values in file order.
    struct Value {
        std::string name;
        bool isInt = false;
        std::int32_t number = 0;
        std::string text;
        std::string rawLine; // a line not understood, kept as it was
    };
    struct Key {
        std::string path;
        std::vector<Value> values;
    };

    // What the file holds now (empty when it cannot be read).
    const std::vector<Key>& Contents() const;

    // Why the last save of the file failed; empty after a save that worked.
    const std::string& SaveError() const { return m_saveError; }

private:
    bool Load() const;
    bool Save();
    Key* FindKey(std::string_view key) const;
    Value* FindValue(std::string_view key, std::string_view name) const;
    bool Write(std::string_view key, std::string_view name, const Value& value);

    std::string m_path;
    std::string m_saveError;
    mutable std::vector<Key> m_keys;
    mutable bool m_loaded = false;
    // What the loaded file was, to notice a change on disk.
    mutable dev_t m_dev = 0;
    mutable ino_t m_ino = 0;
    mutable off_t m_size = -1;
    mutable std::int64_t m_mtimeNs = -1;
};

} // namespace pv
