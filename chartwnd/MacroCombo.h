#pragma once
// The "Load Chart Macro" combo (32933) without a window toolkit: its entries
// (" <kestro default>", the ".chm" files of the documents folder in the
// order the folder is read, perhaps one temporary entry), the name the main
// frame asks it to show, and loading the picked macro. A name becomes a path
// only as a safe base name inside the documents folder; anything else loads
// nothing and falls back to the built-in default, as a failed load does.
#include <string>
#include <vector>

class CChartMacro;

inline constexpr const char* kDefaultMacroEntry = " <kestro default>";

// The names (without the text after the last '.') of the "*.chm" files of
// `folder`, in the order the folder is read.
std::vector<std::string> ListMacroFiles(const std::string& folder);

// Loads the macro of combo entry `name` into `macro`: the default entry
// resets it; another name loads folder/name.chm when the name is a safe base
// name and the file reads; otherwise the macro is reset. *path = the loaded
// file (empty for the default). True when a file was loaded.
bool LoadMacroByName(CChartMacro& macro, const std::string& folder, const std::string& name, std::string* path);

class CMacroComboModel {
public:
    static constexpr unsigned kMsgShowName = 1025; // WM_USER+1, lParam the name
    static constexpr unsigned kMsgReload = 1026;   // WM_USER+2

    std::vector<std::string> m_entries;
    int m_selection = -1;
    bool m_temporary = false;
    int m_temporaryIndex = -1;

    // Entry 0 and the files; entry 0 selected.
    void Fill(const std::vector<std::string>& files);
    // WM_USER+1.
    void ShowName(const std::string& name);
    // WM_USER+2: refilled, then the configured name shown (a name not found
    // becomes a temporary entry).
    void Refresh(const std::vector<std::string>& files, const std::string& configured);
    std::string Text() const;
    // A pick in the list: the name to load (empty: nothing to load).
    std::string Pick(int index);
    // After the load: a temporary entry that is no longer selected goes.
    void DropUnselectedTemporary();

private:
    int FindPrefix(const std::string& name) const;
    void AddTemporary(const std::string& name);
};
