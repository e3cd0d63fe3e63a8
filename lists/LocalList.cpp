#include "lists/LocalList.h"

#include "lists/ListContext.h"
#include "platform/base/FileIO.h"
#include "platform/base/FileNames.h"
#include "platform/base/Prompt.h"
#include "store/DataFile.h"

#include <algorithm>
#include <cstdio>
#include <numeric>
#include <strings.h>
#include <unordered_set>
#include <utility>

namespace {

bool IsUpper(unsigned char c) { return c >= 'A' && c <= 'Z'; }

} // namespace

CLocalList& CLocalList::operator=(const CLocalList& other) {
    if (this == &other) return *this;
    CKestroDoc::operator=(other);
    m_currentIndex = other.m_currentIndex;
    m_position = other.m_position;
    m_symbols = other.m_symbols;
    m_texts = other.m_texts;
    m_dataIndexes.clear();
    for (const std::string& s : m_symbols) m_dataIndexes.push_back(LookUp(s));
    return *this;
}

int16_t CLocalList::LookUp(const std::string& symbol) {
    const int k = FindSymbolIndex(symbol.c_str());
    return static_cast<int16_t>(k & 0xFFFF);
}

std::string CLocalList::ApplyCaseRule(const std::string& text) {
    for (unsigned char c : text)
        if (IsUpper(c)) return text;
    return pv::data::ToUpper(text);
}

std::string CLocalList::SymbolOfLine(const std::string& line) {
    std::string text = pv::data::Trim(line);
    // The symbol ends at the first comma or white space (a CR, VT or FF
    // inside a line too, which a reload would trim away).
    const std::size_t cut = text.find_first_of("\t, \r\v\f");
    if (cut != std::string::npos && cut >= 1) text.resize(cut);
    return ApplyCaseRule(text);
}

bool CLocalList::RemoveAll() {
    m_symbols.clear();
    m_dataIndexes.clear();
    m_texts.clear();
    ResetPosition();
    return true;
}

void CLocalList::ResetContents() {
    Reset();
    m_titleFromFileName = true;
}

void CLocalList::Reset() {
    RemoveAll();
    m_title = kUntitled;
    m_path.clear();
    m_modified = false;
}

void CLocalList::ReadLines(const std::string& data, bool takeTitle, bool applyRules) {
    bool first = true;
    for (const std::string& line : pv::data::SplitLines(data)) {
        const bool isFirst = first;
        first = false;
        if (isFirst && line.size() > 5) {
            if (takeTitle) m_title = line;
            continue;
        }
        const std::string symbol = SymbolOfLine(line);
        if (symbol.empty()) continue;
        if (!pv::IsValidSymbol(symbol)) {
            ++m_fileCheck.leftOut;
            continue;
        }
        const int16_t index = LookUp(symbol);
        if (applyRules && m_useListRules && ListSettings().GetListRule(4) && index < 0) continue;
        m_symbols.push_back(symbol);
        m_dataIndexes.push_back(index);
    }
}

bool CLocalList::ReadListBytes(const std::string& path, std::string* data) {
    m_fileCheck = {};
    m_checkedPath = path;
    if (!pv::data::ReadWholeFile(path, data)) return false;
    m_fileCheck.binary = pv::LooksBinary(*data);
    return !m_fileCheck.binary;
}

bool CLocalList::TellFileMessage() const {
    const std::string text = FileMessage();
    if (text.empty()) return false;
    pv::MessageBox(text, pv::MB_OK | pv::MB_ICONEXCLAMATION);
    return true;
}

bool CLocalList::LoadFile(const std::string& asked) {
    const std::string path = pv::FindFileAnyCase(asked);
    ResetContents();
    std::string data;
    if (!ReadListBytes(path, &data)) return false;
    ReadLines(data, true, true);
    m_path = path;
    ResetPosition();
    if (m_useListRules && !m_symbols.empty()) {
        if (ListSettings().GetListRule(2)) RemoveDuplicates();
        if (ListSettings().GetListRule(1)) Sort();
    }
    return true;
}

bool CLocalList::AppendFile(const std::string& asked) {
    const std::string path = pv::FindFileAnyCase(asked);
    std::string data;
    if (!ReadListBytes(path, &data)) return false;
    const int position = m_position;
    const int current = m_currentIndex;
    m_title = kUntitled;
    m_path.clear();
    m_modified = false;
    m_texts.clear();
    ReadLines(data, false, false);
    m_position = position;
    m_currentIndex = current;
    if (!m_symbols.empty()) {
        RemoveDuplicates();
        Sort();
    }
    return true;
}

bool CLocalList::SaveFile(const std::string& path) {
    std::string out;
    std::string title = m_title;
    // A first symbol longer than 5 characters would read back as the title:
    // give the file a title line so that it reads back to the same list.
    if (title.empty()) {
        for (const std::string& s : m_symbols) {
            if (s.empty()) continue;
            if (s.size() > 5) title = kUntitled;
            break;
        }
    }
    if (!title.empty()) out += title + "\r\n";
    for (const std::string& s : m_symbols)
        if (!s.empty()) out += s + "\r\n";
    if (!pv::SaveFileAtomic(path, out)) return false;
    m_path = path;
    m_modified = false;
    return true;
}

void CLocalList::AddSymbol(const std::string& symbol) {
    const std::string s = ApplyCaseRule(symbol);
    m_symbols.push_back(s);
    m_dataIndexes.push_back(LookUp(s));
}

void CLocalList::AddSymbolsOf(const CLocalList& other) {
    for (const std::string& s : other.m_symbols) AddSymbol(s);
    RemoveDuplicates();
    Sort();
}

