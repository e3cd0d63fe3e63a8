#pragma once
// A local stock list: ticker symbols with their security indexes in the local
// database, kept in memory and stored in a ".lst" text file. This class is
// the one reader and writer of that format.
//
// The ".lst" file: Windows-1252 text, lines ending in CR LF (a bare LF is
// read too). Line 1 is the list's title when it is longer than 5 characters;
// every other non-empty line holds one symbol, the text before the first tab,
// comma or blank of the trimmed line.
//
// A line whose symbol fails the program's symbol rule (pv::IsValidSymbol) is
// left out and counted; a file that is not text (pv::LooksBinary) is refused.
// FileMessage() is then the one message to show, naming the file.
#include "platform/base/KestroDoc.h"
#include "platform/base/Symbols.h"

#include <cstdint>
#include <string>
#include <vector>

class CLocalList : public CKestroDoc {
public:
    CLocalList() = default;
    CLocalList(const CLocalList& other) : CKestroDoc() { *this = other; }
    CLocalList& operator=(const CLocalList& other);
    ~CLocalList() override = default;

    bool LoadFile(const std::string& path) override;
    bool SaveFile(const std::string& path) override;
    void ResetContents() override;

    bool RemoveAll();
    // As ResetContents, keeping the title-from-file-name flag.
    void Reset();
    void ResetPosition() {
        m_position = 0;
        m_currentIndex = -1;
    }
    bool AppendFile(const std::string& path);
    // Appends the symbol (case rule applied) with its security index.
    void AddSymbol(const std::string& symbol);
    void AddSymbolsOf(const CLocalList& other);
    void RemoveSymbolsOf(const CLocalList& other);
    void RemoveDuplicates();
    bool Sort();
    void RemoveAt(int index);
    // Removes every entry whose flag is set (entries past the flags stay),
    // in one pass; the browse position is left for the caller to reset.
    void RemoveFlagged(const std::vector<char>& drop);
    void RemoveSymbol(const std::string& symbol);
    std::string GetSymbol(int index) const;
    void SetSymbol(int index, const std::string& symbol);
    int Find(const std::string& symbol) const;
    int GetDataIndex(int index) const;
    int GetCount() const { return static_cast<int>(m_symbols.size()); }

    // A text with no upper-case letter is upper-cased as a whole; one with
    // any upper-case letter stays as it is.
    static std::string ApplyCaseRule(const std::string& text);
    // The symbol of one line of a list file ("" when the line gives none).
    static std::string SymbolOfLine(const std::string& line);
    // The clipboard symbol text rule: tokens split at CR, LF, tab, comma and
    // semicolon, trimmed, one leading and one trailing quote removed.
    static std::vector<std::string> SplitSymbolText(const std::string& text);

    // What the last LoadFile or AppendFile refused or left out, and the one
    // message about it naming the file ("" when there is nothing to tell).
    const pv::SymbolFileCheck& FileCheck() const { return m_fileCheck; }
    std::string FileMessage() const { return pv::SymbolFileMessage(m_checkedPath, m_fileCheck); }
    // Shows FileMessage() when there is one (exclamation icon); true when
    // it did.
    bool TellFileMessage() const;

    std::vector<std::string> m_symbols;
    std::vector<int16_t> m_dataIndexes;  // -1: not in the local database
    std::vector<std::string> m_texts;    // optional per-symbol texts, parallel when filled
    int m_position = 0;
    int m_currentIndex = -1;
    bool m_useListRules = false;

private:
    // Reads the file's bytes for LoadFile and AppendFile: false (the check
    // saying why) when it cannot be read or is not text.
    bool ReadListBytes(const std::string& path, std::string* data);
    void ReadLines(const std::string& data, bool takeTitle, bool applyRules);
    static int16_t LookUp(const std::string& symbol);

    pv::SymbolFileCheck m_fileCheck;
    std::string m_checkedPath;
};
