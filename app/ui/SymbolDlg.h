#pragma once
// "Symbol Entry": the box that opens when the user starts typing a symbol
// over the main window or a chart. The typed character seeds the edit; as the
// user goes on typing, matching securities of the server's directory show in
// a pop-up list under the edit (ticker, company name, exchange, security
// type, the typed text in bold); the recent combo offers the user's recently
// used securities. Every decision is the core's (shell/SymbolEntry.h); these
// windows only show and forward.
//
// The caller runs it modally and, on wxID_OK, reads the result:
//   CSymbolDlg dlg(parent);
//   dlg.SetInitialChar(ch);
//   if (dlg.DoModal() == wxID_OK)
//       use(dlg.m_symbolText, dlg.m_securityId, dlg.m_rsSymbol, dlg.m_loadAll);
// A symbol text with a comma (or blanks) is a list of symbols.
#include "shell/SymbolEntry.h"

#include <wx/dialog.h>
#include <wx/popupwin.h>
#include <wx/vlbox.h>

#include <memory>
#include <string>
#include <vector>

class wxComboBox;
class wxEventLoopBase;
class wxTextCtrl;
class CSymbolDlg;

// The search list of the pop-up: one row per directory row, drawn in four
// columns with the typed text in bold inside the ticker and the name.
class CSearchLB : public wxVListBox {
public:
    CSearchLB(wxWindow* parent, int id);

    void ResetContent(const std::string& searchLower);
    void AddString(const std::string& item);
    const std::string& GetText(int row) const { return m_items[static_cast<std::size_t>(row)]; }
    int GetCount() const { return static_cast<int>(m_items.size()); }
    int GetItemHeight() const;

    wxFont m_normalFont;
    wxFont m_boldFont;
    SEARCH_COLUMNS m_columns;
    std::string m_searchText; // lower case

protected:
    void OnDrawItem(wxDC& dc, const wxRect& rect, size_t n) const override;
    void OnDrawBackground(wxDC& dc, const wxRect& rect, size_t n) const override;
    wxCoord OnMeasureItem(size_t n) const override;

private:
    // Draws `text` from x in the box, the occurrences of the search text in
    // bold; returns the x after it.
    int DrawMatchedText(wxDC& dc, const wxRect& box, int x, const std::string& text) const;
    std::vector<std::string> m_items;
    mutable int m_itemHeight = 0;
};

// The borderless pop-up under the edit that holds the search list.
class CIListPopup : public wxPopupWindow {
public:
    static constexpr int kListId = 101;

    CIListPopup() = default;
    // Creates the pop-up hidden at `rect` (screen coordinates).
    bool Create(CSymbolDlg* owner, const wxRect& rect);

    CSearchLB* m_list = nullptr;
    CSymbolDlg* m_owner = nullptr;
};

class CSymbolDlg : public wxDialog, public ISymbolEntryView {
public:
    static constexpr int kTemplate = 133;
    static constexpr int kSymbolEdit = 2078;
    static constexpr int kRecentCombo = 2082;
    static constexpr int kRsCombo = 1002;
    static constexpr int kLoadAllCheck = 1752;
    static constexpr int kHelpContext = 15;

    // `services` null: the program's session and settings.
    explicit CSymbolDlg(wxWindow* parent, const SymbolEntryServices* services = nullptr);
    ~CSymbolDlg() override;

    // The key that opened the dialog; only 33 to 126 seed the edit.
    void SetInitialChar(int key) { m_entry->SetInitialChar(key); }
    // Runs the dialog modally (the other windows disabled): wxID_OK or
    // wxID_CANCEL.
    int DoModal();
    // DoModal's loop runs.
    bool IsRunning() const { return m_loop != nullptr; }

    // ----- the result, read after wxID_OK -----
    std::string m_symbolText;
    int m_securityId = 0;
    std::string m_rsSymbol;
    int m_loadAll = 0;

    // The core, the pop-up and the controls (for tests).
    CSymbolEntry& Entry() { return *m_entry; }
    CIListPopup* Popup() const { return m_popup; }
    wxTextCtrl* SymbolEdit() const { return m_edit; }
    wxComboBox* RecentCombo() const { return m_recent; }
    wxComboBox* RsCombo() const { return m_rs; }
    // The pop-up's list has the (keyboard) focus: Up, Down, Enter and Escape
    // go to it.
    bool ListHasFocus() const { return m_listFocus; }

    // The search list's reactions: a row chosen (click or Enter), Escape.
    void OnListChoose(int row);
    void OnListEscape();

    // ----- ISymbolEntryView -----
    bool EditHasFocus() const override;
    std::string EditText() const override;
    bool IsPopupVisible() const override;
    void ShowPopup(bool show) override;
    void ResetList(const std::string& searchLower) override;
    int MeasureText(const std::string& text, bool bold) override;
    int AverageCharWidth() override;
    void SetColumns(const SEARCH_COLUMNS& columns) override;
    void AddItem(const std::string& itemText) override;
    int RowHeight() const override;
    int PopupHeight() const override;
    void SetPopupHeight(int height) override;
    void FocusList() override;
    void ShowMessage(const std::string& text) override;
    void EndDialog(int result) override;

private:
    bool CreateFromTemplate(wxWindow* parent);
    void OnInitDialog2();
    void OnEditKey(wxKeyEvent& event);
    void OnEditChar(wxKeyEvent& event);
    void PlacePopup();

    std::unique_ptr<CSymbolEntry> m_entry;
    wxTextCtrl* m_edit = nullptr;
    wxComboBox* m_recent = nullptr;
    wxComboBox* m_rs = nullptr;
    CIListPopup* m_popup = nullptr;
    bool m_listFocus = false;
    bool m_created = false;
    // The loop of DoModal while it runs.
    wxEventLoopBase* m_loop = nullptr;
};
