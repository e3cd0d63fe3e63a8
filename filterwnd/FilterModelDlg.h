#pragma once
// The filter model dialogs: "Filter Model" (template 3647) over a model of
// filters/FilterModel.h, "Current Items" (3648, the user's models) and
// "Rebuild Model History" (3724), and Edit > Filter Model (34439).
#include "filters/FilterModel.h"
#include "filters/WorkFilter.h"

#include <wx/dialog.h>

#include <string>
#include <vector>

class wxGrid;

class CEditModel : public wxDialog {
public:
    static constexpr int kAdditions = 1893, kDeletions = 1894;
    // The model's filters and source lists are offered from the catalogues.
    CEditModel(wxWindow* parent, filtermodel::MODEL& model, const filtermodel::CATALOG& filters,
               const filtermodel::CATALOG& lists, const std::vector<workfilter::ACCESS_ENTRY>& access);
    wxGrid* Additions() const { return m_additions; }
    wxGrid* Deletions() const { return m_deletions; }

private:
    wxGrid* PlaceGrid(int id, int cols);
    void Accept();
    filtermodel::MODEL& m_model;
    const filtermodel::CATALOG& m_filters;
    const filtermodel::CATALOG& m_lists;
    std::vector<workfilter::ACCESS_ENTRY> m_access;
    wxGrid* m_additions = nullptr;
    wxGrid* m_deletions = nullptr;
};

// "Current Items": the titles; the action chosen (0 close, 1 edit the
// selected, 2 new) and the index.
class CEditItemsDlg : public wxDialog {
public:
    enum { kList = 1853, kEdit = 1854, kNew = 1898 };
    CEditItemsDlg(wxWindow* parent, const std::vector<std::string>& titles);
    int m_action = 0;
    int m_index = -1;
};

// "Rebuild Model History": the model's title and a start date (YYYYMMDD).
class CRebuildModelDlg : public wxDialog {
public:
    CRebuildModelDlg(wxWindow* parent, const std::string& title, int startDate);
    int StartDate() const;
};

namespace filterwnd {

inline constexpr int kEditFilterModel = 34439;
// Edits one model (read from the server when it has an id) and stores it on
// OK. A stored model whose parameters could not be read is not edited.
bool EditFilterModel(wxWindow* parent, filtermodel::MODEL model);
// Edit > Filter Model: the user's models, then the chosen one or a new one.
void RunEditFilterModel(wxWindow* parent);

} // namespace filterwnd
