/*
 * Keeps a titled list of symbols in the order they were added and moves it to and from an archive.
 * Add fills m_symbols, and GetAt and the writer read it back. The writer and the reader must keep
 * the same order: title, count, then the symbols.
 */
#include "controls/SymbolList.h"

#include "platform/base/Archive.h"

#include <algorithm>

bool CSymbolList::RemoveAll() {
    m_symbols.clear();
    m_secondInt = 0;
    m_current = -1;
    return true;
}

void CSymbolList::Add(const std::string& symbol) {
    const bool hasCapital = std::any_of(symbol.begin(), symbol.end(), [](char c) { return c >= 'A' && c <= 'Z'; });
    std::string s = symbol;
    // With no capital in it, abc becomes ABC, while abC stays as typed; other characters are left
    // as they are.
    if (!hasCapital)
        for (char& c : s)
            if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
    m_symbols.push_back(std::move(s));
}

std::string CSymbolList::GetAt(int index) const {
    if (index < 0 || index >= GetSize()) return {};
    return m_symbols[static_cast<size_t>(index)];
}

CSymbolList& CSymbolList::Copy(const CSymbolList& other) {
    if (&other == this) return *this;
    m_title = other.m_title;
    m_third = other.m_third;
    m_thirdInt = other.m_thirdInt;
    m_secondInt = other.m_secondInt;
    m_first = other.m_first;
    m_current = other.m_current;
    m_symbols = other.m_symbols;
    return *this;
}

void CSymbolList::Serialize(pv::ArchiveWriter& ar) const {
    ar.WriteString(m_title);
    ar.WriteCount(static_cast<std::uint32_t>(m_symbols.size()));
    for (const std::string& s : m_symbols) ar.WriteString(s);
}

bool CSymbolList::Serialize(pv::ArchiveReader& ar) {
    std::string title;
    std::uint32_t count = 0;
    // every stored string takes at least its one length byte
    if (!ar.ReadString(title) || !ar.ReadCount(count, 1)) return false;
    std::vector<std::string> symbols;
    symbols.reserve(count);
    for (std::uint32_t i = 0; i < count; ++i) {
        std::string s;
        if (!ar.ReadString(s)) return false;
        symbols.push_back(std::move(s));
    }
    // The members change only after the last read has succeeded, so a failure halfway leaves the
    // old list whole.
    m_title = std::move(title);
    m_symbols = std::move(symbols);
    return true;
}
