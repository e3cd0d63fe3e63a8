#include "platform/base/IniFile.h"

#include "platform/base/IniBatch.h"

#include "platform/base/FileIO.h"

#include <cerrno>
#include <cstdint>
#include <ctime>
#include <atomic>
#include <mutex>
#include <string_view>
#include <sys/stat.h>
#include <unordered_map>
#include <vector>

namespace pv {

namespace {

constexpr std::size_t kMaxIniFile = 64u << 20; // far beyond any settings file
constexpr std::size_t kMaxValue = 511;         // a read fills a 512-character buffer
constexpr std::size_t kIntBuffer = 29;         // the integer read looks at 29 characters

std::atomic<unsigned> g_iniSaves{0};

bool IsBlank(char c) {
    unsigned char u = static_cast<unsigned char>(c);
    return u == ' ' || u == '\t' || u == '\v' || u == '\f' || u == '\r';
}

std::string_view Trim(std::string_view s) {
    while (!s.empty() && IsBlank(s.front()))
        s.remove_prefix(1);
    while (!s.empty() && IsBlank(s.back()))
        s.remove_suffix(1);
    return s;
}

// One line of the file: where it lies in the text and what it says.
struct Line {
    enum Kind { Other, Section, Key };
    std::size_t begin = 0;   // first byte
    std::size_t end = 0;     // end of the content (before CR/LF)
    std::size_t next = 0;    // start of the following line
    Kind kind = Other;
    std::string_view name;   // section or key name, trimmed
    std::string_view value;  // key value, trimmed
    bool blank = false;
};

std::vector<Line> SplitLines(std::string_view text) {
    std::vector<Line> lines;
    std::size_t pos = 0;
    while (pos < text.size()) {
        Line line;
        line.begin = pos;
        std::size_t nl = text.find('\n', pos);
        line.next = nl == std::string_view::npos ? text.size() : nl + 1;
        line.end = nl == std::string_view::npos ? text.size() : nl;
        if (line.end > line.begin && text[line.end - 1] == '\r')
            --line.end;
        pos = line.next;

        std::string_view content = text.substr(line.begin, line.end - line.begin);
        if (line.begin == 0 && content.substr(0, 3) == "\xEF\xBB\xBF")
            content.remove_prefix(3); // a byte-order mark some editors put first
        content = Trim(content);
        line.blank = content.empty();
        if (content.empty()) {
            lines.push_back(line);
            continue;
        }
        if (content.front() == '[') {
            std::size_t close = content.rfind(']');
            if (close != std::string_view::npos && close > 0) {
                line.kind = Line::Section;
                line.name = Trim(content.substr(1, close - 1));
                lines.push_back(line);
                continue;
            }
        }
        std::size_t eq = content.find('=');
        if (eq != std::string_view::npos) {
            line.kind = Line::Key;
            line.name = Trim(content.substr(0, eq));
            line.value = Trim(content.substr(eq + 1));
        }
        lines.push_back(line);
    }
    return lines;
}

// The lines of the first section of that name: [first, last) indexes into
// `lines`, `header` the section line. Lines before any section header
// belong to the section with the empty name.
struct SectionRange {
    bool found = false;
    std::size_t header = 0;
    std::size_t first = 0;
    std::size_t last = 0;
};

SectionRange FindSection(const std::vector<Line>& lines, std::string_view section) {
    SectionRange r;
    if (section.empty()) {
        r.found = true;
        r.header = lines.size(); // no header line
        r.first = 0;
    } else {
        std::size_t i = 0;
        for (; i < lines.size(); ++i) {
            if (lines[i].kind == Line::Section && ProfileNamesEqual(lines[i].name, section))
                break;
        }
        if (i == lines.size())
            return r;
        r.found = true;
        r.header = i;
        r.first = i + 1;
    }
    r.last = r.first;
    while (r.last < lines.size() && lines[r.last].kind != Line::Section)
        ++r.last;
    return r;
}

std::size_t FindKey(const std::vector<Line>& lines, const SectionRange& r, std::string_view key) {
    for (std::size_t i = r.first; i < r.last; ++i) {
        if (lines[i].kind == Line::Key && ProfileNamesEqual(lines[i].name, key))
            return i;
    }
    return lines.size();
}

// ASCII letters in lower case, every other byte as it is (the comparison of
// ProfileNamesEqual as a hash key).
std::string LowerName(std::string_view s) {
    std::string out(s);
    for (char& c : out)
        if (c >= 'A' && c <= 'Z')
            c = static_cast<char>(c - 'A' + 'a');
    return out;
}

} // namespace

struct IniText::Parsed {
    std::string text;
    std::vector<Line> lines; // views into `text`
    // The header line of the first section of each name.
    std::unordered_map<std::string, std::size_t> sections;

