#include "lists/ListEditor.h"

#include <algorithm>
#include <filesystem>

#include "lists/ListBrowser.h"
#include "lists/LocalList.h"
#include "platform/base/Paths.h"
#include "platform/base/Prompt.h"
#include "server/SessionText.h"

namespace {

void DropEmptyTail(std::vector<std::string>* entries) {
    while (!entries->empty() && entries->back().empty()) entries->pop_back();
}

}  // namespace

void CListEditorModel::Start(const std::vector<std::string>& symbols, const std::string& title) {
    m_entries = symbols;
    m_title = title;
    m_filePath.clear();
    m_detached = m_changed = m_editorChanged = false;
}

void CListEditorModel::ClearSymbols() {
    m_entries.clear();
    m_changed = m_editorChanged = true;
}

void CListEditorModel::ClearList() {
    m_title.clear();
    ClearSymbols();
    m_detached = true;
}

bool CListEditorModel::Import(const std::string& path) {
    CLocalList file;
    if (!file.LoadFile(path)) {
        const std::string refused = file.FileMessage();
        pv::MessageBox(refused.empty() ? "Unable to load stock list " + pv::FileNameText(path) : refused,
                       pv::MB_OK | pv::MB_ICONERROR);
        return false;
    }
    file.TellFileMessage();
    if (m_title.empty() && !file.m_title.empty() && !session_text::EqualNoCase(file.m_title, "(untitled)"))
        m_title = file.m_title;
    m_changed = m_editorChanged = true;
    m_entries = file.m_symbols;
    return true;
}

bool CListEditorModel::Export(const std::string& path) {
    CLocalList file;
    for (const std::string& s : m_entries)
        if (!s.empty()) file.AddSymbol(s);
    file.m_title = m_title;
    std::string target = path;
    if (std::filesystem::path(target).extension().empty()) target += ".LST";
    if (!file.SaveFile(target)) {
        pv::MessageBox("Unable to save stock list " + target, pv::MB_OK | pv::MB_ICONEXCLAMATION);
        return false;
    }
    m_filePath = target;
    m_detached = true;
    m_changed = m_editorChanged = false;
    return true;
}

void CListEditorModel::Paste(const std::string& text) {
    std::vector<std::string> tokens = CLocalList::SplitSymbolText(text);
    const std::vector<std::string> skipped = KeepListSymbols(&tokens);
    if (!skipped.empty()) pv::MessageBox(SkippedSymbolsText(skipped), pv::MB_OK | pv::MB_ICONEXCLAMATION);
    DropEmptyTail(&m_entries);
    for (std::string& t : tokens) m_entries.push_back(std::move(t));
    m_changed = true;
}

void CListEditorModel::AddSearched(const std::vector<std::string>& symbols) {
    std::vector<std::string> chosen;
    for (const std::string& s : symbols)
        if (!s.empty()) chosen.push_back(s);
    const std::vector<std::string> skipped = KeepListSymbols(&chosen);
    if (!skipped.empty()) pv::MessageBox(SkippedSymbolsText(skipped), pv::MB_OK | pv::MB_ICONEXCLAMATION);
    DropEmptyTail(&m_entries);
    for (const std::string& s : chosen) {
        const bool held = std::any_of(m_entries.begin(), m_entries.end(),
                                      [&](const std::string& e) { return session_text::EqualNoCase(e, s); });
        if (!held) m_entries.push_back(s);
    }
    m_changed = true;
}

void CListEditorModel::Alphabetize() {
    m_entries.erase(std::remove(m_entries.begin(), m_entries.end(), std::string()), m_entries.end());
    std::sort(m_entries.begin(), m_entries.end(), [](const std::string& a, const std::string& b) {
        return std::lexicographical_compare(a.begin(), a.end(), b.begin(), b.end(), [](char x, char y) {
            return static_cast<unsigned char>(x) < static_cast<unsigned char>(y);
        });
    });
}

CListEditorModel::RESULT CListEditorModel::Accept(int selected, int oldPosition, int oldCurrent) const {
    RESULT r;
    for (const std::string& s : m_entries)
        if (!s.empty()) r.symbols.push_back(s);
    const int count = static_cast<int>(r.symbols.size());
    if (selected >= 0 && selected < count) {
        r.position = selected;
        r.current = -1;
    } else if (oldCurrent < count) {
        r.current = oldCurrent;
        r.position = oldPosition < count ? oldPosition : -1;
    } else {
        r.position = r.current = -1;
    }
    r.modified = m_changed || m_editorChanged;
    return r;
}
