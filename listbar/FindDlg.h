#pragma once
// CFindDlg: the modeless "Find" dialog (3653) of the list browser bar: a
// search text, "Set List to Search Results", and Next and Previous, which
// run the bar's search (CListBrowser::FindText) forward or back.
#include <string>

#include <wx/dialog.h>

class CIListView;

class CFindDlg : public wxDialog {
public:
    enum { kText = 1929, kSetList = 1930, kNext = 1, kPrevious = 1807 };

    CFindDlg(CIListView* owner, const std::string& text);
    bool CreateFromTemplate(wxWindow* parent);

    void EnableNext(bool on);
    void EnablePrevious(bool on);
    // The buttons' work (tests call them as a click does).
    void OnNext() { Search(0); }
    void OnPrevious() { Search(1); }

    std::string m_text;
    int m_setList = 0;

private:
    void Search(int direction);
    void OnTextChange();
    CIListView* m_owner;
};