    SectionRange Find(std::string_view section) const {
        if (section.empty())
            return FindSection(lines, section);
        SectionRange r;
        const auto it = sections.find(LowerName(section));
        if (it == sections.end())
            return r;
        r.found = true;
        r.header = it->second;
        r.first = r.header + 1;
        r.last = r.first;
        while (r.last < lines.size() && lines[r.last].kind != Line::Section)
            ++r.last;
        return r;
    }

    // The value of a key, or false when the section or the key is missing.
    // A value in matching quotes loses them.
    bool LookUp(std::string_view section, std::string_view key, std::string& out) const {
        const SectionRange r = Find(Trim(section));
        if (!r.found)
            return false;
        const std::size_t k = FindKey(lines, r, Trim(key));
        if (k == lines.size())
            return false;
        std::string_view v = lines[k].value;
        if (v.size() >= 2 && (v.front() == '"' || v.front() == '\'') && v.back() == v.front())
            v = v.substr(1, v.size() - 2);
        out.assign(v);
        return true;
    }
};

IniText::IniText(std::string text) : m_parsed(std::make_unique<Parsed>()) {
    m_parsed->text = std::move(text);
    m_parsed->lines = SplitLines(m_parsed->text);
    for (std::size_t i = 0; i < m_parsed->lines.size(); ++i) {
        const Line& line = m_parsed->lines[i];
        if (line.kind == Line::Section)
            m_parsed->sections.emplace(LowerName(line.name), i);
    }
}

IniText::~IniText() = default;

const std::string& IniText::Text() const { return m_parsed->text; }

namespace {

// The parsed text of each settings file read, kept while the file stays the
// same: same file, size and modification time, and for a file changed in the
// last seconds (whose time stamp may not show a second change) the same text.
struct CachedIni {
    std::shared_ptr<const IniText> ini;
    dev_t dev = 0;
    ino_t ino = 0;
    off_t size = 0;
    std::int64_t mtimeNs = 0;
};

std::mutex g_iniLock;
std::unordered_map<std::string, CachedIni> g_iniCache;
constexpr std::size_t kMaxCachedFiles = 32;

void ForgetIni(const std::string& path) {
    std::lock_guard<std::mutex> hold(g_iniLock);
    g_iniCache.erase(path);
}

std::shared_ptr<const IniText> LoadIni(const std::string& path) {
    struct stat st {};
    if (::stat(path.c_str(), &st) != 0) {
        ForgetIni(path);
        return nullptr;
    }
    const std::int64_t mtime = MtimeNs(st);
    struct timespec now {};
    ::clock_gettime(CLOCK_REALTIME, &now);
    const std::int64_t nowNs = static_cast<std::int64_t>(now.tv_sec) * 1000000000 + now.tv_nsec;
    const bool settled = nowNs - mtime > 2000000000LL;
    std::shared_ptr<const IniText> known;
    {
        std::lock_guard<std::mutex> hold(g_iniLock);
        const auto it = g_iniCache.find(path);
        if (it != g_iniCache.end()) {
            const CachedIni& c = it->second;
            if (c.dev == st.st_dev && c.ino == st.st_ino && c.size == st.st_size && c.mtimeNs == mtime) {
                if (settled)
                    return c.ini;
                known = c.ini;
            }
        }
    }
    std::string text;
    if (!ReadFileBounded(path, text, kMaxIniFile)) {
        ForgetIni(path);
        return nullptr;
    }
    std::shared_ptr<const IniText> ini =
        known && known->Text() == text ? known : std::make_shared<const IniText>(std::move(text));
    std::lock_guard<std::mutex> hold(g_iniLock);
    if (g_iniCache.size() >= kMaxCachedFiles && !g_iniCache.count(path))
        g_iniCache.clear();
    g_iniCache[path] = CachedIni{ini, st.st_dev, st.st_ino, st.st_size, mtime};
    return ini;
}

std::string Cut(std::string s, std::size_t max) {
    if (s.size() > max)
        s.resize(max);
    return s;
}

bool HasLineBreak(std::string_view s) { return s.find_first_of("\r\n") != std::string_view::npos; }

// Section and key names that would read back as something else (or start a
// new line) are refused rather than written.
bool RefusedSection(std::string_view sec) {
    return sec.empty() || HasLineBreak(sec) || sec.find(']') != std::string_view::npos;
}

bool RefusedKey(std::string_view key) {
    return key.empty() || HasLineBreak(key) || key.find('=') != std::string_view::npos || key.front() == '[';
}

// The text a write starts from and its line end (a new file gets CR LF).
// Only a missing file starts empty; any other read failure is an error.
bool ReadForWrite(const std::string& path, std::string& text, bool* existed, std::string& eol,
                  std::string* saveError) {
    std::string readError;
    *existed = ReadFileBounded(path, text, kMaxIniFile, &readError);
    if (!*existed) {
        struct stat st {};
        if (::stat(path.c_str(), &st) == 0 || errno != ENOENT) {
            if (saveError)
                *saveError = readError;
            return false;
        }
        text.clear();
    }
    eol = "\r\n";
    const std::size_t firstNl = text.find('\n');
    if (firstNl != std::string::npos && (firstNl == 0 || text[firstNl - 1] != '\r'))
        eol = "\n";
    return true;
}

} // namespace

bool ProfileNamesEqual(std::string_view a, std::string_view b) {
    auto lower = [](char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c; };
    if (a.size() != b.size())
        return false;
    for (std::size_t i = 0; i < a.size(); ++i) {
        if (lower(a[i]) != lower(b[i]))
            return false;
    }
    return true;
}

namespace {

std::string DefaultText(const char* defaultValue) {
    // The default loses its trailing blanks, as the Windows call does.
    std::string_view def = defaultValue ? std::string_view(defaultValue) : std::string_view();
    while (!def.empty() && def.back() == ' ')
        def.remove_suffix(1);
    return Cut(std::string(def), kMaxValue);
}

} // namespace

std::string IniText::GetString(std::string_view section, std::string_view key, const char* defaultValue) const {
    std::string value;
    if (m_parsed->LookUp(section, key, value))
        return Cut(std::move(value), kMaxValue);
    return DefaultText(defaultValue);
}

int IniText::GetInt(std::string_view section, std::string_view key, int defaultValue) const {
    // The Windows call reads the value as text (a missing or empty value
    // gives the default), then takes a leading signed decimal number from it;
    // text that does not start with a number gives 0. Digits wrap around
    // like the 32-bit conversion it uses.
    std::string value;
    if (!m_parsed->LookUp(section, key, value) || value.empty())
        return defaultValue;
    value = Cut(std::move(value), kIntBuffer);
    std::size_t i = 0;
    while (i < value.size() && static_cast<unsigned char>(value[i]) <= ' ')
        ++i;
    bool negative = false;
    if (i < value.size() && (value[i] == '+' || value[i] == '-')) {
        negative = value[i] == '-';
        ++i;
    }
    std::uint32_t n = 0;
    for (; i < value.size() && value[i] >= '0' && value[i] <= '9'; ++i)
        n = n * 10u + static_cast<std::uint32_t>(value[i] - '0');
    if (negative)
        n = 0u - n;
    return static_cast<int>(n);
}

std::vector<std::pair<std::string, std::string>> IniText::GetSection(std::string_view section) const {
    std::vector<std::pair<std::string, std::string>> out;
    const SectionRange r = m_parsed->Find(Trim(section));
    if (!r.found)
        return out;
    const std::vector<Line>& lines = m_parsed->lines;
    for (std::size_t i = r.first; i < r.last; ++i) {
        if (lines[i].kind == Line::Key)
            out.emplace_back(std::string(lines[i].name), std::string(lines[i].value));
    }
    return out;
}

std::string GetPrivateProfileString(const std::string& section, const std::string& key,
                                    const char* defaultValue, const std::string& path) {
    const std::shared_ptr<const IniText> ini = LoadIni(path);
    return ini ? ini->GetString(section, key, defaultValue) : DefaultText(defaultValue);
}

std::vector<std::pair<std::string, std::string>> GetPrivateProfileSection(const std::string& section,
                                                                          const std::string& path) {
    const std::shared_ptr<const IniText> ini = LoadIni(path);
    return ini ? ini->GetSection(section) : std::vector<std::pair<std::string, std::string>>();
}

int GetPrivateProfileInt(const std::string& section, const std::string& key, int defaultValue,
                         const std::string& path) {
    const std::shared_ptr<const IniText> ini = LoadIni(path);
    return ini ? ini->GetInt(section, key, defaultValue) : defaultValue;
}

unsigned IniFileSaves() { return g_iniSaves.load(); }

bool ProfileFileUsable(const std::string& path, std::string* why) {
    struct stat st {};
    if (::stat(path.c_str(), &st) != 0 && errno == ENOENT)
        return true;
    std::string text;
    std::string error;
    if (ReadFileBounded(path, text, kMaxIniFile, &error))
        return true;
    if (why)
        *why = error;
    return false;
}

bool WritePrivateProfileString(const std::string& section, const char* key, const char* value,
                               const std::string& path, std::string* saveError) {
    const std::string_view sec = Trim(section);
    if (RefusedSection(sec))
        return false;
    std::string_view keyName;
    if (key) {
        keyName = Trim(key);
        if (RefusedKey(keyName))
            return false;
    }
    // A value ends at its first line break: that is all a read gives back,
    // and the rest must not turn into lines of its own.
    std::string_view val;
    if (value) {
        val = value;
        val = val.substr(0, val.find_first_of("\r\n"));
    }

    // Line ends as the file has them; a new file gets CR LF.
    std::string text, eol;
    bool existed = false;
    if (!ReadForWrite(path, text, &existed, eol, saveError))
        return false;

    const std::vector<Line> lines = SplitLines(text);
    SectionRange r = FindSection(lines, sec);
    std::string out;

    if (!key) {
        // Delete the whole section: its header and every line up to the next.
        if (!r.found)
            return true;
        std::size_t from = lines[r.header].begin;
        std::size_t to = r.last < lines.size() ? lines[r.last].begin : text.size();
        out = text.substr(0, from) + text.substr(to);
    } else if (!value) {
        if (!r.found)
            return true;
        std::size_t k = FindKey(lines, r, keyName);
        if (k == lines.size())
            return true;
        out = text.substr(0, lines[k].begin) + text.substr(lines[k].next);
    } else if (r.found) {
        std::size_t k = FindKey(lines, r, keyName);
        if (k != lines.size()) {
            // Replace the value and keep the key as the file spells it.
            std::string line = std::string(lines[k].name) + "=" + std::string(val);
            out = text.substr(0, lines[k].begin) + line + text.substr(lines[k].end);
        } else {
            // After the section's last non-blank line (or its header).
            std::size_t after = r.header;
            for (std::size_t i = r.first; i < r.last; ++i) {
                if (!lines[i].blank)
                    after = i;
            }
            std::string line = std::string(keyName) + "=" + std::string(val) + eol;
            std::size_t at = lines[after].next;
            std::string prefix = text.substr(0, at);
            if (at > 0 && text[at - 1] != '\n') // the last line had no line end
                prefix += eol;
            out = prefix + line + text.substr(at);
        }
    } else {
        out = text;
        if (!out.empty()) {
            if (out.back() != '\n')
                out += eol;
            if (!lines.empty() && !lines.back().blank)
                out += eol;
        }
        out += "[" + std::string(sec) + "]" + eol + std::string(keyName) + "=" + std::string(val) + eol;
    }
    if (existed && out == text)
        return true;
    ForgetIni(path);
    ++g_iniSaves;
    return SaveFileAtomic(path, out, saveError);
}

namespace {

// The edits of one section: keys in the order of their first edit, each with
// its last value.
struct SectionEdits {
    std::string name;
    std::vector<std::string> keys;
    std::vector<const ProfileEdit*> last;
    std::vector<bool> applied;
    std::unordered_map<std::string, std::size_t> index;  // lower-case key -> position
    bool found = false;
};

} // namespace

bool WritePrivateProfileStrings(const std::vector<ProfileEdit>& edits, const std::string& path,
                                std::string* saveError) {
    std::vector<SectionEdits> sections;
    std::unordered_map<std::string, std::size_t> sectionIndex;
    for (const ProfileEdit& e : edits) {
        const std::string_view sec = Trim(e.section);
        const std::string_view key = Trim(e.key);
        if (RefusedSection(sec) || RefusedKey(key))
            continue;
        auto [it, added] = sectionIndex.emplace(LowerName(sec), sections.size());
        if (added)
            sections.push_back(SectionEdits{std::string(sec), {}, {}, {}, {}, false});
        SectionEdits& s = sections[it->second];
        auto [k, newKey] = s.index.emplace(LowerName(key), s.keys.size());
        if (newKey) {
            s.keys.emplace_back(key);
            s.last.push_back(&e);
            s.applied.push_back(false);
        } else {
            s.last[k->second] = &e;
        }
    }
    if (sections.empty())
        return true;

    std::string text, eol;
    bool existed = false;
    if (!ReadForWrite(path, text, &existed, eol, saveError))
        return false;
    auto valueOf = [](const ProfileEdit& e) {
        std::string_view v = e.value;
        return v.substr(0, v.find_first_of("\r\n"));
    };

    const std::vector<Line> lines = SplitLines(text);
    std::string out;
    out.reserve(text.size() + edits.size() * 24);
    SectionEdits* current = nullptr;  // the edited section being copied
    std::size_t pendingBlank = 0;     // where its trailing blank lines start (0: none held)
    bool holding = false;
    // Ends the current section: its new keys go after its last non-blank line.
    auto closeSection = [&](std::size_t upTo) {
        if (current) {
            std::string added;
            for (std::size_t k = 0; k < current->keys.size(); ++k) {
                if (current->applied[k] || current->last[k]->erase)
                    continue;
                added += current->keys[k] + "=" + std::string(valueOf(*current->last[k])) + eol;
            }
            if (!added.empty()) {
                if (!out.empty() && out.back() != '\n')
                    out += eol;  // the last line had no line end
                out += added;
            }
        }
        if (holding)
            out.append(text, pendingBlank, upTo - pendingBlank);
        holding = false;
        current = nullptr;
    };
    for (std::size_t i = 0; i < lines.size(); ++i) {
        const Line& line = lines[i];
        if (line.kind == Line::Section) {
            closeSection(line.begin);
            const auto it = sectionIndex.find(LowerName(line.name));
            if (it != sectionIndex.end() && !sections[it->second].found) {
                current = &sections[it->second];
                current->found = true;
            }
            out.append(text, line.begin, line.next - line.begin);
            continue;
        }
        if (!current) {
            out.append(text, line.begin, line.next - line.begin);
            continue;
        }
        if (line.blank) {
            if (!holding) {
                holding = true;
                pendingBlank = line.begin;
            }
            continue;
        }
        if (holding) {
            out.append(text, pendingBlank, line.begin - pendingBlank);
            holding = false;
        }
        if (line.kind == Line::Key) {
            const auto k = current->index.find(LowerName(line.name));
            if (k != current->index.end() && !current->applied[k->second]) {
                current->applied[k->second] = true;
                const ProfileEdit& e = *current->last[k->second];
                if (e.erase)
                    continue;  // the key's line goes
                // The value replaced; the key keeps the file's spelling.
                out += std::string(line.name) + "=" + std::string(valueOf(e));
                out.append(text, line.end, line.next - line.end);
                continue;
            }
        }
        out.append(text, line.begin, line.next - line.begin);
    }
    closeSection(text.size());
    for (SectionEdits& s : sections) {
        if (s.found)
            continue;
        std::string keys;
        for (std::size_t k = 0; k < s.keys.size(); ++k)
            if (!s.last[k]->erase)
                keys += s.keys[k] + "=" + std::string(valueOf(*s.last[k])) + eol;
        if (keys.empty())
            continue;
        if (!out.empty()) {
            if (out.back() != '\n')
                out += eol;
            // A blank line before the new section, unless there is one.
            const std::size_t end = out.size() - 1;  // the last line end
            std::size_t start = end == 0 ? std::string::npos : out.rfind('\n', end - 1);
            start = start == std::string::npos ? 0 : start + 1;
            if (!Trim(std::string_view(out).substr(start, end - start)).empty())
                out += eol;
        }
        out += "[" + s.name + "]" + eol + keys;
    }
    if (existed && out == text)
        return true;
    ForgetIni(path);
    ++g_iniSaves;
    return SaveFileAtomic(path, out, saveError);
}

} // namespace pv
