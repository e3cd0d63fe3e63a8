#pragma once
// A titled list of symbols that the stock-list dialog keeps and stores in an
// archive (the title, then the symbols).
#include <string>
#include <vector>

namespace pv {
class ArchiveReader;
class ArchiveWriter;
} // namespace pv

class CSymbolList {
public:
    int m_first = 0;
    std::string m_title;   // the only string stored in an archive
    std::string m_second;  // not copied by Copy
    std::string m_third;
    std::vector<std::string> m_symbols;
    int m_secondInt = 0;
    int m_current = -1;    // none
    int m_thirdInt = 0;

    // Empties the symbols, the second integer and the current index.
    bool RemoveAll();
    // Appends a symbol, upper-cased unless one of its letters already is.
    void Add(const std::string& symbol);
    // Symbol `index`, or empty when out of range.
    std::string GetAt(int index) const;
    int GetSize() const { return static_cast<int>(m_symbols.size()); }
    // Everything but the second string.
    CSymbolList& Copy(const CSymbolList& other);

    void Serialize(pv::ArchiveWriter& ar) const;
    // False (and the list unchanged) when the archive is damaged.
    bool Serialize(pv::ArchiveReader& ar);
};