void CLocalList::RemoveSymbolsOf(const CLocalList& other) {
    if (other.m_symbols.empty()) return;
    std::unordered_set<std::string> drop(other.m_symbols.begin(), other.m_symbols.end(),
                                         other.m_symbols.size() * 3 / 2 + 1);
    // The browse position is not shifted by each removal: it stays, or
    // starts over at 0 when the shorter list no longer reaches it.
    const int position = m_position;
    for (int i = GetCount() - 1; i >= 0; --i)
        if (drop.count(m_symbols[static_cast<std::size_t>(i)])) RemoveAt(i);
    m_position = position >= GetCount() ? 0 : position;
}

void CLocalList::RemoveDuplicates() {
    std::unordered_set<std::string> seen(m_symbols.size() * 3 / 2 + 1);
    for (std::size_t i = 0; i < m_symbols.size();) {
        if (!seen.insert(m_symbols[i]).second) {
            m_symbols.erase(m_symbols.begin() + static_cast<long>(i));
            if (i < m_dataIndexes.size()) m_dataIndexes.erase(m_dataIndexes.begin() + static_cast<long>(i));
            if (i < m_texts.size()) m_texts.erase(m_texts.begin() + static_cast<long>(i));
        } else {
            ++i;
        }
    }
}

bool CLocalList::Sort() {
    if (m_symbols.empty()) return false;
    std::vector<std::size_t> order;
    for (std::size_t i = 0; i < m_symbols.size(); ++i)
        if (!m_symbols[i].empty()) order.push_back(i);
    std::sort(order.begin(), order.end(), [this](std::size_t a, std::size_t b) {
        return std::lexicographical_compare(
            m_symbols[a].begin(), m_symbols[a].end(), m_symbols[b].begin(), m_symbols[b].end(),
            [](char x, char y) { return static_cast<unsigned char>(x) < static_cast<unsigned char>(y); });
    });
    std::vector<std::string> symbols, texts;
    std::vector<int16_t> indexes;
    const bool withTexts = m_texts.size() == m_symbols.size();
    for (std::size_t i : order) {
        symbols.push_back(m_symbols[i]);
        indexes.push_back(i < m_dataIndexes.size() ? m_dataIndexes[i] : int16_t(-1));
        if (withTexts) texts.push_back(m_texts[i]);
    }
    m_symbols.swap(symbols);
    m_dataIndexes.swap(indexes);
    if (withTexts) m_texts.swap(texts);
    else m_texts.clear();
    return true;
}

void CLocalList::RemoveFlagged(const std::vector<char>& drop) {
    auto compact = [&drop](auto& v) {
        std::size_t out = 0;
        for (std::size_t i = 0; i < v.size(); ++i)
            if (i >= drop.size() || !drop[i]) {
                if (out != i) v[out] = std::move(v[i]);
                ++out;
            }
        v.resize(out);
    };
    compact(m_symbols);
    compact(m_dataIndexes);
    compact(m_texts);
}

void CLocalList::RemoveAt(int index) {
    if (index < 0) return;
    const auto i = static_cast<std::size_t>(index);
    if (i < m_symbols.size()) m_symbols.erase(m_symbols.begin() + index);
    if (i < m_dataIndexes.size()) m_dataIndexes.erase(m_dataIndexes.begin() + index);
    if (i < m_texts.size()) m_texts.erase(m_texts.begin() + index);
    if (GetCount() < m_position) m_position = GetCount() - 1;
}

void CLocalList::RemoveSymbol(const std::string& symbol) {
    bool removed = false;
    for (int i = GetCount() - 1; i >= 0; --i) {
        if (!pv::data::EqualNoCase(m_symbols[static_cast<std::size_t>(i)], symbol)) continue;
        const auto u = static_cast<std::size_t>(i);
        m_symbols.erase(m_symbols.begin() + i);
        if (u < m_dataIndexes.size()) m_dataIndexes.erase(m_dataIndexes.begin() + i);
        if (u < m_texts.size()) m_texts.erase(m_texts.begin() + i);
        if (m_currentIndex >= i) --m_currentIndex;
        if (i < m_position) --m_position;
        m_modified = true;
        removed = true;
    }
    if (removed && !m_path.empty()) SaveFile(m_path);
}

std::string CLocalList::GetSymbol(int index) const {
    return index >= 0 && index < GetCount() ? m_symbols[static_cast<std::size_t>(index)] : std::string();
}

void CLocalList::SetSymbol(int index, const std::string& symbol) {
    if (index >= 0 && index < GetCount()) m_symbols[static_cast<std::size_t>(index)] = symbol;
}

int CLocalList::Find(const std::string& symbol) const {
    for (int i = 0; i < GetCount(); ++i)
        if (m_symbols[static_cast<std::size_t>(i)] == symbol) return i;
    return -1;
}

int CLocalList::GetDataIndex(int index) const {
    return index >= 0 && index < static_cast<int>(m_dataIndexes.size())
               ? m_dataIndexes[static_cast<std::size_t>(index)]
               : -1;
}

std::vector<std::string> CLocalList::SplitSymbolText(const std::string& text) {
    std::vector<std::string> out;
    std::string cur;
    auto flush = [&]() {
        std::string t = pv::data::Trim(cur);
        cur.clear();
        if (!t.empty() && (t.front() == '\'' || t.front() == '"')) t.erase(0, 1);
        if (!t.empty() && (t.back() == '\'' || t.back() == '"')) t.pop_back();
        if (!t.empty()) out.push_back(t);
    };
    for (char c : text) {
        if (c == '\r' || c == '\n' || c == '\t' || c == ',' || c == ';') flush();
        else cur += c;
    }
    flush();
    return out;
}
