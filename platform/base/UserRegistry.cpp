/*
 * Keeps named values under keys in a text file and mirrors that file in memory. Reads and changes
 * first call Load, which parses the file again only when its stamp (device, inode, size, time)
 * differs from the remembered one. A change alters the mirror and then has Save write the whole
 * file anew; if that fails, m_loaded is cleared so that the next Load returns to what the file
 * holds. Texts are Windows-1252 in memory and UTF-8 on disk, converted by Quote and Unquote. Lines
 * that cannot be parsed travel along in rawLine.
 */
#include "platform/base/UserRegistry.h"

#include "platform/base/Codepage.h"
#include "platform/base/FileIO.h"
#include "platform/base/IniFile.h"
#include "platform/base/Paths.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <sys/stat.h>

namespace pv {

namespace {

constexpr std::size_t kMaxRegistryFile = 16u << 20;
// Begins with ';', so Load skips it and repeated saves do not pile up copies.
constexpr std::string_view kHeader = "; palvenor per-user registry\n";

bool HasControl(std::string_view s) {
    for (char c : s) {
        unsigned char u = static_cast<unsigned char>(c);
        if (u < 0x20 || u == 0x7F)
            return true;
    }
    return false;
}

// Bytes that are written as \xHH: controls and the five bytes Windows-1252
// leaves undefined.
bool NeedsHexEscape(unsigned char u) {
    return u < 0x20 || u == 0x7F || u == 0x81 || u == 0x8D || u == 0x8F || u == 0x90 || u == 0x9D;
}

// Plain characters gather in run and are converted together, while escapes go straight to the
// output. The three characters a, 0x81 and a quote become "a\x81\"" with the outer quotes
// included.
std::string Quote(std::string_view cp1252) {
    std::string out = "\"";
    std::string run;
    auto flush = [&] {
        out += Cp1252ToUtf8(run);
        run.clear();
    };
    for (char c : cp1252) {
        unsigned char u = static_cast<unsigned char>(c);
        const char* esc = nullptr;
        switch (c) {
        case '\\': esc = "\\\\"; break;
        case '"': esc = "\\\""; break;
        case '\n': esc = "\\n"; break;
        case '\r': esc = "\\r"; break;
        case '\t': esc = "\\t"; break;
        default: break;
        }
        if (esc) {
            // The waiting run must go out first, or the escape would land ahead of the characters
            // before it.
            flush();
            out += esc;
        } else if (NeedsHexEscape(u)) {
            flush();
            char buf[8];
            std::snprintf(buf, sizeof buf, "\\x%02X", u);
            out += buf;
        } else {
            run.push_back(c);
        }
    }
    flush();
    out += '"';
    return out;
}

int HexDigit(char c) {
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return -1;
}

// Reads a quoted text at `pos` (which must be at the opening quote) into
// Windows-1252; `pos` ends after the closing quote.
bool Unquote(std::string_view line, std::size_t& pos, std::string& out) {
    out.clear();
    if (pos >= line.size() || line[pos] != '"')
        return false;
    ++pos;
    std::string run;
    auto flush = [&] {
        out += Utf8ToCp1252(run);
        run.clear();
    };
    while (pos < line.size()) {
        char c = line[pos++];
        if (c == '"') {
            flush();
            return true;
        }
        if (c != '\\') {
            run.push_back(c);
            continue;
        }
        // A backslash as the last character escapes nothing, so the line counts as malformed.
        if (pos >= line.size())
            return false;
        char e = line[pos++];
        // Converts the text before the escape now, because an escaped byte is already Windows-1252
        // and must not pass through the UTF-8 conversion.
        flush();
        switch (e) {
        case '\\': out += '\\'; break;
        case '"': out += '"'; break;
        case 'n': out += '\n'; break;
        case 'r': out += '\r'; break;
        case 't': out += '\t'; break;
        case 'x': {
            if (pos + 2 > line.size())
                return false;
            int hi = HexDigit(line[pos]);
            int lo = HexDigit(line[pos + 1]);
            if (hi < 0 || lo < 0)
                return false;
            // \x9D gives 9 * 16 + 13 = 157, the byte Quote wrote.
            out += static_cast<char>(hi * 16 + lo);
            pos += 2;
            break;
        }
        default: return false;
        }
    }
    return false;
}

// Accepts "name"=int:5 or "name"="text" and nothing after it. On failure v may already hold the
// name, so the caller has to discard it.
bool ParseValue(std::string_view line, UserRegistry::Value& v) {
    std::size_t pos = 0;
    if (!Unquote(line, pos, v.name) || pos >= line.size() || line[pos] != '=')
        return false;
    ++pos;
    std::string_view rest = line.substr(pos);
    if (rest.substr(0, 4) == "int:") {
        std::string digits(rest.substr(4));
        if (digits.empty())
            return false;
        // strtoll sets errno on overflow but does not clear it on success, so an old error would
        // otherwise reject a good number.
        errno = 0;
        char* end = nullptr;
        long long n = std::strtoll(digits.c_str(), &end, 10);
        // The end test refuses "12a" and a lone "-". The first-character test refuses leading
        // blanks and "+", which strtoll would accept.
        if (errno != 0 || *end != '\0' || n < INT32_MIN || n > INT32_MAX ||
            !(digits[0] == '-' || (digits[0] >= '0' && digits[0] <= '9')))
            return false;
        v.isInt = true;
        v.number = static_cast<std::int32_t>(n);
        return true;
    }
    v.isInt = false;
    // Text after the closing quote makes the line malformed, so it is kept raw instead of losing
    // its tail.
    return Unquote(line, pos, v.text) && pos == line.size();
}

} // namespace

UserRegistry::UserRegistry(std::string path) : m_path(std::move(path)) {}

// Brings the mirror up to date and returns false when the file's content is not known; callers
// must then neither read nor save m_keys.
bool UserRegistry::Load() const {
    struct stat st {};
    if (::stat(m_path.c_str(), &st) != 0) {
        if (errno != ENOENT) {
            // Unreadable: never treat it as empty, or a write would wipe it.
            m_loaded = false;
            return false;
        }
        // No file yet: an empty registry.
        if (!m_loaded || m_size >= 0)
            m_keys.clear();
        m_loaded = true;
        // -1 marks a load that found no file. No real size equals it, so a file that appears later
        // is read.
        m_size = -1;
        m_mtimeNs = -1;
        return true;
    }
    if (m_loaded && st.st_dev == m_dev && st.st_ino == m_ino && st.st_size == m_size &&
        MtimeNs(st) == m_mtimeNs)
        return true;

    std::string text;
    if (!ReadFileBounded(m_path, text, kMaxRegistryFile)) {
        m_loaded = false;
        return false;
    }
    std::vector<Key> keys;
    bool underHeader = false; // lines before the first key header are never values
    std::size_t pos = 0;
    while (pos < text.size()) {
        std::size_t nl = text.find('\n', pos);
        if (nl == std::string::npos)
            nl = text.size();
        std::string_view line(text.data() + pos, nl - pos);
        pos = nl + 1;
        // Any run of CRs before the line feed belongs to the line end (a
        // file that went through Windows tools twice), never to the line.
        while (!line.empty() && line.back() == '\r')
            line.remove_suffix(1);
        if (line.empty() || line.front() == ';')
            continue;
        if (line.front() == '[' && line.back() == ']' && line.size() >= 2) {
            Key k;
            // Key paths stand in their header without quotes or escapes, only converted.
            k.path = Utf8ToCp1252(line.substr(1, line.size() - 2));
            keys.push_back(std::move(k));
            underHeader = true;
            continue;
        }
        Value v;
        if (!underHeader || !ParseValue(line, v)) {
            // Kept as it was, so that a save loses nothing.
            if (keys.empty())
                keys.push_back(Key{});
            // Clears a name that ParseValue may have filled in before it failed. An empty rawLine
            // is what marks a parsed value.
            v = Value{};
            v.rawLine.assign(line);
        }
        keys.back().values.push_back(std::move(v));
    }
    m_keys = std::move(keys);
    m_loaded = true;
    // The stamp was taken before the read, so a change made during the read can still show as a
    // difference at the next Load.
    m_dev = st.st_dev;
    m_ino = st.st_ino;
    m_size = st.st_size;
    m_mtimeNs = MtimeNs(st);
    return true;
}

// Writes the whole file from m_keys, so the mirror must come from a successful Load, or values on
// disk would be lost. On failure m_saveError holds the reason and the caller resets m_loaded.
bool UserRegistry::Save() {
    std::string text(kHeader);
    for (const Key& k : m_keys) {
        // Only the lines before the file's first key header go without one;
        // any other key, "[]" included, keeps its header, or its values
        // would read back under the key before it.
        const bool leading = &k == &m_keys.front() && k.path.empty() && !k.values.empty() &&
                             std::all_of(k.values.begin(), k.values.end(),
                                         [](const Value& v) { return !v.rawLine.empty(); });
        if (!leading)
            text += "[" + Cp1252ToUtf8(k.path) + "]\n";
        for (const Value& v : k.values) {
            if (!v.rawLine.empty())
                text += v.rawLine;
            else if (v.isInt)
                text += Quote(v.name) + "=int:" + std::to_string(v.number);
            else
                text += Quote(v.name) + "=" + Quote(v.text);
            text += '\n';
        }
    }
    std::string folder(FolderPart(m_path));
    if (!folder.empty() && !MakeDirs(folder, 0700)) {
        m_saveError = "cannot make the folder " + folder + ": " + std::strerror(errno);
        return false;
    }
    if (!SaveFileAtomic(m_path, text, &m_saveError, 0600))
        return false;
    m_saveError.clear();
    // Takes the stamp of the file just written, so that the next Load does not parse our own save
    // again.
    struct stat st {};
    if (::stat(m_path.c_str(), &st) == 0) {
        m_dev = st.st_dev;
        m_ino = st.st_ino;
        m_size = st.st_size;
        m_mtimeNs = MtimeNs(st);
    } else {
        // Without a stamp the mirror cannot be compared with the file, so the next Load reads it.
        m_loaded = false;
    }
    return true;
}

const std::vector<UserRegistry::Key>& UserRegistry::Contents() const {
    static const std::vector<Key> none;
    // The reference is to the live mirror: a later write, or a Load that reads the file again,
    // changes what it shows.
    return Load() ? m_keys : none;
}

// Does not load; callers do that first. The pointer leads into m_keys and holds only until that
// vector changes. Of two keys with equal names the first is found.
UserRegistry::Key* UserRegistry::FindKey(std::string_view key) const {
    for (Key& k : m_keys) {
        if (ProfileNamesEqual(k.path, key))
            return &k;
    }
    return nullptr;
}

UserRegistry::Value* UserRegistry::FindValue(std::string_view key, std::string_view name) const {
    if (!Load())
        return nullptr;
    Key* k = FindKey(key);
    if (!k)
        return nullptr;
    for (Value& v : k->values) {
        // Raw lines have an empty name and would otherwise answer a search for the unnamed value.
        if (v.rawLine.empty() && ProfileNamesEqual(v.name, name))
            return &v;
    }
    return nullptr;
}

bool UserRegistry::GetInt(std::string_view key, std::string_view name, int& value) const {
    const Value* v = FindValue(key, name);
    // Types are not converted: a text is not found as a number, and value stays untouched.
    if (!v || !v->isInt)
        return false;
    value = v->number;
    return true;
}

bool UserRegistry::GetString(std::string_view key, std::string_view name, std::string& value) const {
    const Value* v = FindValue(key, name);
    if (!v || v->isInt)
        return false;
    value = v->text;
    return true;
}

bool UserRegistry::Write(std::string_view key, std::string_view name, const Value& value) {
    // A key goes into its header line unescaped, so a line feed in it would split that line when
    // read back.
    if (key.empty() || HasControl(key) || HasControl(name))
        return false;
    // Loading right before the change takes in what another process has saved since, which the
    // full rewrite would otherwise undo.
    if (!Load())
        return false;
    Key* k = FindKey(key);
    if (!k) {
        m_keys.push_back(Key{std::string(key), {}});
        // Taken after the push, since growing the vector may move its elements.
        k = &m_keys.back();
    }
    // The value a read finds: the first of that name (a file edited by hand
    // may hold a name twice).
    Value* slot = nullptr;
    for (Value& v : k->values) {
        if (v.rawLine.empty() && ProfileNamesEqual(v.name, name)) {
            slot = &v;
            break;
        }
    }
    if (slot) {
        // An equal value needs no write, so storing the same settings again leaves the file alone.
        if (slot->isInt == value.isInt && slot->number == value.number && slot->text == value.text)
            return true;
        // All three fields are replaced, so nothing of the former type remains to upset the
        // comparison above. The name keeps its stored spelling.
        slot->isInt = value.isInt;
        slot->number = value.number;
        slot->text = value.text;
    } else {
        k->values.push_back(value);
        k->values.back().name.assign(name);
    }
    if (Save())
        return true;
    m_loaded = false; // the file keeps what it had; read it again next time
    return false;
}

bool UserRegistry::WriteInt(std::string_view key, std::string_view name, int value) {
    Value v;
    v.isInt = true;
    v.number = value;
    return Write(key, name, v);
}

bool UserRegistry::WriteString(std::string_view key, std::string_view name, std::string_view value) {
    Value v;
    v.text.assign(value);
    return Write(key, name, v);
}

bool UserRegistry::DeleteValue(std::string_view key, std::string_view name) {
    if (!Load())
        return false;
    Key* k = FindKey(key);
    // A missing key or value is already deleted, which counts as success without a save.
    if (!k)
        return true;
    for (auto it = k->values.begin(); it != k->values.end(); ++it) {
        if (it->rawLine.empty() && ProfileNamesEqual(it->name, name)) {
            k->values.erase(it);
            if (Save())
                return true;
            // The value is gone from memory but still in the file, so the mirror must be read
            // again.
            m_loaded = false;
            return false;
        }
    }
    return true;
}

bool UserRegistry::DeleteKey(std::string_view key) {
    if (key.empty() || !Load())
        return false;
    bool changed = false;
    for (auto it = m_keys.begin(); it != m_keys.end();) {
        const std::string& p = it->path;
        // The backslash must follow right after the key's length: deleting "A" also removes "A\B"
        // but leaves "AB".
        bool below = p.size() > key.size() && p[key.size()] == '\\' &&
                     ProfileNamesEqual(std::string_view(p).substr(0, key.size()), key);
        if (ProfileNamesEqual(p, key) || below) {
            it = m_keys.erase(it);
            changed = true;
        } else {
            ++it;
        }
    }
    // When no key matched, the file is not rewritten and the call succeeds.
    if (!changed || Save())
        return true;
    m_loaded = false;
    return false;
}

} // namespace pv
