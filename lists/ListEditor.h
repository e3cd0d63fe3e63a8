#pragma once
// The "Edit Stock List" dialog's core: the symbols of a list box (without
// the editor's empty new-entry slot), the title, and what the buttons do to
// them. The window (listbar/ListEditorDlg) shows the entries and hands the
// result back to its caller.
//
// Symbols that come from outside (the clipboard, the company search) are
// checked with IsListSymbol; the others are named in one message. Export
// writes through the atomic save and says when it could not.
#include <string>
#include <vector>

class CListEditorModel {
public:
    // Starting: the list's symbols and title.
    void Start(const std::vector<std::string>& symbols, const std::string& title);

    void ClearSymbols();
    // Clear List: no title, no symbols, detached.
    void ClearList();
    // The file replaces the symbols; the title is taken from it when the
    // title is empty (and the file's is not "(untitled)"). False (after
    // "Unable to load stock list <path>") when it cannot be read.
    bool Import(const std::string& path);
    // Writes the non-empty entries and the title; a path without an
    // extension gets ".LST". False (after a message naming the file) when
    // it could not be written: the list then stays as it was.
    bool Export(const std::string& path);
    // Appends the clipboard text's tokens that are list symbols, in order.
    void Paste(const std::string& text);
    // Appends each chosen symbol the list does not hold yet (any case).
    void AddSearched(const std::vector<std::string>& symbols);
    // Sorts the non-empty entries byte by byte; drops the empty ones.
    void Alphabetize();

    // OK: the position and current index of the result for a selected entry
    // (-1: none) over the caller's remembered position and current index.
    struct RESULT {
        std::vector<std::string> symbols;  // the non-empty entries, in order
        int position = 0;
        int current = -1;
        bool modified = false;
    };
    RESULT Accept(int selected, int oldPosition, int oldCurrent) const;

    std::vector<std::string> m_entries;
    std::string m_title;
    std::string m_filePath;
    bool m_detached = false;
    bool m_changed = false;
    bool m_editorChanged = false;  // the list box editor's own flag
};
