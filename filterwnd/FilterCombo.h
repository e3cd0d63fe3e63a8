#pragma once
// The "Load Filter" combo of the main toolbar (32931): the user's saved
// server filters; choosing one loads it and runs it over the active list,
// " <no filter>" empties the active filter. Its context menu switches
// between "My Filters" (34608) and "Filter Library" (34609).
#include "filters/FilterCombo.h"

#include <wx/combobox.h>

#include <memory>

class wxMenu;

class CFilterCombo : public wxComboBox {
public:
    static constexpr int kMyFilters = 34608;
    static constexpr int kFilterLibrary = 34609;

    CFilterCombo(wxWindow* parent, wxWindowID id, int width, FilterComboHost host);

    // The main frame's texts (the active filter's title) and refresh.
    void ShowText(const std::string& text);
    void RefreshEntries();
    // The set menu, the current set checked.
    std::unique_ptr<wxMenu> MakeSetMenu() const;
    CFilterComboModel& Model() { return m_model; }

private:
    void Sync();
    CFilterComboModel m_model;
};
