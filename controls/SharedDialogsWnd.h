#pragma once
// The small dialogs that several windows share: the company search, "Enter
// Symbol", "Alias Symbol" and "Select Item". The caller fills the members,
// runs the dialog and reads the members on wxID_OK.
#include "controls/CompanySearch.h"

#include <wx/dialog.h>

#include <memory>
#include <string>
#include <vector>

class CResultSet;
class wxListCtrl;

// "Company Search" (template 2622): searches the security directory by
// company name, ticker or business description; returns one symbol (single
// selection, for a chart) or the chosen symbols (multiple selection, for a
// list).
class CSymSearchDlg : public wxDialog {
public:
    static constexpr int kSearchText = 1381, kLookIn = 1379, kSecurityType = 1785, kStart = 1312, kStop = 1311,
                         kSelectAll = 1313, kMultiList = 1377, kSingleList = 1633, kHelpContext = 19;

    explicit CSymSearchDlg(wxWindow* parent);
    ~CSymSearchDlg() override;

    bool m_multiple = false;                 // set before the dialog runs
    std::string m_searchText;
    std::string m_chosen;                    // single selection
    std::vector<std::string> m_chosenList;   // multiple selection
    bool m_stopRequested = false;
    // The directory query (the program's server session when not set).
    controls::DirectoryQuery m_query;

    int ShowModal() override;
    wxListCtrl* ActiveList() const { return m_active; }
    const std::vector<controls::SEARCH_ROW>& Rows() const { return m_rows; }
    const CResultSet* LastResult() const { return m_last.get(); }
    // Start, as the button does.
    void StartSearch();

private:
    void Prepare();
    void UpdateOk();
    void OnOk();
    bool m_prepared = false;
    wxListCtrl* m_active = nullptr;
    std::vector<controls::SEARCH_ROW> m_rows;
    std::unique_ptr<CResultSet> m_last;
};

// "Enter Symbol" (template 2605): one upper-case symbol.
class CEnterSymbolDlg : public wxDialog {
public:
    explicit CEnterSymbolDlg(wxWindow* parent);
    std::string m_symbol;
    // Pasted text too ends up in upper case.
    bool TransferDataFromWindow() override;
};

// "Alias Symbol" (template 3725): shows a symbol and asks for its alias.
class CAliasDlg : public wxDialog {
public:
    explicit CAliasDlg(wxWindow* parent);
    std::string m_alias;
    std::string m_symbol;
    int ShowModal() override;
};

// "Select Item" (template 3668): the current browse list or one item, and one
// data series.
class CSelectItemDlg : public wxDialog {
public:
    explicit CSelectItemDlg(wxWindow* parent);
    int m_item = -1;
    int m_series = 0;
    int m_currentBrowseList = 1;
    std::string m_caption;
    std::vector<std::string> m_items;
    std::vector<std::string> m_seriesNames;
    int ShowModal() override;
    // Fills the window from the members (ShowModal does it first).
    void Prepare();

private:
    void Accept();
    bool m_prepared = false;
};
