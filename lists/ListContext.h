#pragma once
// What the lists need of the libraries above them, passed in: the list rules
// of the settings (the shell installs them) and the security index of a
// symbol in the local database (the data-access object installs the finder).

class IListSettings {
public:
    virtual ~IListSettings() = default;
    // List rule 1 to 5 of the settings: 1 sort on load, 2 remove duplicates,
    // 4 leave out symbols the local database does not know.
    virtual int GetListRule(int number) const = 0;
};

// Installs the settings (null: the defaults, rule 1 off and rules 2 to 5 on)
// and returns the previous ones.
IListSettings* SetListSettings(IListSettings* settings);
// The installed settings, else the defaults.
const IListSettings& ListSettings();

// The security index of a symbol in the local database, or -1.
using SymbolIndexFinder = int (*)(const char* symbol);
// Installs the finder (null: no symbol is known).
void SetSymbolIndexFinder(SymbolIndexFinder finder);
// The finder's answer; -1 without one.
int FindSymbolIndex(const char* symbol);
