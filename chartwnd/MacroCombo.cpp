/*
 * Keeps the entries and selection of the macro list as plain data and loads the macro that an
 * entry names. The list is the default entry, then the files, then at most one temporary entry for
 * a name that has no match. Pick only moves the selection; the caller loads the name and then
 * calls DropUnselectedTemporary, so the temporary entry lasts until the load is over.
 */
#include "chartwnd/MacroCombo.h"

#include "platform/base/FileNames.h"
#include "platform/base/Paths.h"
#include "series/ChartMacro.h"

#include <cctype>

// Names of four characters or fewer, such as a bare ".chm", are skipped. Only the last extension
// is cut: "Daily.v2.chm" gives "Daily.v2".
std::vector<std::string> ListMacroFiles(const std::string& folder) {
    std::vector<std::string> out;
    for (const std::string& name : pv::FilesWithExtension(folder, "chm"))
        if (name.size() > 4) out.push_back(pv::FileNameText(name.substr(0, name.rfind('.'))));
    return out;
}

bool LoadMacroByName(CChartMacro& macro, const std::string& folder, const std::string& name, std::string* path) {
    if (path) path->clear();
    // A name that SafeBaseName would alter is refused before a path is built from it.
    if (name != kDefaultMacroEntry && !name.empty() && pv::SafeBaseName(name) == name && !folder.empty()) {
        // "name.chm" is read as "name.CHM" when that is the file there.
        if (macro.LoadFile(pv::JoinText(folder, name + ".chm"))) {
            if (path) *path = macro.GetPath();
            return true;
        }
    }
    // Also reached after a failed LoadFile, so nothing of a half-read file stays in the macro.
    macro.ResetContents();
    return false;
}

namespace {
// An empty prefix matches every text. The casts are needed because tolower is undefined for
// negative char values.
bool StartsWithNoCase(const std::string& text, const std::string& prefix) {
    if (prefix.size() > text.size()) return false;
    for (size_t i = 0; i < prefix.size(); ++i)
        if (std::tolower(static_cast<unsigned char>(text[i])) != std::tolower(static_cast<unsigned char>(prefix[i])))
            return false;
    return true;
}
} // namespace

void CMacroComboModel::Fill(const std::vector<std::string>& files) {
    m_entries.assign(1, kDefaultMacroEntry);
    m_entries.insert(m_entries.end(), files.begin(), files.end());
    m_selection = 0;
    m_temporary = false;
    m_temporaryIndex = -1;
}

std::string CMacroComboModel::Text() const {
    return m_selection >= 0 && m_selection < static_cast<int>(m_entries.size()) ? m_entries[m_selection] : std::string();
}

// Returns the first match in list order, ignoring case, so a longer entry that begins with the
// name also counts.
int CMacroComboModel::FindPrefix(const std::string& name) const {
    for (size_t i = 0; i < m_entries.size(); ++i)
        if (StartsWithNoCase(m_entries[i], name)) return static_cast<int>(i);
    return -1;
}

void CMacroComboModel::AddTemporary(const std::string& name) {
    // The earlier temporary entry goes first, which keeps the list to one.
    if (m_temporary && m_temporaryIndex >= 0 && m_temporaryIndex < static_cast<int>(m_entries.size()))
        m_entries.erase(m_entries.begin() + m_temporaryIndex);
    m_entries.push_back(name);
    m_temporary = true;
    m_temporaryIndex = static_cast<int>(m_entries.size()) - 1;
    m_selection = m_temporaryIndex;
}

void CMacroComboModel::ShowName(const std::string& name) {
    if (name.empty()) {
        m_selection = 0;
        DropUnselectedTemporary();
        return;
    }
    // An exact match stays selected; the prefix search below could otherwise move to an earlier
    // entry.
    if (Text() == name) return;
    const int found = FindPrefix(name);
    if (found < 0) {
        AddTemporary(name);
        return;
    }
    m_selection = found;
    DropUnselectedTemporary();
}

void CMacroComboModel::Refresh(const std::vector<std::string>& files, const std::string& configured) {
    // The refill comes first because it clears the old temporary entry and its index.
    Fill(files);
    if (configured.empty()) return;
    const int found = FindPrefix(configured);
    if (found < 0) AddTemporary(configured);
    else m_selection = found;
}

std::string CMacroComboModel::Pick(int index) {
    if (index < 0 || index >= static_cast<int>(m_entries.size())) return {};
    m_selection = index;
    return m_entries[index];
}

void CMacroComboModel::DropUnselectedTemporary() {
    if (!m_temporary || m_temporaryIndex == m_selection) return;
    if (m_temporaryIndex >= 0 && m_temporaryIndex < static_cast<int>(m_entries.size())) {
        m_entries.erase(m_entries.begin() + m_temporaryIndex);
        // Erasing an entry ahead of the selection shifts it down: temporary entry 2 and selection
        // 3 become selection 2.
        if (m_selection > m_temporaryIndex) --m_selection;
    }
    m_temporary = false;
    m_temporaryIndex = -1;
}
